// The add's recovery note: written before the archive is touched, finished
// after its new total is on the disk, and acted on by the next opener when
// neither happened.
#include "archive/AppendNote.h"

#include <string.h>

#include "archive/OperationSupport.h"

// 0-7 "KQSPnote"; 8 state; 9 created; 10 tail length; 11 zero; 12-19 old
// length, big-endian; 20-27 tail bytes; 28-31 "end.". A note cut short or
// without its closing mark was never completed, and the add that wrote it
// had not touched the archive yet.
enum { kNoteSize = 32, kStateAdding = 1, kStateDone = 2, kSmallestArchive = 8 };

static const char kNoteTag[8] = {'K', 'Q', 'S', 'P', 'n', 'o', 't', 'e'};
static const char kNoteEnd[4] = {'e', 'n', 'd', '.'};
const char kAppendNoteSuffix[] = ".add.~!~";

uint64_t ArchiveTailOffset(const ArchiveBefore* before) {
    return before->length >= kSmallestArchive ? before->length - 4 : 0;
}

int SaveArchiveBefore(FILE* archive, ArchiveBefore* before) {
    int64_t length = FileLength(archive);
    if (length < 0) return 0;
    before->created = 0;
    before->length = (uint64_t)length;
    uint64_t offset = ArchiveTailOffset(before);
    before->tailLength = (size_t)(before->length - offset);
    if (!SeekFile(archive, offset)) return 0;
    return fread(before->tail, 1, before->tailLength, archive) == before->tailLength;
}

int RollBackArchive(const char* path, const ArchiveBefore* before) {
    FoundFile info;
    if (!GetFileInfo(path, &info)) return 1;
    if (before->created && DeletePath(path)) return 1;
    // A file the add made, still held open by another program, is left as
    // an empty file: an empty archive.
    uint64_t length = before->created ? 0 : before->length;
    size_t tailLength = before->created ? 0 : before->tailLength;
    FILE* file = OpenShared(path, "r+b");
    if (file == 0) return 0;
    int ok = SetFileLength(file, length) && SeekFile(file, length - tailLength) &&
             fwrite(before->tail, 1, tailLength, file) == tailLength && SyncFile(file);
    if (fclose(file) != 0) ok = 0;
    return ok;
}

static int NotePath(const char* archivePath, char* dest) {
    return JoinText(dest, kPathRoom, archivePath, kAppendNoteSuffix, "");
}

static void EncodeNote(const ArchiveBefore* before, uint8_t* bytes) {
    memset(bytes, 0, kNoteSize);
    memcpy(bytes, kNoteTag, sizeof kNoteTag);
    bytes[8] = kStateAdding;
    bytes[9] = (uint8_t)(before->created ? 1 : 0);
    bytes[10] = (uint8_t)before->tailLength;
    for (int i = 0; i < 8; ++i) bytes[12 + i] = (uint8_t)(before->length >> (56 - 8 * i));
    memcpy(bytes + 20, before->tail, before->tailLength);
    memcpy(bytes + 28, kNoteEnd, sizeof kNoteEnd);
}

// Returns the note's state, or 0 when it is not a completed note.
static int DecodeNote(const uint8_t* bytes, size_t got, ArchiveBefore* before) {
    if (got != kNoteSize || memcmp(bytes, kNoteTag, sizeof kNoteTag) != 0 ||
        memcmp(bytes + 28, kNoteEnd, sizeof kNoteEnd) != 0 || bytes[10] > 8) {
        return 0;
    }
    memset(before, 0, sizeof *before);
    before->created = bytes[9] != 0;
    for (int i = 0; i < 8; ++i) before->length = (before->length << 8) | bytes[12 + i];
    before->tailLength = bytes[10];
    memcpy(before->tail, bytes + 20, before->tailLength);
    if (before->tailLength != before->length - ArchiveTailOffset(before)) return 0;
    return bytes[8] == kStateAdding || bytes[8] == kStateDone ? bytes[8] : 0;
}

int WriteAppendNote(AppendNote* note, const char* archivePath, const ArchiveBefore* before) {
    note->file = 0;
    if (!NotePath(archivePath, note->path)) return 0;
    FILE* file = CreateNewFile(note->path);
    if (file == 0) return 0;
    uint8_t bytes[kNoteSize];
    EncodeNote(before, bytes);
    // An opener that took the note for an unfinished one in the moment
    // before the lock removes it: then this add has no note and must not run.
    FoundFile info;
    int ok = TryLockFile(file) && WriteBytes(file, bytes, sizeof bytes) == sizeof bytes &&
             SyncFile(file) && GetFileInfo(note->path, &info);
    if (!ok) {
        fclose(file);
        (void)DeletePath(note->path);
        return 0;
    }
    note->file = file;
    return 1;
}

void FinishAppendNote(AppendNote* note) {
    // Past the test hook on purpose: the archive is complete, and a note left
    // behind unmarked would only make the next opener undo this add whole.
    static const uint8_t kDone = kStateDone;
    if (SeekFile(note->file, 8)) {
        (void)fwrite(&kDone, 1, 1, note->file);
        (void)SyncFile(note->file);
    }
    DropAppendNote(note);
}

void DropAppendNote(AppendNote* note) {
    if (note->file != 0) fclose(note->file);
    note->file = 0;
    (void)DeletePath(note->path);
}

int RecoverArchive(const char* archivePath) {
    char path[kPathRoom];
    FoundFile info;
    if (!NotePath(archivePath, path) || !GetFileInfo(path, &info)) return kRecoverNothing;
    FILE* file = OpenShared(path, "rb");
    if (file == 0) return kRecoverBlocked;
    if (!TryLockFile(file)) {
        fclose(file);
        return kRecoverBusy;
    }
    uint8_t bytes[kNoteSize + 1];
    size_t got = fread(bytes, 1, sizeof bytes, file);
    ArchiveBefore before;
    int result = kRecoverNothing;
    if (DecodeNote(bytes, got, &before) == kStateAdding) {
        if (!RollBackArchive(archivePath, &before)) {
            fclose(file);
            return kRecoverBlocked;
        }
        result = kRecoverRolledBack;
    }
    fclose(file);
    (void)DeletePath(path);
    return result;
}

FILE* OpenArchive(const char* path, const char* mode) {
    int recovered = RecoverArchive(path);
    if (recovered < 0 && strcmp(mode, "rb") != 0) return 0;
    return OpenShared(path, mode);
}
