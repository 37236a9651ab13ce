// Expanding a self-extractor's archive. The archive comes from a file that
// anybody could have written, so every stored name is checked before it
// becomes a path, entries are read only up to the archive's total, and the
// temporary copies are always new files.
#include "stub/Extract.h"

#include <string.h>

#include "archive/Container.h"
#include "codec/Stream.h"
#include "common/FileHelpers.h"
#include "archive/SafeName.h"

namespace {

struct Progress {
    const SfxExtractUi* ui;
    uint32_t count;       // bytes consumed since the last step
};

void Consumed(Progress* p, uint32_t bytes) {
    p->count += bytes;
    while (p->count >= kSfxCopyChunk) {
        p->count -= kSfxCopyChunk;
        if (p->ui && p->ui->step) p->ui->step(p->ui->context);
    }
}

// Appends text to dst (room bytes, *length used). Returns 0 when it does
// not fit, leaving dst terminated.
int Append(char* dst, uint32_t room, uint32_t* length, const char* text) {
    uint32_t n = (uint32_t)strlen(text);
    if (*length + n + 1 > room) return 0;
    memcpy(dst + *length, text, n + 1);
    *length += n;
    return 1;
}

// "<temp>xpnd%4.4d.tmp"
int TempName(const char* tempFolder, int counter, char* out) {
    char digits[16];
    int n = 0;
    char reversed[12];
    unsigned value = (unsigned)counter;
    do {
        reversed[n++] = (char)('0' + value % 10);
        value /= 10;
    } while (value > 0);
    int d = 0;
    for (int pad = n; pad < 4; pad++) digits[d++] = '0';
    while (n > 0) digits[d++] = reversed[--n];
    digits[d] = 0;
    uint32_t length = 0;
    out[0] = 0;
    return Append(out, kSfxPathRoom, &length, tempFolder) &&
           Append(out, kSfxPathRoom, &length, "xpnd") &&
           Append(out, kSfxPathRoom, &length, digits) &&
           Append(out, kSfxPathRoom, &length, ".tmp");
}

// The part of a path after its last separator (either kind).
const char* LastPart(const char* path) {
    const char* part = path;
    for (const char* p = path; *p; p++) {
        if (*p == '\\' || *p == '/') part = p + 1;
    }
    return part;
}

// Target path: dest + separator + stored name with the platform's separator.
int BuildTarget(const char* dest, const char* name, char* target) {
    uint32_t length = 0;
    char separator[2] = {kPathSeparator, 0};
    target[0] = 0;
    if (!Append(target, kSfxPathRoom, &length, dest) ||
        !Append(target, kSfxPathRoom, &length, separator)) {
        return 0;
    }
    uint32_t start = length;
    if (!Append(target, kSfxPathRoom, &length, name)) return 0;
    for (uint32_t i = start; i < length; i++) {
        if (target[i] == '\\') target[i] = kPathSeparator;
    }
    return 1;
}

// Copies `length` bytes of `self` from `offset` into a new temporary file.
// The counter is raised before each try; a name that already exists is
// never opened, the next number is tried instead. Returns 1 with tempPath
// holding the file, or 0 (nothing left behind).
int CopyOut(FILE* self, uint32_t offset, uint32_t length, const char* tempFolder,
            int* counter, char* tempPath, Progress* progress) {
    uint8_t buffer[kSfxCopyChunk];   // on the stack: a static one would take room in the file
    FILE* out = 0;
    for (int tries = 0; tries < 64 && out == 0; tries++) {
        if (!TempName(tempFolder, ++*counter, tempPath)) return 0;
        out = CreateNewFile(tempPath);
        if (out == 0 && !PathExists(tempPath)) return 0;
    }
    if (out == 0) return 0;
    int ok = SeekFile(self, offset);
    uint32_t left = length;
    while (ok && left > 0) {
        uint32_t want = left > kSfxCopyChunk ? (uint32_t)kSfxCopyChunk : left;
        size_t got = fread(buffer, 1, want, self);
        Consumed(progress, (uint32_t)got);
        if (got != want || fwrite(buffer, 1, got, out) != got) ok = 0;
        left -= want;
    }
    if (fclose(out) != 0) ok = 0;
    if (!ok) (void)DeletePath(tempPath);
    return ok;
}

// Decodes the temporary file into the target and restores its time and
// attributes. Returns 1 when the target exists afterwards as a file.
int WriteTarget(const char* tempPath, const char* target, const ArchiveEntry* entry) {
    // A link is removed rather than written through (a dangling one too,
    // which would otherwise create its target wherever it points); a
    // read-only file is made writable so that it can be replaced.
    if (IsLinkOrReparsePoint(target)) (void)DeletePath(target);
    FoundFile info;
    if (GetFileInfo(target, &info)) (void)SetAttributes(target, kAttrArchive);
    (void)DecodeStreamFile(tempPath, target);   // judged by the target below
    if (!GetFileInfo(target, &info) || (info.attributes & kAttrDirectory)) return 0;
    (void)SetWriteTime(target, entry->time);
    // Only the bits a file can carry; a folder or device bit in a damaged
    // archive is dropped.
    (void)SetAttributes(target, entry->attributes & ~(uint32_t)(0x10 | 0x40 | 0x400));
    return 1;
}

}  // namespace

