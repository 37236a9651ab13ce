// Expanding: the chosen entries of an archive are written into a folder,
// with or without their stored folders, and get their stored time and
// attributes back. Stored names are untrusted: a name that could lead
// outside the destination, or a path that meets a link, is never written.
#include <stdlib.h>
#include <string.h>

#include "archive/OperationSupport.h"
#include "archive/Operations.h"
#include "archive/SafeName.h"
#include "codec/Stream.h"
#include "common/FileHelpers.h"

static const char kSeparatorText[2] = {kPathSeparator, 0};

struct ExpandRun {
    FILE* archive;
    ExpandOptions* options;
    OperationUi* ui;
    char dest[kPathRoom];        // without a trailing separator
    int expanded;
    // Folders in which a file was replaced: each is flushed once, at the end.
    char (*replacedIn)[kPathRoom];
    int replacedCount;
    int replacedRoom;
};

static void Skipped(OperationUi* ui, const char* name, const char* reason) {
    if (ui != 0 && ui->skipped != 0) ui->skipped(ui->context, name, reason);
}

// The target of an entry: the destination, a separator and the whole stored
// name (keep paths) or its last part, with the platform's separators.
// Returns 0 when it would be 260 characters or longer.
static int MakeTarget(const ExpandRun* run, const ArchiveEntry* entry, char* target) {
    const char* part = run->options->keepPaths ? entry->name : LastNamePart(entry->name);
    if (!JoinText(target, kPathRoom, run->dest, kSeparatorText, part)) return 0;
    for (char* p = target + strlen(run->dest) + 1; *p != 0; ++p) {
        if (*p == '\\' || *p == '/') *p = kPathSeparator;
    }
    return 1;
}

static int IsChosen(const ExpandOptions* options, const ArchiveEntry* entry) {
    if (!options->usePattern) return 1;
    if (options->singleEntry[0] == 0) {
        return MatchWildcard(options->pattern, LastNamePart(entry->name));
    }
    return CompareNoCase(entry->name, options->singleEntry) == 0;
}

// 1 when a folder below the destination on the way to target, or target
// itself, is a link or reparse point: writing there could land anywhere.
static int PathMeetsLink(const char* dest, const char* target) {
    char path[kPathRoom];
    if (!JoinText(path, sizeof path, target, "", "")) return 1;
    for (size_t i = strlen(dest) + 1; path[i] != 0; ++i) {
        if (path[i] != kPathSeparator) continue;
        path[i] = 0;
        int link = IsLinkOrReparsePoint(path);
        path[i] = kPathSeparator;
        if (link) return 1;
    }
    return IsLinkOrReparsePoint(path);
}

// Asks before an existing target is replaced. Returns 1 to write it, with
// *replaces set when a file is there.
static int MayOverwrite(ExpandRun* run, const char* target, int* replaces) {
    FoundFile existing;
    *replaces = GetFileInfo(target, &existing);
    if (!*replaces || run->options->overwriteAll) return 1;
    OperationUi* ui = run->ui;
    int answer = kAnswerNo;
    if (ui != 0) {
        ui->promptState = 0;
        if (ui->askOverwrite != 0) answer = ui->askOverwrite(ui->context, target);
        ui->promptState = answer;
    }
    if (answer == kAnswerYesToAll) run->options->overwriteAll = 1;
    return answer == kAnswerYes || answer == kAnswerYesToAll;
}

// Remembers that a file in `folder` was replaced, so that the folder is
// flushed once when the run ends. When no room can be had, it is flushed now.
static void NoteReplacedIn(ExpandRun* run, const char* folder) {
    for (int i = run->replacedCount - 1; i >= 0; --i) {
        if (strcmp(run->replacedIn[i], folder) == 0) return;
    }
    if (run->replacedCount == run->replacedRoom) {
        int room = run->replacedRoom ? run->replacedRoom * 2 : 16;
        char(*grown)[kPathRoom] =
            (char(*)[kPathRoom])realloc(run->replacedIn, (size_t)room * kPathRoom);
        if (grown == 0) {
            (void)FlushFolder(folder);
            return;
        }
        run->replacedIn = grown;
        run->replacedRoom = room;
    }
    memcpy(run->replacedIn[run->replacedCount++], folder, strlen(folder) + 1);
}

static void FlushReplacedFolders(ExpandRun* run) {
    for (int i = 0; i < run->replacedCount; ++i) (void)FlushFolder(run->replacedIn[i]);
    free(run->replacedIn);
    run->replacedIn = 0;
    run->replacedCount = run->replacedRoom = 0;
}

// Decodes the entry's data straight from the archive into a new working file
// in the target's folder and only then puts it in the target's place, so that
// a file being replaced is never lost to data that turns out damaged, nor
// seen half written. A file that replaces another is flushed before the swap,
// so a crash leaves the old file or the new one; a new file is merely moved
// into place, as there is nothing to lose. Returns 0 when the target holds
// the entry, 1 when the data was damaged or cut short, -1 when it could not
// be written; on failure the target is as it was.
static int DecodeIntoPlace(ExpandRun* run, const ArchiveEntry* entry, const char* folder,
                           const char* target, int replaces) {
    char workFolder[kPathRoom];
    char workPath[kPathRoom];
    int workCounter = 0;
    if (!JoinText(workFolder, sizeof workFolder, folder, kSeparatorText, "")) return -1;
    FILE* work = CreateNumberedFile(workFolder, "xpnd", &workCounter, workPath, sizeof workPath);
    if (work == 0) return -1;
    int result = SeekFile(run->archive, entry->dataOffset)
                     ? DecodeStream(run->archive, entry->dataLength, work, 0)
                     : 1;
    if (!CloseChecked(work) && result == 0) result = -1;
    if (result == 0) {
        if (!replaces) {
            // Fails, rather than replacing unasked, when a file has appeared.
            if (!MoveToNewName(workPath, target)) result = -1;
        } else if (ReplaceFileFlushed(workPath, target)) {
            NoteReplacedIn(run, folder);
        } else {
            result = -1;
        }
    }
    if (result != 0) (void)DeletePath(workPath);
    return result;
}

