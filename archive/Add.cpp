// Adding files: every matching file of a folder (and, on request, of its
// subfolders first) is compressed into a temporary file and appended to the
// archive as one entry; the uncompressed total is rewritten last.
#include <string.h>

#include "archive/OperationSupport.h"
#include "archive/Operations.h"
#include "codec/Stream.h"
#include "common/FileHelpers.h"

enum { kEntryOverhead = 20, kSmallestArchive = 8 };

// Raised before each file for as long as the program runs, so that the
// temporary names of one add never meet those of the last.
static int s_tempCounter = 0;

int AddTempCounter(void) {
    return s_tempCounter;
}

static const char kSeparatorText[2] = {kPathSeparator, 0};

// Copies folder into dest (kPathRoom bytes) without one trailing separator.
// Returns 0 when it does not fit.
static int CopyFolder(char* dest, const char* folder) {
    if (!JoinText(dest, kPathRoom, folder, "", "")) return 0;
    size_t length = strlen(dest);
    if (length > 0 && (dest[length - 1] == kPathSeparator || dest[length - 1] == '/')) {
        dest[length - 1] = 0;
    }
    return 1;
}

// The folder to search: the file-system root when stripping left nothing.
static const char* SearchFolder(const char* folder) {
    return folder[0] != 0 ? folder : kSeparatorText;
}

static void Step(OperationUi* ui) {
    if (ui != 0 && ui->step != 0) ui->step(ui->context);
}

static void Skipped(OperationUi* ui, const char* name, const char* reason) {
    if (ui != 0 && ui->skipped != 0) ui->skipped(ui->context, name, reason);
}

// ---- counting ------------------------------------------------------------

struct CountVisit {
    const char* folder;
    int recurse;
    int count;
};

static int VisitCount(void* context, const FoundFile* item) {
    CountVisit* visit = (CountVisit*)context;
    if (item->name[0] == '.') return 0;
    if (visit->recurse && IsDirectoryAttributes(item->attributes)) {
        char sub[kPathRoom];
        if (JoinText(sub, sizeof sub, visit->folder, kSeparatorText, item->name)) {
            visit->count += CountFiles(sub, 1);
        }
        return 0;
    }
    ++visit->count;
    return 0;
}

int CountFiles(const char* folder, int recurse) {
    char base[kPathRoom];
    if (!CopyFolder(base, folder)) return 0;
    CountVisit visit = {base, recurse, 0};
    FindFiles(SearchFolder(base), "*.*", VisitCount, &visit);
    return visit.count;
}

// ---- one file ------------------------------------------------------------

// The stored name of a source path: the path without its root (the source
// folder's text before its first separator), the separator after the root
// and a separator that then stands first; backslashes between the parts.
static void MakeStoredName(const AddRun* run, const char* source, char* stored) {
    size_t length = strlen(source);
    size_t cut = run->rootLength + 1 < length ? run->rootLength + 1 : length;
    const char* rest = source + cut;
    if (*rest == kPathSeparator) ++rest;
    size_t i = 0;
    for (; rest[i] != 0 && i + 1 < kNameRoom; ++i) {
        stored[i] = rest[i] == kPathSeparator ? '\\' : rest[i];
    }
    stored[i] = 0;
}

// Appends one entry from the finished temporary file. Returns 1, or 0 when
// the archive could not be written (the add then stops and is undone).
static int AppendEntry(AddRun* run, const FoundFile* item, const char* stored,
                       const char* tempPath, uint32_t dataLength) {
    FILE* data = OpenShared(tempPath, "rb");
    if (data == 0) return 1;  // nothing written for this file
    int ok = WriteEntryHeader(run->archive, item->attributes, item->time, stored, dataLength) &&
             CopyBytes(data, run->archive, dataLength) == 1;
    fclose(data);
    return ok;
}