int SfxExtractAll(FILE* self, uint32_t fileSize, const SfxTrailer* trailer,
                  const char* destFolder, const SfxExtractUi* ui, SfxExtractResult* result) {
    memset(result, 0, sizeof *result);
    char dest[kSfxPathRoom];
    char scratch[kSfxPathRoom];
    uint32_t length = 0;
    dest[0] = 0;
    // An empty destination would put every file at the root of the drive.
    if (destFolder[0] == 0 || !Append(dest, sizeof dest, &length, destFolder)) return 0;
    if (length > 0 && (dest[length - 1] == '\\' || dest[length - 1] == kPathSeparator)) {
        dest[--length] = 0;
    }
    memcpy(scratch, dest, length + 1);
    (void)CreateDirectoryPath(scratch);   // a folder that can't be made fails each file
    char tempFolder[kSfxPathRoom];
    if (!GetTempFolder(tempFolder)) tempFolder[0] = 0;

    Progress progress = {ui, 0};
    if (ui && ui->begin) ui->begin(ui->context, (int)(((fileSize - trailer->archiveOffset) >> 15) & 0xFFFF));

    ArchiveWalk walk;
    ArchiveWalkBegin(&walk, self, trailer->archiveOffset, trailer->entriesEnd);
    ArchiveEntry entry;
    int counter = 0;
    while (ArchiveWalkNext(&walk, &entry)) {
        Consumed(&progress, 24 + entry.nameLength);
        char target[kSfxPathRoom];
        char tempPath[kSfxPathRoom];
        if (entry.dataLength == 0) {
            // Nothing to write; the walk goes on at the next entry.
        } else if (!IsSafeStoredName(entry.name) || !BuildTarget(dest, entry.name, target)) {
            result->skipped++;
        } else {
            memcpy(scratch, target, sizeof scratch);
            char* cut = (char*)LastPart(scratch);
            if (cut > scratch) cut[-1] = 0;
            char fileFolder[kSfxPathRoom];
            memcpy(fileFolder, scratch, sizeof fileFolder);
            FoundFile info;
            if (CreateDirectoryPath(scratch) &&
                CopyOut(self, entry.dataOffset, entry.dataLength, tempFolder, &counter, tempPath,
                        &progress)) {
                int write = 1;
                if (!trailer->overwrite && GetFileInfo(target, &info)) {
                    write = ui && ui->askOverwrite ? ui->askOverwrite(ui->context, target) : 0;
                }
                if (write && WriteTarget(tempPath, target, &entry)) {
                    if (ui && ui->status) ui->status(ui->context, LastPart(entry.name));
                    result->filesWritten++;
                    if (CompareNoCase(LastPart(target), "setup.exe") == 0) {
                        memcpy(result->setupPath, target, sizeof result->setupPath);
                        memcpy(result->setupFolder, fileFolder, sizeof result->setupFolder);
                    }
                }
                (void)DeletePath(tempPath);
            }
        }
        if (ui && ui->idle) ui->idle(ui->context);
    }
    if (ui && ui->end) ui->end(ui->context);
    return result->filesWritten;
}
