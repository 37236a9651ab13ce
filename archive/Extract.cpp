// Writing one entry out. Stored names are untrusted: a name that could lead
// outside the destination, or a path that meets a link, is never written,
// and data is decoded beside its target so that nothing is lost to damage.
#include "archive/Extract.h"

#include <stdlib.h>
#include <string.h>

#include "archive/format/SafeName.h"
#include "codec/Stream.h"
#include "common/Text.h"

static const char kSeparatorText[2] = {kPathSeparator, 0};

static int DecodeOnOneThread(FILE* in, uint32_t limit, FILE* out, StreamReport* report, int) {
    return DecodeStream(in, limit, out, report);
}

int ExtractBegin(ExtractRun* run, FILE* archive, const char* destFolder, int keepPaths) {
    memset(run, 0, sizeof *run);
    run->archive = archive;
    run->decode = DecodeOnOneThread;
    run->threads = 1;
    run->keepPaths = keepPaths;
    if (destFolder == 0 || destFolder[0] == 0) return 0;
    if (!CopyText(run->dest, sizeof run->dest, destFolder)) return 0;
    size_t length = strlen(run->dest);
    if (length > 0 && (run->dest[length - 1] == kPathSeparator || run->dest[length - 1] == '/')) {
        run->dest[length - 1] = 0;
    }
    char made[kPathRoom];
    memcpy(made, run->dest, sizeof made);
    (void)CreateDirectoryPath(made);   // a folder that can't be made fails each entry
    return 1;
}

// The target of an entry: the destination, a separator and the whole stored
// name (keep paths) or its last part, with the platform's separators.
// Returns 0 when it would be 260 characters or longer.
static int MakeTarget(const ExtractRun* run, const ArchiveEntry* entry, char* target) {
    const char* part = run->keepPaths ? entry->name : LastNamePart(entry->name);
    if (!JoinText(target, kPathRoom, run->dest, kSeparatorText, part)) return 0;
    for (char* p = target + strlen(run->dest) + 1; *p != 0; ++p) {
        if (*p == '\\' || *p == '/') *p = kPathSeparator;
    }
    return 1;
}

// 1 when a folder below the destination on the way to target is a link or
// reparse point: writing there could land anywhere. A link at the target
// itself is no danger: the swap replaces the link, not what it names.
static int PathMeetsLink(const char* dest, const char* target) {
    char path[kPathRoom];
    if (!CopyText(path, sizeof path, target)) return 1;
    for (size_t i = strlen(dest) + 1; path[i] != 0; ++i) {
        if (path[i] != kPathSeparator) continue;
        path[i] = 0;
        int link = IsLinkOrReparsePoint(path);
        path[i] = kPathSeparator;
        if (link) return 1;
    }
    return 0;
}

// Remembers that a file in `folder` was replaced, so that the folder is
// flushed once when the run ends. When no room can be had, it is flushed now.
static void NoteReplacedIn(ExtractRun* run, const char* folder) {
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

void ExtractEnd(ExtractRun* run) {
    for (int i = 0; i < run->replacedCount; ++i) (void)FlushFolder(run->replacedIn[i]);
    free(run->replacedIn);
    run->replacedIn = 0;
    run->replacedCount = run->replacedRoom = 0;
}

// Decodes the entry's data from the archive into a new working file in
// `folder` and only then puts it in the target's place, so that a file being
// replaced is never lost to data that turns out damaged, nor seen half
// written. A file that replaces another is flushed before the swap, so a
// crash leaves the old file or the new one; a new file is merely moved into
// place, as there is nothing to lose. Returns 0 when the target holds the
// entry, 1 when the data was damaged or cut short, -1 when it could not be
// written; on failure the target is as it was. The stored time is given to
// the working file through its open handle (the move keeps it), and
// *attributes is what the working file has.
static int DecodeIntoPlace(ExtractRun* run, const ArchiveEntry* entry, const char* folder,
                           const char* target, int replaces, uint32_t* attributes) {
    char workFolder[kPathRoom];
    char workPath[kPathRoom];
    int workCounter = 0;
    if (!JoinText(workFolder, sizeof workFolder, folder, kSeparatorText, "")) return -1;
    FILE* work = CreateNumberedFile(workFolder, "xpnd", &workCounter, workPath, sizeof workPath, 1);
    if (work == 0) return -1;
    int result = SeekFile(run->archive, entry->dataOffset)
                     ? run->decode(run->archive, entry->dataLength, work, 0, run->threads)
                     : 1;
    *attributes = 0;
    if (result == 0) {
        // After the last write, so that nothing moves the time on again.
        (void)SetOpenWriteTime(work, entry->time);
        (void)GetOpenAttributes(work, attributes);
    }
    if (result == 0 && !replaces) {
        // Fails, rather than replacing unasked, when a file has appeared.
        if (!CloseIntoNewName(work, workPath, target)) result = -1;
    } else {
        if (!CloseChecked(work) && result == 0) result = -1;
        if (result == 0) {
            if (ReplaceFileFlushed(workPath, target)) {
                NoteReplacedIn(run, folder);
            } else {
                result = -1;
            }
        }
    }
    if (result != 0) (void)DeletePath(workPath);
    return result;
}

// Makes the target's folder (into folder, without a trailing separator).
// Returns 1, or 0 with run->reason set.
static int PrepareFolder(ExtractRun* run, const char* target, char* folder) {
    memcpy(folder, target, kPathRoom);
    char* cut = (char*)LastNamePart(folder);
    if (cut > folder) cut[-1] = 0;
    char made[kPathRoom];
    memcpy(made, folder, sizeof made);
    if (!CreateDirectoryPath(made)) {
        run->reason = "cannot be written";
        return 0;
    }
    return 1;
}

int ExtractEntry(ExtractRun* run, const ArchiveEntry* entry, char* target) {
    run->reason = UnsafeNameReason(entry->name);
    if (run->reason == 0 && !MakeTarget(run, entry, target)) run->reason = "target path too long";
    if (run->reason == 0 && PathMeetsLink(run->dest, target)) {
        run->reason = "target path meets a link";
    }
    FoundFile existing;
    int replaces = run->reason == 0 && GetFileInfo(target, &existing);
    if (replaces && (existing.attributes & kAttrDirectory) != 0 && !IsLinkOrReparsePoint(target)) {
        run->reason = "a folder of that name is in the way";
    }
    char folder[kPathRoom];
    if (run->reason != 0 || !PrepareFolder(run, target, folder)) return -1;
    if (replaces && (run->askReplace == 0 || !run->askReplace(run->context, target))) return 0;
    uint32_t made = 0;
    int result = DecodeIntoPlace(run, entry, folder, target, replaces, &made);
    if (result != 0) {
        // Data that was cut short or could not be written out is not handed
        // out as if it were the file; what stood there stays.
        run->reason = result == 1 ? "data damaged or cut short" : "cannot be written";
        return -1;
    }
    // Only the bits a file can carry: a folder, device or link bit from a
    // damaged archive is dropped. A new file usually has them already (the
    // archive bit alone), and a move may add that bit but takes none away;
    // a file that replaced another may have taken over the old one's.
    uint32_t wanted = entry->attributes & ~(uint32_t)(kAttrDirectory | 0x40 | 0x400);
    if (replaces || made != wanted || (wanted & kAttrArchive) == 0) {
        (void)SetAttributes(target, wanted);
    }
    return 1;
}
