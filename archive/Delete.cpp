// Deleting an entry: the archive is rewritten without it. The new archive
// is built completely beside the old one, on the same volume, and only then
// put in its place in one atomic step, so that no failure loses the archive.
#include <string.h>

#include "archive/OperationSupport.h"
#include "archive/Operations.h"
#include "codec/Block.h"
#include "common/FileHelpers.h"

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

// Builds the archive without `entry` into a new file at workPath, with the
// total `total` as its last 4 bytes. Returns 1, or 0 with nothing left.
static int BuildWithout(FILE* archive, uint64_t size, const ArchiveEntry* entry, uint32_t total,
                        const char* workPath) {
    FoundFile stale;
    if (GetFileInfo(workPath, &stale)) (void)DeletePath(workPath);  // left from an earlier run
    FILE* work = CreateNewFile(workPath);
    if (work == 0) return 0;

    uint64_t after = (uint64_t)entry->dataOffset + entry->dataLength;
    uint64_t newLength = entry->entryOffset + (size - after);
    int ok = SeekFile(archive, 0) && CopyBytes(archive, work, entry->entryOffset) == 1 &&
             SeekFile(archive, after) && CopyToEnd(archive, work) == 1;
    if (ok) {
        // The total goes over the last 4 bytes; an archive that had none
        // behind the entry gets one.
        uint8_t bytes[4];
        StoreBE32(bytes, total);
        if (size - after >= 4) ok = SeekFile(work, newLength - 4);
        ok = ok && WriteBytes(work, bytes, 4) == 4;
    }
    if (!CloseChecked(work)) ok = 0;
    if (!ok) (void)DeletePath(workPath);
    return ok;
}

static void Failed(OperationUi* ui, const char* path, const char* reason) {
    if (ui != 0 && ui->failed != 0) ui->failed(ui->context, path, reason);
}

int DeleteEntry(const char* archivePath, const char* name, int range, OperationUi* ui) {
    if (ui != 0 && ui->begin != 0) ui->begin(ui->context, range);
    ShowStatus(ui, "Searching: ", LastNamePart(name));

    // Opened for writing on purpose: an archive that may not be changed is
    // refused here rather than replaced.
    int result = 0;
    FILE* archive = OpenArchive(archivePath, "r+b");
    if (archive != 0) {
        result = 1;
        int64_t size = FileLength(archive);
        ArchiveWalk walk;
        ArchiveWalkBegin(&walk, archive, 0,
                         size < 0 ? 0 : size > 0xFFFFFFFFll ? 0xFFFFFFFFu : (uint32_t)size);
        ArchiveEntry entry;
        int found = 0;
        while (ArchiveWalkNext(&walk, &entry)) {
            if (CompareNoCase(entry.name, name) == 0) {
                found = 1;
                break;
            }
            if (ui != 0 && ui->step != 0) ui->step(ui->context);
        }
        char workPath[kPathRoom];
        int built = 0;
        if (found) {
            ShowStatus(ui, "Deleting: ", LastNamePart(name));
            uint32_t total = 0;
            (void)ReadArchiveTotal(archive, &total);  // none: counted from 0
            if (SeekFile(archive, entry.dataOffset)) {
                total -= MeasureStream(archive, entry.dataLength);
            }
            size_t folderLength = (size_t)(LastNamePart(archivePath) - archivePath);
            char folder[kPathRoom];
            memcpy(folder, archivePath, folderLength);
            folder[folderLength] = 0;
            built = JoinText(workPath, sizeof workPath, folder, kWorkingName, "") &&
                    BuildWithout(archive, (uint64_t)size, &entry, total, workPath);
        }
        fclose(archive);
        if (found && !(built && ReplaceFileAtomically(workPath, archivePath))) {
            if (built) (void)DeletePath(workPath);
            Failed(ui, archivePath, "the archive cannot be rewritten; it was left as it was");
            result = -1;
        }
    }
    if (ui != 0) {
        if (ui->status != 0) ui->status(ui->context, "Quasp");
        if (ui->end != 0) ui->end(ui->context);
    }
    return result;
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
