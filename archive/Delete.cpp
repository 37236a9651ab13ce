// Deleting an entry: the archive is rewritten without it. The new archive
// is built completely beside the old one, on the same volume, and only then
// put in its place in one atomic step, so that no failure loses the archive.
#include <stdlib.h>
#include <string.h>

#include "archive/OperationSupport.h"
#include "archive/Operations.h"
#include "codec/Block.h"
#include "common/FileHelpers.h"
#include "common/Text.h"

static const char kWorkingName[] = "Quasp.~!~";

// The number of bytes the stream of `limit` bytes at in's position decodes
// to, counted and thrown away. Decoding stops at damage, as the stream
// decoder does; what decoded before it counts.
static uint32_t MeasureStream(FILE* in, uint32_t limit) {
    static uint8_t block[kBlockRoom];
    static uint8_t output[kBlockSize];
    uint32_t decoded = 0;
    if (limit < 4 || fread(block, 1, 4, in) != 4) return 0;  // the magic
    limit -= 4;
    int lastWasFull = 1;
    while (limit >= 2 && lastWasFull) {
        uint8_t lengthBytes[2];
        if (fread(lengthBytes, 1, 2, in) != 2) break;
        uint32_t length = lengthBytes[0] | ((uint32_t)lengthBytes[1] << 8);
        limit -= 2;
        if (length == 0 || length > kBlockSize + 1 || length > limit) break;
        if (fread(block, 1, length, in) != length) break;
        limit -= length;
        int produced = DecompressBlock(block, length, output, kBlockSize);
        if (produced < 0) break;
        decoded += (uint32_t)produced;
        lastWasFull = produced == kBlockSize;
    }
    return decoded;
}

// One entry to leave out of the new archive: [begin, end) of the old one,
// and where its data lies, to measure what it decodes to.
struct Cut {
    uint32_t begin;
    uint32_t end;
    uint32_t dataOffset;
    uint32_t dataLength;
};

// Builds the archive without the cuts (in file order) into a new file at
// workPath, with `total` as its last 4 bytes. Returns 1, or 0 with nothing
// left.
static int BuildWithout(FILE* archive, uint64_t size, const Cut* cuts, int count, uint32_t total,
                        const char* workPath) {
    FoundFile stale;
    if (GetFileInfo(workPath, &stale)) (void)DeletePath(workPath);  // left from an earlier run
    FILE* work = CreateNewFile(workPath);
    if (work == 0) return 0;

    uint64_t from = 0;
    int ok = 1;
    for (int i = 0; ok && i < count; ++i) {
        ok = SeekFile(archive, from) && CopyBytes(archive, work, cuts[i].begin - from) == 1;
        from = cuts[i].end;
    }
    ok = ok && SeekFile(archive, from) && CopyToEnd(archive, work) == 1;
    if (ok) {
        // The total goes over the last 4 bytes; an archive that had none
        // behind the last cut gets one.
        uint8_t bytes[4];
        StoreBE32(bytes, total);
        int64_t built = FileLength(work);
        if (size - from >= 4) ok = built >= 4 && SeekFile(work, (uint64_t)built - 4);
        ok = ok && WriteBytes(work, bytes, 4) == 4;
    }
    if (!CloseChecked(work)) ok = 0;
    if (!ok) (void)DeletePath(workPath);
    return ok;
}

static void Failed(OperationUi* ui, const char* path, const char* reason) {
    if (ui != 0 && ui->failed != 0) ui->failed(ui->context, path, reason);
}

// What one delete finds in a single walk: for each entry, in file order, the
// first name not yet matched that it equals (so duplicates in `names` take
// the entries of that name one after another, as separate deletes would).
struct Search {
    const char* const* names;
    size_t* lengths;
    int* taken;      // per name: 1 when it found its entry
    int count;
    Cut* cuts;       // the entries found, in file order
    int found;
};

// The index of the name that takes this entry, or -1.
static int TakeName(Search* search, const ArchiveEntry* entry) {
    for (int i = 0; i < search->count; ++i) {
        if (search->taken[i] || search->lengths[i] != entry->nameLength) continue;
        if (CompareNoCase(entry->name, search->names[i]) != 0) continue;
        search->taken[i] = 1;
        return i;
    }
    return -1;
}

static void FindEntries(FILE* archive, uint64_t size, Search* search, OperationUi* ui) {
    ArchiveWalk walk;
    ArchiveWalkBegin(&walk, archive, 0, size > 0xFFFFFFFFull ? 0xFFFFFFFFu : (uint32_t)size);
    ArchiveEntry entry;
    while (search->found < search->count && ArchiveWalkNext(&walk, &entry)) {
        int taker = TakeName(search, &entry);
        if (taker < 0) {
            if (ui != 0 && ui->step != 0) ui->step(ui->context);
            continue;
        }
        ShowStatus(ui, "Deleting: ", LastNamePart(search->names[taker]));
        int n = search->found++;
        search->cuts[n].begin = entry.entryOffset;
        search->cuts[n].end = entry.dataOffset + entry.dataLength;
        search->cuts[n].dataOffset = entry.dataOffset;
        search->cuts[n].dataLength = entry.dataLength;
    }
}