static void AddOneFile(AddRun* run, const char* folder, const FoundFile* item) {
    OperationUi* ui = run->ui;
    char source[kPathRoom];
    char tempPath[kPathRoom];
    if (!JoinText(source, sizeof source, folder, kSeparatorText, item->name)) {
        Skipped(ui, item->name, "path too long");
        Step(ui);
        return;
    }
    if (item->size > 0xFFFFFFFFull) {
        // Sizes and offsets of the format are 32 bits wide.
        Skipped(ui, source, "file is 4 GB or larger");
        Step(ui);
        return;
    }
    FILE* temp = CreateNumberedFile(run->tempFolder, "xcmp", &s_tempCounter, tempPath,
                                    sizeof tempPath);
    if (temp == 0) {
        Skipped(ui, source, "temporary file cannot be created");
        Step(ui);
        return;
    }
    ShowStatus(ui, "Adding: ", item->name);

    StreamReport report = {0, 0, 0};
    FILE* in = OpenShared(source, "rb");
    int compressed = in != 0 && EncodeStream(in, temp, &report) == 0 && report.sourceBytes > 0;
    if (in != 0) fclose(in);
    if (!CloseChecked(temp)) compressed = 0;
    Step(ui);

    // A file whose compression failed would leave a damaged entry and a
    // wrong total: it is left out altogether.
    FoundFile tempInfo;
    if (!compressed || !GetFileInfo(tempPath, &tempInfo)) {
        Skipped(ui, source, "file cannot be read or compressed");
        (void)DeletePath(tempPath);
        return;
    }
    char stored[kNameRoom];
    MakeStoredName(run, source, stored);
    uint64_t entryEnd = run->offset + kEntryOverhead + strlen(stored) + tempInfo.size;
    if (entryEnd + 4 > 0xFFFFFFFFull) {
        Skipped(ui, source, "archive would reach 4 GB");
    } else if (!AppendEntry(run, item, stored, tempPath, (uint32_t)tempInfo.size)) {
        run->writeFailed = 1;
    } else {
        run->offset = entryEnd;
        run->total += report.sourceBytes;
        ++run->added;
    }
    (void)DeletePath(tempPath);  // a leftover temporary file harms nobody
}

// ---- walking -------------------------------------------------------------

struct FolderVisit {
    AddRun* run;
    const char* folder;
    const char* pattern;
    int walked;
};

static int VisitSubfolder(void* context, const FoundFile* item) {
    FolderVisit* visit = (FolderVisit*)context;
    // Links and junctions carry other attribute bits and are never entered.
    if (item->name[0] == '.' || !IsDirectoryAttributes(item->attributes)) return 0;
    char sub[kPathRoom];
    if (!JoinText(sub, sizeof sub, visit->folder, kSeparatorText, item->name)) {
        Skipped(visit->run->ui, item->name, "path too long");
        return 0;
    }
    visit->walked += 1 + AddFolderFiles(visit->run, sub, visit->pattern);
    return visit->run->writeFailed;
}

static int VisitFile(void* context, const FoundFile* item) {
    FolderVisit* visit = (FolderVisit*)context;
    AddRun* run = visit->run;
    // A size of 4 GB or more whose low half is 0 is not empty: it goes on
    // to be refused with a reason.
    if (item->name[0] == '.' || item->size == 0 ||
        IsDirectoryAttributes(item->attributes) ||
        CompareNoCase(item->name, run->archiveName) == 0) {
        return 0;
    }
    AddOneFile(run, visit->folder, item);
    return run->writeFailed;
}

int AddFolderFiles(AddRun* run, const char* folder, const char* pattern) {
    char base[kPathRoom];
    if (!CopyFolder(base, folder)) return 0;
    FolderVisit visit = {run, base, pattern, 0};
    if (run->recurse) FindFiles(SearchFolder(base), "*.*", VisitSubfolder, &visit);
    if (!run->writeFailed) FindFiles(SearchFolder(base), pattern, VisitFile, &visit);
    return visit.walked;
}

// ---- the whole add -------------------------------------------------------

// What the archive looked like before, so that a failed add can put it back.
struct ArchiveBefore {
    int created;          // the add made the file
    uint64_t length;
    uint64_t tailOffset;  // where the saved bytes lie
    uint8_t tail[4];      // the old total, or the whole of a shorter file
    size_t tailLength;
};