// Writes one chosen entry to target. Returns 1 when the file was expanded.
static int WriteTarget(ExpandRun* run, const ArchiveEntry* entry, const char* target) {
    OperationUi* ui = run->ui;
    char folder[kPathRoom];
    if (!JoinText(folder, sizeof folder, target, "", "")) return 0;
    *(char*)LastNamePart(folder) = 0;
    FoundFile existing;
    if (GetFileInfo(target, &existing) && (existing.attributes & kAttrDirectory) != 0) {
        Skipped(ui, entry->name, "a folder of that name is in the way");
        return 0;
    }
    char made[kPathRoom];
    memcpy(made, folder, sizeof made);
    if (!CreateDirectoryPath(made)) {
        Skipped(ui, entry->name, "cannot be written");
        return 0;
    }
    // The folder without its trailing separator.
    size_t length = strlen(folder);
    if (length > 1) folder[length - 1] = 0;
    int replaces = 0;
    if (!MayOverwrite(run, target, &replaces)) return 0;
    int result = DecodeIntoPlace(run, entry, folder, target, replaces);
    if (result != 0) {
        // Data that was cut short or could not be written out is not handed
        // out as if it were the file; what stood there stays.
        Skipped(ui, entry->name, result == 1 ? "data damaged or cut short" : "cannot be written");
        return 0;
    }
    (void)SetWriteTime(target, entry->time);
    (void)SetAttributes(target, entry->attributes);
    return 1;
}

// Handles one chosen entry: refuses an unsafe one, writes the others.
static void ExpandChosen(ExpandRun* run, const ArchiveEntry* entry) {
    char target[kPathRoom];
    const char* reason = UnsafeNameReason(entry->name);
    if (reason == 0 && !MakeTarget(run, entry, target)) reason = "target path too long";
    if (reason == 0 && PathMeetsLink(run->dest, target)) reason = "target path meets a link";
    if (reason != 0) {
        Skipped(run->ui, entry->name, reason);
    } else if (WriteTarget(run, entry, target)) {
        ShowStatus(run->ui, "Expanded: ", LastNamePart(entry->name));
        ++run->expanded;
    }
    if (run->ui != 0 && run->ui->entryDone != 0) run->ui->entryDone(run->ui->context);
}

int ExpandArchive(const char* archivePath, const char* destFolder, ExpandOptions* options,
                  int range, OperationUi* ui) {
    // No destination would put every file at the root of the volume.
    if (destFolder == 0 || destFolder[0] == 0) return 0;
    // Reading is all an expand needs: a read-only archive expands too.
    FILE* archive = OpenArchive(archivePath, "rb");
    if (archive == 0) return 0;

    ExpandRun run;
    memset(&run, 0, sizeof run);
    run.archive = archive;
    run.options = options;
    run.ui = ui;
    if (!JoinText(run.dest, sizeof run.dest, destFolder, "", "")) run.dest[0] = 0;
    size_t length = strlen(run.dest);
    if (length > 0 && (run.dest[length - 1] == kPathSeparator || run.dest[length - 1] == '/')) {
        run.dest[length - 1] = 0;
    }
    char made[kPathRoom];
    if (JoinText(made, sizeof made, run.dest, "", "")) (void)CreateDirectoryPath(made);

    if (ui != 0 && ui->begin != 0) ui->begin(ui->context, range);
    int64_t size = FileLength(archive);
    ArchiveWalk walk;
    ArchiveWalkBegin(&walk, archive, 0,
                     size < 0 ? 0 : size > 0xFFFFFFFFll ? 0xFFFFFFFFu : (uint32_t)size);
    ArchiveEntry entry;
    int stoppedByChoice = 0;
    while (ArchiveWalkNext(&walk, &entry)) {
        if (entry.dataLength != 0 && IsChosen(options, &entry)) {
            ExpandChosen(&run, &entry);
            if (options->singleEntry[0] != 0) {
                stoppedByChoice = 1;
                break;
            }
        }
        if (ui != 0 && ui->step != 0) ui->step(ui->context);
    }
    fclose(archive);
    FlushReplacedFolders(&run);

    if (ui != 0) {
        if (ui->end != 0) ui->end(ui->context);
        if (ui->status != 0) ui->status(ui->context, "Quasp");
        ui->promptState = kPromptNone;
    }
    // A sound archive's walk ends exactly where its total sits (an empty file
    // is an empty archive). Anything else is damage that hid the entries
    // behind it: what was expanded stays, and the user hears of the rest.
    if (!stoppedByChoice && size != 0 && (int64_t)walk.next + 4 != size && ui != 0 &&
        ui->failed != 0) {
        ui->failed(ui->context, archivePath,
                   "the archive is damaged or cut short; the entries after the damage were not "
                   "expanded");
    }
    return run.expanded;
}
