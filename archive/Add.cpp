// Adding files: every matching file of a folder (and, on request, of its
// subfolders first) is compressed and appended to the archive as one entry;
// the uncompressed total is rewritten last. A file below 1 MB is read whole
// and coded in memory (on several threads, files read ahead in order and
// written in order); a larger one is coded into a temporary file first, so
// that memory stays bounded whatever the file size.
#include <stdlib.h>
#include <string.h>

#include "archive/AppendNote.h"
#include "archive/OperationSupport.h"
#include "archive/Operations.h"
#include "archive/format/SafeName.h"
#include "codec/Stream.h"
#include "codec/WorkPool.h"
#include "common/FileHelpers.h"
#include "common/Text.h"

enum {
    kEntryOverhead = 20,
    kSmallestArchive = 8,
    // Files below this size are coded in memory, without a temporary file.
    kMemoryFileLimit = 1 << 20,
    // Files read ahead for the worker threads: at most this many, holding
    // (beside the one being read) at most kQueueBytes of file bytes.
    kQueueFiles = 64,
    kQueueBytes = 4 << 20,
    // Files go to the workers in runs of this many or this many bytes, so
    // that handing them over costs little beside their coding.
    kBatchFiles = 16,
    kBatchBytes = 256 << 10,
    // The archive's write buffer: the entries of many small files go out in
    // one write.
    kArchiveBuffer = 256 << 10
};

// How the read of a file coded in memory ended, when not with its bytes.
enum {
    kOpenFailed = -1,
    kReadFailed = -2,
    kNoMemory = -3,     // the temporary file takes it
    kGrew = -4          // it grew since it was listed: the temporary file takes it
};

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

// ---- stored names --------------------------------------------------------

// The stored name of a source path: the path without its root (the source
// folder's text before its first separator), the separator after the root
// and a separator that then stands first; backslashes between the parts.
// Returns null, or why no reader could expand the name: a backslash inside a
// file or folder name (where '\\' is not the separator it would come back as
// folders), and every name the expand refuses.
static const char* MakeStoredName(const AddRun* run, const char* source, char* stored) {
    size_t length = strlen(source);
    size_t cut = run->rootLength + 1 < length ? run->rootLength + 1 : length;
    const char* rest = source + cut;
    if (*rest == kPathSeparator) ++rest;
    size_t i = 0;
    for (; rest[i] != 0 && i + 1 < kNameRoom; ++i) {
        if (rest[i] == '\\' && kPathSeparator != '\\') return "backslash in a name";
        stored[i] = rest[i] == kPathSeparator ? '\\' : rest[i];
    }
    stored[i] = 0;
    return rest[i] != 0 ? "name too long" : UnsafeNameReason(stored);
}

static void Warned(OperationUi* ui, const char* name, const char* reason) {
    if (ui != 0 && ui->warned != 0) ui->warned(ui->context, name, reason);
}

// What became of one file, told and counted in the order of the files:
// a file that failed leaves no entry and nothing in the total; when a stop
// was asked for, the add is undone whole and says so once. `appended` is
// 1 when the entry was written, -1 when the archive could not be written.
static void Settle(AddRun* run, const char* source, const char* problem, int appended,
                   uint64_t entryEnd, uint32_t sourceBytes, uint64_t listedSize) {
    if (StopRequested()) {
        run->writeFailed = 1;
    } else if (problem != 0) {
        Skipped(run->ui, source, problem);
    } else if (appended < 0) {
        run->writeFailed = 1;
    } else {
        run->offset = entryEnd;
        run->total += sourceBytes;
        ++run->added;
        if (sourceBytes != listedSize) {
            Warned(run->ui, source, "changed size while it was read; stored as far as it was read");
        }
    }
}

// Where the entry of a stored name with `dataLength` bytes of data would end.
static uint64_t EntryEnd(const AddRun* run, const char* stored, uint64_t dataLength) {
    return run->offset + kEntryOverhead + strlen(stored) + dataLength;
}

// ---- a file through a temporary file ---------------------------------------

// Appends one entry from the finished temporary file. Returns 1, 0 when the
// temporary file cannot be read back (nothing is written), or -1 when the
// archive could not be written (the add then stops and is undone).
static int AppendEntry(AddRun* run, const FoundFile* item, const char* stored,
                       const char* tempPath, uint32_t dataLength) {
    FILE* data = OpenShared(tempPath, "rb");
    if (data == 0) return 0;
    int ok = WriteEntryHeader(run->archive, item->attributes, item->time, stored, dataLength) &&
             CopyBytes(data, run->archive, dataLength) == 1;
    fclose(data);
    return ok ? 1 : -1;
}