// The archive's total less the decoded sizes of the entries found.
static uint32_t TotalWithout(FILE* archive, const Search* search) {
    uint32_t total = 0;
    (void)ReadArchiveTotal(archive, &total);  // none: counted from 0
    for (int i = 0; i < search->found; ++i) {
        const Cut* cut = &search->cuts[i];
        if (SeekFile(archive, cut->dataOffset)) total -= MeasureStream(archive, cut->dataLength);
    }
    return total;
}

// Rewrites the open archive at realPath without the entries found and puts
// the new file in its place. Returns 1, or 0 with the archive as it was.
static int Rewrite(FILE* archive, const char* realPath, const Search* search) {
    int64_t size = FileLength(archive);
    uint32_t total = TotalWithout(archive, search);
    size_t folderLength = (size_t)(LastNamePart(realPath) - realPath);
    char folder[kPathRoom];
    memcpy(folder, realPath, folderLength);
    folder[folderLength] = 0;
    char workPath[kPathRoom];
    int built = size >= 0 && JoinText(workPath, sizeof workPath, folder, kWorkingName, "") &&
                BuildWithout(archive, (uint64_t)size, search->cuts, search->found, total, workPath);
    fclose(archive);
    if (!built) return 0;
    if (ReplaceFileAtomically(workPath, realPath)) return 1;
    (void)DeletePath(workPath);
    return 0;
}

int DeleteEntries(const char* archivePath, const char* const* names, int count, int range,
                  OperationUi* ui, int* removed) {
    if (ui != 0 && ui->begin != 0) ui->begin(ui->context, range);
    ShowStatus(ui, "Searching: ", LastNamePart(count > 0 ? names[0] : ""));
    if (removed != 0) memset(removed, 0, sizeof(int) * (size_t)(count > 0 ? count : 0));

    // The file the user named: through a link, its target is rewritten and
    // the link stays. Opened for writing on purpose: an archive that may not
    // be changed is refused here rather than replaced.
    char realPath[kPathRoom];
    FILE* archive = ResolveLink(archivePath, realPath) ? OpenArchive(archivePath, "r+b") : 0;
    int result = 1;
    const char* failure = 0;  // told once the progress has gone
    if (archive == 0) {
        failure = "the archive cannot be opened";
        result = 0;
    }
    Search search;
    memset(&search, 0, sizeof search);
    search.names = names;
    search.count = count > 0 ? count : 0;
    size_t n = (size_t)search.count + 1;
    search.lengths = (size_t*)malloc(n * sizeof(size_t));
    search.taken = (int*)calloc(n, sizeof(int));
    search.cuts = (Cut*)malloc(n * sizeof(Cut));
    if (archive != 0 && (search.lengths == 0 || search.taken == 0 || search.cuts == 0)) {
        fclose(archive);
        archive = 0;
        failure = "not enough memory; the archive was left as it was";
        result = -1;
    }
    if (archive != 0) {
        for (int i = 0; i < search.count; ++i) search.lengths[i] = strlen(names[i]);
        int64_t size = FileLength(archive);
        FindEntries(archive, size < 0 ? 0 : (uint64_t)size, &search, ui);
        if (search.found == 0) {
            fclose(archive);  // nothing to remove: the file is not touched
        } else if (Rewrite(archive, realPath, &search)) {
            for (int i = 0; removed != 0 && i < search.count; ++i) removed[i] = search.taken[i];
        } else {
            failure = "the archive cannot be rewritten; it was left as it was";
            result = -1;
        }
    }
    free(search.lengths);
    free(search.taken);
    free(search.cuts);
    if (ui != 0) {
        if (ui->status != 0) ui->status(ui->context, "Quasp");
        if (ui->end != 0) ui->end(ui->context);
    }
    if (failure != 0) Failed(ui, archivePath, failure);
    return result;
}

int DeleteEntry(const char* archivePath, const char* name, int range, OperationUi* ui) {
    return DeleteEntries(archivePath, &name, 1, range, ui, 0);
}

uint32_t CopyFileRange(const char* source, const char* dest, uint32_t start, uint32_t length) {
    FILE* in = OpenShared(source, "rb");
    if (in == 0) return 0;
    int64_t size = FileLength(in);
    uint32_t result = 0;
    FILE* out = 0;
    if (size > 0 && (uint64_t)size > start) {
        result = start;
        char folder[kPathRoom];
        if (length != 0 && JoinText(folder, sizeof folder, dest, "", "")) {
            *(char*)LastNamePart(folder) = 0;
            if (folder[0] != 0) (void)CreateDirectoryPath(folder);
            FoundFile stale;
            if (GetFileInfo(dest, &stale)) (void)DeletePath(dest);
            out = CreateNewFile(dest);
            result = 0;
        }
    }
    if (out != 0) {
        static uint8_t buffer[kCopyPiece];
        uint32_t copied = 0;
        int ok = SeekFile(in, start);
        while (ok && copied < length) {
            uint32_t piece = length - copied < (uint32_t)kCopyPiece ? length - copied : (uint32_t)kCopyPiece;
            size_t got = fread(buffer, 1, piece, in);
            if (got == 0) break;
            if (WriteBytes(out, buffer, got) != got) ok = 0;
            copied += (uint32_t)got;
        }
        if (!CloseChecked(out)) ok = 0;
        if (ok && copied > 0) {
            result = start + copied;
        } else {
            (void)DeletePath(dest);
        }
    }
    fclose(in);
    return result;
}