static int SaveBefore(FILE* archive, ArchiveBefore* before) {
    int64_t length = FileLength(archive);
    if (length < 0) return 0;
    before->length = (uint64_t)length;
    before->tailOffset = length >= 4 ? (uint64_t)length - 4 : 0;
    before->tailLength = (size_t)(before->length - before->tailOffset);
    if (!SeekFile(archive, before->tailOffset)) return 0;
    return fread(before->tail, 1, before->tailLength, archive) == before->tailLength;
}

// Cuts the archive back to its old length and puts the bytes that the add
// overwrote back. The file is closed and opened afresh first, so that no
// buffered bytes of the failed writes can come out afterwards. Neither step
// needs new room on the volume, so this works on a full disk too; the writes
// bypass the test hook on purpose.
static void RestoreBefore(FILE* archive, const char* path, const ArchiveBefore* before) {
    fclose(archive);
    if (before->created) {
        (void)DeletePath(path);
        return;
    }
    FILE* again = OpenShared(path, "r+b");
    if (again == 0) return;
    if (SetFileLength(again, before->length) && SeekFile(again, before->tailOffset)) {
        (void)fwrite(before->tail, 1, before->tailLength, again);
    }
    fclose(again);
}

// Positions the archive for the first new entry. A file too short to hold
// the magic and a total (an empty file, or a magic without its total) is
// started anew: taking its last 4 bytes for the total would put the first
// entry over the magic.
static int BeginAppend(FILE* archive, uint64_t length, uint32_t* total) {
    if (length >= kSmallestArchive) return ArchiveAppendBegin(archive, total);
    static const uint8_t kMagic[4] = {'K', 'Q', 'S', 'P'};
    *total = 0;
    return SeekFile(archive, 0) && WriteBytes(archive, kMagic, 4) == 4;
}

static void Failed(OperationUi* ui, const char* path, const char* reason) {
    if (ui != 0 && ui->failed != 0) ui->failed(ui->context, path, reason);
}

int AddToArchive(const AddOptions* options, const char* archivePath, int mode, int expected,
                 OperationUi* ui, int* recursiveSearch) {
    (void)mode;  // always 2: every file is compressed
    if (recursiveSearch != 0) *recursiveSearch = options->includeSubfolders;

    AddRun run;
    memset(&run, 0, sizeof run);
    run.archiveName = LastNamePart(archivePath);
    run.recurse = options->includeSubfolders;
    run.ui = ui;
    const char* folder = options->sourceFolder;
    const char* firstSeparator = strchr(folder, kPathSeparator);
    run.rootLength = firstSeparator != 0 ? (size_t)(firstSeparator - folder) : strlen(folder);
    if (!GetTempFolder(run.tempFolder)) run.tempFolder[0] = 0;

    ArchiveBefore before;
    memset(&before, 0, sizeof before);
    FoundFile existing;
    before.created = !GetFileInfo(archivePath, &existing);
    run.archive = before.created ? CreateNewFile(archivePath) : OpenShared(archivePath, "r+b");
    if (run.archive == 0) {
        Failed(ui, archivePath, "the archive cannot be opened");
        return 0;
    }
    int64_t start = -1;
    if (SaveBefore(run.archive, &before) && BeginAppend(run.archive, before.length, &run.total)) {
        start = before.length >= kSmallestArchive ? (int64_t)before.length - 4 : 4;
    }
    if (start < 0) {
        RestoreBefore(run.archive, archivePath, &before);
        Failed(ui, archivePath, "the archive cannot be read or written");
        return 0;
    }
    run.offset = (uint64_t)start;

    if (ui != 0 && ui->begin != 0) ui->begin(ui->context, expected);
    AddFolderFiles(&run, folder, options->pattern);
    if (ui != 0 && ui->end != 0) ui->end(ui->context);

    int ok = !run.writeFailed && WriteArchiveTotal(run.archive, run.total) &&
             fflush(run.archive) == 0 && ferror(run.archive) == 0;
    if (!ok) {
        RestoreBefore(run.archive, archivePath, &before);
        Failed(ui, archivePath, "the archive cannot be written (disk full?)");
        return 0;
    }
    fclose(run.archive);
    return run.added;
}
