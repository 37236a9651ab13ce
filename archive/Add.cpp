// Adding files: every matching file of a folder (and, on request, of its
// subfolders first) is compressed into a temporary file and appended to the
// archive as one entry; the uncompressed total is rewritten last.
#include <string.h>

#include "archive/AppendNote.h"
#include "archive/OperationSupport.h"
#include "archive/Operations.h"
#include "archive/format/SafeName.h"
#include "codec/Stream.h"
#include "common/FileHelpers.h"
#include "common/Text.h"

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

static void AddOneFile(AddRun* run, const char* folder, const FoundFile* item) {
    OperationUi* ui = run->ui;
    char source[kPathRoom];
    char tempPath[kPathRoom];
    char stored[kNameRoom];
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
    const char* unsafe = MakeStoredName(run, source, stored);
    if (unsafe != 0) {
        char reason[128];
        (void)JoinText(reason, sizeof reason, "a name no reader could expand (", unsafe, ")");
        Skipped(ui, source, reason);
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
    // Held until the file is gone, so that no other add takes it for a
    // leftover of a killed one.
    (void)TryLockFile(temp);
    ShowStatus(ui, "Adding: ", item->name);

    StreamReport report = {0, 0, 0};
    const char* problem =
        Compress(source, temp, StreamThreadsFor(item->size, run->threads), &report);
    Step(ui);
    FoundFile tempInfo;
    if (problem == 0 && !GetFileInfo(tempPath, &tempInfo)) problem = "temporary file vanished";
    uint64_t entryEnd = run->offset + kEntryOverhead + strlen(stored) +
                        (problem == 0 ? tempInfo.size : 0);
    if (problem == 0 && entryEnd + 4 > 0xFFFFFFFFull) problem = "archive would reach 4 GB";
    int appended = 0;
    if (problem == 0 && !StopRequested()) {
        appended = AppendEntry(run, item, stored, tempPath, (uint32_t)tempInfo.size);
        if (appended == 0) problem = "temporary file cannot be read back";
    }
    // A file that failed leaves no entry and nothing in the total. When a
    // stop was asked for, the add is undone whole and says so once.
    if (StopRequested()) {
        run->writeFailed = 1;
    } else if (problem != 0) {
        Skipped(ui, source, problem);
    } else if (appended < 0) {
        run->writeFailed = 1;
    } else {
        run->offset = entryEnd;
        run->total += report.sourceBytes;
        ++run->added;
        if (report.sourceBytes != item->size) {
            Warned(ui, source, "changed size while it was read; stored as far as it was read");
        }
    }
    fclose(temp);
    (void)DeletePath(tempPath);  // one left by a kill goes with the next add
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

int AddFolderFiles(AddRun* run, const char* folder, const char* pattern) {
    char base[kPathRoom];
    if (!CopyFolder(base, folder)) return 0;
    FolderVisit visit = {run, base, pattern, 0};
    if (run->recurse) FindFiles(SearchFolder(base), "*.*", VisitSubfolder, &visit);
    if (!run->writeFailed) FindFiles(SearchFolder(base), pattern, VisitFile, &visit);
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

// Opens the archive for appending once it is known to be one that can take
// new entries, and writes the note that lets a later opener undo this add.
// Returns the open archive, or null after telling the ui why.
static FILE* OpenForAppend(const char* path, ArchiveBefore* before, AppendNote* note,
                           OperationUi* ui) {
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
        if (!SaveArchiveBefore(archive, before)) {
            fclose(archive);
            Failed(ui, path, "the archive cannot be read");
            return 0;
        }
        if (before->length >= kSmallestArchive && !EndsAtItsTotal(archive, before->length)) {
            fclose(archive);
            Failed(ui, path,
                   "the archive is damaged (its entries do not end where its total begins); "
                   "nothing was added");
            return 0;
        }
    }
    if (!WriteAppendNote(note, path, before)) {
        if (archive != 0) fclose(archive);
        Failed(ui, path, "the archive cannot be opened (no recovery note can be made beside it)");
        return 0;
    }
    if (before->created) archive = CreateNewFile(path);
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
    run.archive = OpenForAppend(archivePath, &before, &note, ui);
    if (run.archive == 0) return 0;
    if (!BeginAppend(run.archive, before.length, &run.total)) {
        UndoAdd(run.archive, archivePath, &before, &note);
        Failed(ui, archivePath, "the archive cannot be read or written");
        return 0;
    }
    run.offset = before.length >= kSmallestArchive ? before.length - 4 : 4;

    if (ui != 0 && ui->begin != 0) ui->begin(ui->context, expected);
    AddFolderFiles(&run, folder, options->pattern);
    if (ui != 0 && ui->end != 0) ui->end(ui->context);

    int ok = !run.writeFailed && !StopRequested() && WriteArchiveTotal(run.archive, run.total) &&
             SyncFile(run.archive) && ferror(run.archive) == 0;
    if (!ok) {
        int stopped = StopRequested();
        UndoAdd(run.archive, archivePath, &before, &note);
        Failed(ui, archivePath, stopped ? kStopped : "the archive cannot be written (disk full?)");
        return 0;
    }
    fclose(run.archive);
    FinishAppendNote(&note);
    return run.added;
}