// Compresses source into the open temporary file. Returns null with *report
// filled, or why the file cannot be stored.
static const char* Compress(const char* source, FILE* temp, int threads,
                           StreamReport* report) {
    FILE* in = OpenShared(source, "rb");
    if (in == 0) return "file cannot be opened";
    int result = EncodeStreamThreaded(in, temp, report, threads);
    fclose(in);
    if (result == -2) return "read error; the file was not added";
    if (result != 0 || fflush(temp) != 0 || ferror(temp) != 0) {
        return "temporary file cannot be written; the file was not added";
    }
    if (report->sourceBytes == 0) return "file became empty while it was read; not added";
    return 0;
}

// Adds a file through a temporary file. `statusShown`: the file's status was
// shown already (it was to be coded in memory and grew meanwhile).
static void AddThroughTempFile(AddRun* run, const FoundFile* item, const char* source,
                               const char* stored, int statusShown) {
    OperationUi* ui = run->ui;
    char tempPath[kPathRoom];
    // Read back while it is still open (and held): not movable.
    FILE* temp = CreateNumberedFile(run->tempFolder, "xcmp", &s_tempCounter, tempPath,
                                    sizeof tempPath, 0);
    if (temp == 0) {
        Skipped(ui, source, "temporary file cannot be created");
        Step(ui);
        return;
    }
    // Held until the file is gone, so that no other add takes it for a
    // leftover of a killed one.
    (void)TryLockFile(temp);
    if (!statusShown) ShowStatus(ui, "Adding: ", item->name);

    StreamReport report = {0, 0, 0};
    const char* problem =
        Compress(source, temp, StreamThreadsFor(item->size, run->threads), &report);
    Step(ui);
    FoundFile tempInfo;
    if (problem == 0 && !GetFileInfo(tempPath, &tempInfo)) problem = "temporary file vanished";
    uint64_t entryEnd = EntryEnd(run, stored, problem == 0 ? tempInfo.size : 0);
    if (problem == 0 && entryEnd + 4 > 0xFFFFFFFFull) problem = "archive would reach 4 GB";
    int appended = 0;
    if (problem == 0 && !StopRequested()) {
        appended = AppendEntry(run, item, stored, tempPath, (uint32_t)tempInfo.size);
        if (appended == 0) problem = "temporary file cannot be read back";
    }
    Settle(run, source, problem, appended, entryEnd, report.sourceBytes, item->size);
    fclose(temp);
    (void)DeletePath(tempPath);  // one left by a kill goes with the next add
}

// ---- a file coded in memory ------------------------------------------------

// One file below kMemoryFileLimit on its way into the archive.
struct MemoryFile {
    FoundFile item;            // as the listing found it
    char source[kPathRoom];
    char stored[kNameRoom];
    uint8_t* bytes;            // the file's bytes, then the room for its stream
    long got;                  // bytes read, or kOpenFailed .. kGrew
    uint8_t* stream;
    size_t streamLength;
    StreamReport report;
};

// The files read ahead and the workers that code them.
struct AddQueue {
    WorkPool* pool;
    MemoryFile files[kQueueFiles];  // a ring: file n in files[n % kQueueFiles]
    uint64_t queued;                // files read into the ring
    uint64_t submitted;             // files handed to the pool
    uint64_t retired;               // files settled
    uint64_t bytes;                 // listed bytes of the files in the ring
    uint64_t batchBytes;            // listed bytes of the files not yet handed over
};

// Hands the files read and not yet handed over to the workers.
static void SubmitBatch(AddQueue* queue) {
    SubmitWork(queue->pool, queue->submitted, (uint32_t)(queue->queued - queue->submitted));
    queue->submitted = queue->queued;
    queue->batchBytes = 0;
}

// Reads the file whole. One byte more than its listed size is asked for, so
// that a file that grew since it was listed shows itself.
static void ReadMemoryFile(MemoryFile* file) {
    size_t size = (size_t)file->item.size;
    file->bytes = (uint8_t*)malloc(size + 1 + StreamRoom(size));
    if (file->bytes == 0) {
        file->got = kNoMemory;
        return;
    }
    file->stream = file->bytes + size + 1;
    FILE* in = OpenShared(file->source, "rb");
    if (in == 0) {
        file->got = kOpenFailed;
        return;
    }
    long got = ReadWhole(in, file->bytes, size + 1, size);
    fclose(in);
    file->got = got < 0 ? (long)kReadFailed : (size_t)got > size ? (long)kGrew : got;
}

static void CodeMemoryFile(MemoryFile* file) {
    memset(&file->report, 0, sizeof file->report);
    file->streamLength = 0;
    if (file->got > 0) {
        file->streamLength =
            EncodeStreamBytes(file->bytes, (size_t)file->got, file->stream, &file->report);
    }
}

static void CodeQueuedFiles(void* owner, uint64_t first, uint32_t count) {
    AddQueue* queue = (AddQueue*)owner;
    for (uint32_t k = 0; k < count; ++k) CodeMemoryFile(&queue->files[(first + k) % kQueueFiles]);
}

// Writes the coded file's entry (or says why not) after its step. The file
// was shown and its counter number taken.
static void SettleMemoryFile(AddRun* run, MemoryFile* file) {
    if (file->got == kNoMemory || file->got == kGrew) {
        AddThroughTempFile(run, &file->item, file->source, file->stored, 1);
        return;
    }
    Step(run->ui);
    const char* problem = file->got == kOpenFailed   ? "file cannot be opened"
                          : file->got == kReadFailed ? "read error; the file was not added"
                          : file->got == 0 ? "file became empty while it was read; not added"
                                           : 0;
    uint64_t entryEnd = EntryEnd(run, file->stored, problem == 0 ? file->streamLength : 0);
    if (problem == 0 && entryEnd + 4 > 0xFFFFFFFFull) problem = "archive would reach 4 GB";
    int appended = 0;
    if (problem == 0 && !StopRequested()) {
        uint32_t length = (uint32_t)file->streamLength;
        appended = WriteEntryHeader(run->archive, file->item.attributes, file->item.time,
                                    file->stored, length) &&
                           WriteBytes(run->archive, file->stream, length) == length
                       ? 1
                       : -1;
    }
    Settle(run, file->source, problem, appended, entryEnd, file->report.sourceBytes,
           file->item.size);
}

static void FreeMemoryFile(MemoryFile* file) {
    free(file->bytes);
    file->bytes = 0;
}

// The file's counter number and status, in the order of the files. The
// number names no file: it is taken so that the temporary names go on as
// if every file had one.
static void ShowMemoryFile(AddRun* run, const MemoryFile* file) {
    ++s_tempCounter;
    ShowStatus(run->ui, "Adding: ", file->item.name);
}

// Settles the oldest file read ahead. After a failed write or a stop the
// files behind it are dropped unseen, as the walk would never have reached
// them.
static void RetireOldest(AddRun* run) {
    AddQueue* queue = run->queue;
    uint64_t index = queue->retired++;
    MemoryFile* file = &queue->files[index % kQueueFiles];
    if (!run->writeFailed) ShowMemoryFile(run, file);
    if (index >= queue->submitted) SubmitBatch(queue);
    WaitForWork(queue->pool, index);
    if (!run->writeFailed) SettleMemoryFile(run, file);
    queue->bytes -= file->item.size;
    FreeMemoryFile(file);
}

// Settles every file read ahead: before anything else is said or written.
static void Drain(AddRun* run) {
    if (run->queue == 0) return;
    while (run->queue->retired < run->queue->queued) RetireOldest(run);
}

// Reads the file and hands it to the workers, once there is room for it.
static void QueueMemoryFile(AddRun* run, const MemoryFile* file) {
    AddQueue* queue = run->queue;
    while (queue->queued > queue->retired &&
           (queue->queued - queue->retired == kQueueFiles ||
            queue->bytes + file->item.size > kQueueBytes)) {
        RetireOldest(run);
    }
    if (run->writeFailed) return;
    uint64_t index = queue->queued;
    MemoryFile* slot = &queue->files[index % kQueueFiles];
    *slot = *file;
    ReadMemoryFile(slot);
    queue->bytes += slot->item.size;
    queue->batchBytes += slot->item.size;
    ++queue->queued;
    if (queue->queued - queue->submitted == kBatchFiles || queue->batchBytes >= kBatchBytes) {
        SubmitBatch(queue);
    }
}

// A file below kMemoryFileLimit: read, coded and written in turn on one
// thread, or read ahead for the workers.
static void AddInMemory(AddRun* run, const FoundFile* item, const char* source,
                        const char* stored) {
    MemoryFile file;
    file.item = *item;
    memcpy(file.source, source, sizeof file.source);
    memcpy(file.stored, stored, sizeof file.stored);
    file.bytes = 0;
    if (run->queue != 0) {
        QueueMemoryFile(run, &file);
        return;
    }
    ShowMemoryFile(run, &file);
    ReadMemoryFile(&file);
    CodeMemoryFile(&file);
    SettleMemoryFile(run, &file);
    FreeMemoryFile(&file);
}

// ---- one file --------------------------------------------------------------

static void AddOneFile(AddRun* run, const char* folder, const FoundFile* item) {
    OperationUi* ui = run->ui;
    char source[kPathRoom];
    char stored[kNameRoom];
    const char* refused = 0;
    char reason[128];
    if (!JoinText(source, sizeof source, folder, kSeparatorText, item->name)) {
        Drain(run);
        if (run->writeFailed) return;
        Skipped(ui, item->name, "path too long");
        Step(ui);
        return;
    }
    if (item->size > 0xFFFFFFFFull) {
        // Sizes and offsets of the format are 32 bits wide.
        refused = "file is 4 GB or larger";
    } else {
        const char* unsafe = MakeStoredName(run, source, stored);
        if (unsafe != 0) {
            (void)JoinText(reason, sizeof reason, "a name no reader could expand (", unsafe, ")");
            refused = reason;
        }
    }
    if (refused == 0 && item->size < kMemoryFileLimit) {
        AddInMemory(run, item, source, stored);
        return;
    }
    Drain(run);
    if (run->writeFailed) return;
    if (refused != 0) {
        Skipped(ui, source, refused);
        Step(ui);
        return;
    }
    AddThroughTempFile(run, item, source, stored, 0);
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
        Drain(visit->run);
        if (!visit->run->writeFailed) Skipped(visit->run->ui, item->name, "path too long");
        return visit->run->writeFailed;
    }
    visit->walked += 1 + AddFolderFiles(visit->run, sub, visit->pattern);
    return visit->run->writeFailed;
}

static int VisitFile(void* context, const FoundFile* item) {
    FolderVisit* visit = (FolderVisit*)context;
    AddRun* run = visit->run;
    // The archive's own note lies beside it while it is extended.
    char noteName[kPathRoom];
    int isNote = JoinText(noteName, sizeof noteName, run->archiveName, kAppendNoteSuffix, "") &&
                 CompareNoCase(item->name, noteName) == 0;
    // A size of 4 GB or more whose low half is 0 is not empty: it goes on
    // to be refused with a reason.
    // A name given exactly still goes through the wildcard search, which
    // finds it (a letter, '*' and '?' each match themselves) along with
    // names that differ in case only; those are not the file asked for.
    if (run->exactName && strcmp(item->name, visit->pattern) != 0) return 0;
    if (item->name[0] == '.' || item->size == 0 ||
        IsDirectoryAttributes(item->attributes) ||
        CompareNoCase(item->name, run->archiveName) == 0 || isNote ||
        CompareNoCase(item->name, run->replacing) == 0) {
        return 0;
    }
    AddOneFile(run, visit->folder, item);
    return run->writeFailed;
}

// The items of one folder, listed once for both passes of a recursive walk.
struct Listing {
    FoundFile* items;
    size_t count;
    size_t slots;
    int failed;  // no memory for the list
};

static int ListItem(void* context, const FoundFile* item) {
    Listing* list = (Listing*)context;
    if (list->count == list->slots) {
        size_t slots = list->slots != 0 ? list->slots * 2 : 64;
        FoundFile* grown = (FoundFile*)realloc(list->items, slots * sizeof(FoundFile));
        if (grown == 0) {
            list->failed = 1;
            return 1;
        }
        list->items = grown;
        list->slots = slots;
    }
    list->items[list->count++] = *item;
    return 0;
}

// Subfolders first, then the files that match the pattern, both from one
// listing (in the listing's order, which is the search's): the same items a
// search for each pass would give, with one look at each.
static void WalkListed(FolderVisit* visit, const Listing* list) {
    for (size_t i = 0; i < list->count; ++i) {
        if (VisitSubfolder(visit, &list->items[i]) != 0) return;
    }
    for (size_t i = 0; i < list->count; ++i) {
        const FoundFile* item = &list->items[i];
        if (MatchWildcard(visit->pattern, item->name) && VisitFile(visit, item) != 0) return;
    }
}

int AddFolderFiles(AddRun* run, const char* folder, const char* pattern) {
    char base[kPathRoom];
    if (!CopyFolder(base, folder)) return 0;
    FolderVisit visit = {run, base, pattern, 0};
    Listing list = {0, 0, 0, 0};
    if (run->recurse) FindFiles(SearchFolder(base), "*.*", ListItem, &list);
    if (run->recurse && !list.failed) {
        WalkListed(&visit, &list);
    } else {
        // No subfolders to walk (or no memory for the listing): a search
        // for each pass.
        if (run->recurse) FindFiles(SearchFolder(base), "*.*", VisitSubfolder, &visit);
        if (!run->writeFailed) FindFiles(SearchFolder(base), pattern, VisitFile, &visit);
    }
    free(list.items);
    return visit.walked;
}

// ---- the whole add -------------------------------------------------------

// Removes the add's temporary files that no running add holds: what a killed
// add left behind. A running add keeps its file locked.
static int VisitStaleTemp(void* context, const FoundFile* item) {
    const char* folder = (const char*)context;
    char path[kPathRoom];
    if ((item->attributes & kAttrDirectory) != 0 ||
        !JoinText(path, sizeof path, folder, item->name, "") || IsLinkOrReparsePoint(path)) {
        return 0;
    }
    FILE* file = OpenShared(path, "rb");
    if (file == 0) return 0;
    int stale = TryLockFile(file);
    fclose(file);
    if (stale) (void)DeletePath(path);
    return 0;
}

static void RemoveStaleTempFiles(const char* tempFolder) {
    if (tempFolder[0] != 0) FindFiles(tempFolder, "xcmp*.tmp", VisitStaleTemp, (void*)tempFolder);
}

// 1 when the entries of an archive of `length` bytes (8 or more) end exactly
// where its total begins. Anything else is damage: appending behind it would
// put the new entries where no reader finds them.
static int EndsAtItsTotal(FILE* archive, uint64_t length) {
    if (length > 0xFFFFFFFFull) return 0;
    ArchiveWalk walk;
    ArchiveWalkBegin(&walk, archive, 0, (uint32_t)(length - 4));
    ArchiveEntry entry;
    while (ArchiveWalkNext(&walk, &entry)) {
    }
    return walk.next == length - 4;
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

static const char kStopped[] = "interrupted; the archive was left as it was";

// Checks an existing archive on a reading handle of its own, so that the
// appending handle's large buffer is not refilled at every entry of the walk.
// Returns null, or why nothing can be added.
static const char* CheckExisting(const char* path, ArchiveBefore* before) {
    FILE* reader = OpenShared(path, "rb");
    const char* problem = 0;
    if (reader == 0 || !SaveArchiveBefore(reader, before)) {
        problem = "the archive cannot be read";
    } else if (before->length >= kSmallestArchive && !EndsAtItsTotal(reader, before->length)) {
        problem = "the archive is damaged (its entries do not end where its total begins); "
                  "nothing was added";
    }
    if (reader != 0) fclose(reader);
    return problem;
}

// Gives the archive `buffer` (kArchiveBuffer bytes; null: the library's own)
// before anything is read or written through it.
static void BufferArchive(FILE* archive, uint8_t* buffer) {
    if (archive != 0 && buffer != 0) (void)setvbuf(archive, (char*)buffer, _IOFBF, kArchiveBuffer);
}

// Opens the archive for appending once it is known to be one that can take
// new entries, and writes the note that lets a later opener undo this add.
// Returns the open archive, or null after telling the ui why.
static FILE* OpenForAppend(const char* path, ArchiveBefore* before, AppendNote* note,
                           uint8_t* buffer, OperationUi* ui) {
    int recovered = RecoverArchive(path);
    if (recovered == kRecoverBusy) {
        Failed(ui, path, "the archive is being changed by another program; nothing was added");
        return 0;
    }
    if (recovered == kRecoverBlocked) {
        Failed(ui, path, "an interrupted add cannot be undone: the archive cannot be written");
        return 0;
    }
    FoundFile existing;
    before->created = !GetFileInfo(path, &existing);
    if (!before->created && !IsArchiveFile(path)) {
        Failed(ui, path, "this file is not a .qsp archive; it was left as it was");
        return 0;
    }
    FILE* archive = 0;
    if (!before->created) {
        archive = OpenShared(path, "r+b");
        if (archive == 0) {
            Failed(ui, path, "the archive cannot be opened");
            return 0;
        }
        BufferArchive(archive, buffer);
        const char* problem = CheckExisting(path, before);
        if (problem != 0) {
            fclose(archive);
            Failed(ui, path, problem);
            return 0;
        }
    }
    if (!WriteAppendNote(note, path, before)) {
        if (archive != 0) fclose(archive);
        Failed(ui, path, "the archive cannot be opened (no recovery note can be made beside it)");
        return 0;
    }
    if (before->created) {
        archive = CreateNewFile(path);
        BufferArchive(archive, buffer);
    }
    if (archive == 0) {
        DropAppendNote(note);
        Failed(ui, path, "the archive cannot be opened");
    }
    return archive;
}

// Undoes the add: the archive is closed (so that no buffered bytes of the
// failed writes can come out afterwards) and put back, and the note goes.
// When the archive cannot be put back the note stays, for the next opener.
static void UndoAdd(FILE* archive, const char* path, const ArchiveBefore* before,
                    AppendNote* note) {
    fclose(archive);
    if (RollBackArchive(path, before)) {
        DropAppendNote(note);
    } else if (note->file != 0) {
        fclose(note->file);
        note->file = 0;
    }
}

// Starts the queue of small files for the worker threads when there are
// several threads and memory for it; the add goes on with one thread else.
static AddQueue* StartQueue(int threads) {
    if (WorkThreads(threads) == 1) return 0;
    AddQueue* queue = (AddQueue*)calloc(1, sizeof(AddQueue));
    if (queue == 0) return 0;
    queue->pool = StartWorkPool(WorkThreads(threads), kQueueFiles, CodeQueuedFiles, queue);
    if (queue->pool == 0) {
        free(queue);
        return 0;
    }
    return queue;
}

static void EndQueue(AddQueue* queue) {
    if (queue == 0) return;
    EndWorkPool(queue->pool);
    free(queue);
}

// The add proper, on the archive opened for it: every file, the total, the
// flush. Returns 1, or 0 when the add is to be undone.
static int AddAll(AddRun* run, const AddOptions* options, int expected) {
    OperationUi* ui = run->ui;
    run->queue = StartQueue(options->threads);
    if (ui != 0 && ui->begin != 0) ui->begin(ui->context, expected);
    AddFolderFiles(run, options->sourceFolder, options->pattern);
    Drain(run);
    if (ui != 0 && ui->end != 0) ui->end(ui->context);
    EndQueue(run->queue);
    run->queue = 0;
    return !run->writeFailed && !StopRequested() && WriteArchiveTotal(run->archive, run->total) &&
           SyncFile(run->archive) && ferror(run->archive) == 0;
}

int AddToArchive(const AddOptions* options, const char* archivePath, int mode, int expected,
                 OperationUi* ui, int* recursiveSearch) {
    (void)mode;  // always 2: every file is compressed
    if (recursiveSearch != 0) *recursiveSearch = options->includeSubfolders;

    AddRun run;
    memset(&run, 0, sizeof run);
    run.archiveName = LastNamePart(archivePath);
    run.recurse = options->includeSubfolders;
    run.exactName = options->exactName;
    run.replacing = options->replacing;
    run.threads = options->threads;
    run.ui = ui;
    const char* folder = options->sourceFolder;
    const char* firstSeparator = strchr(folder, kPathSeparator);
    run.rootLength = firstSeparator != 0 ? (size_t)(firstSeparator - folder) : strlen(folder);
    if (!GetTempFolder(run.tempFolder)) run.tempFolder[0] = 0;
    RemoveStaleTempFiles(run.tempFolder);

    ArchiveBefore before;
    memset(&before, 0, sizeof before);
    AppendNote note;
    // Freed only once the archive is closed: it is the archive's buffer.
    uint8_t* buffer = (uint8_t*)malloc(kArchiveBuffer);
    run.archive = OpenForAppend(archivePath, &before, &note, buffer, ui);
    if (run.archive == 0) {
        free(buffer);
        return 0;
    }
    if (!BeginAppend(run.archive, before.length, &run.total)) {
        UndoAdd(run.archive, archivePath, &before, &note);
        free(buffer);
        Failed(ui, archivePath, "the archive cannot be read or written");
        return 0;
    }
    run.offset = before.length >= kSmallestArchive ? before.length - 4 : 4;

    if (!AddAll(&run, options, expected)) {
        int stopped = StopRequested();
        UndoAdd(run.archive, archivePath, &before, &note);
        free(buffer);
        Failed(ui, archivePath, stopped ? kStopped : "the archive cannot be written (disk full?)");
        return 0;
    }
    fclose(run.archive);
    free(buffer);
    FinishAppendNote(&note);
    return run.added;
}
