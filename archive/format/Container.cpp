// The ".qsp" container: big-endian numbers, the entry walk and the pieces of
// the append writer. The walk trusts nothing it reads: it ends, as at a short
// read, where a field would make it read past its buffer or the file.
#include "archive/format/Container.h"

#include <string.h>

#include "common/FileHelpers.h"

static const uint8_t kArchiveMagic[4] = {'K', 'Q', 'S', 'P'};

enum { kEntryHeaderFixed = 16, kEntryOverhead = 20 };

uint32_t LoadBE32(const uint8_t* p) {
    return ((uint32_t)p[0] << 24) | ((uint32_t)p[1] << 16) | ((uint32_t)p[2] << 8) | p[3];
}

void StoreBE32(uint8_t* p, uint32_t value) {
    p[0] = (uint8_t)(value >> 24);
    p[1] = (uint8_t)(value >> 16);
    p[2] = (uint8_t)(value >> 8);
    p[3] = (uint8_t)value;
}

void ArchiveWalkBegin(ArchiveWalk* walk, FILE* file, uint32_t base, uint32_t end) {
    walk->file = file;
    walk->next = base + 4;  // the magic is skipped, not compared
    walk->end = end;
}

int ArchiveWalkNext(ArchiveWalk* walk, ArchiveEntry* entry) {
    // The caller may have read the previous entry's data or not: the walk
    // always goes on from the offset it computed itself.
    uint64_t at = walk->next;
    if (at + kEntryHeaderFixed > walk->end || !SeekFile(walk->file, at)) return 0;

    uint8_t fixed[kEntryHeaderFixed];
    if (fread(fixed, 1, sizeof fixed, walk->file) != sizeof fixed) return 0;
    uint32_t nameLength = LoadBE32(fixed + 12);
    if (nameLength >= kNameRoom) return 0;
    if (fread(entry->name, 1, nameLength, walk->file) != nameLength) return 0;
    entry->name[nameLength] = 0;

    uint8_t lengthBytes[4];
    if (fread(lengthBytes, 1, 4, walk->file) != 4) return 0;
    uint32_t dataLength = LoadBE32(lengthBytes);
    uint64_t dataOffset = at + kEntryOverhead + nameLength;
    if (dataOffset + dataLength > walk->end) return 0;

    entry->attributes = LoadBE32(fixed);
    entry->time = ((uint64_t)LoadBE32(fixed + 4) << 32) | LoadBE32(fixed + 8);
    entry->nameLength = nameLength;
    entry->dataLength = dataLength;
    entry->entryOffset = (uint32_t)at;
    entry->dataOffset = (uint32_t)dataOffset;
    walk->next = (uint32_t)(dataOffset + dataLength);
    return 1;
}

int IsArchiveFile(const char* path) {
    // Only a file on disk can be an archive; a folder or device never is.
    FILE* file = OpenShared(path, "rb");
    if (file == 0) return 0;
    uint8_t magic[4];
    size_t got = fread(magic, 1, sizeof magic, file);
    int unreadable = ferror(file);
    fclose(file);
    if (unreadable) return 0;
    if (got == 0) return 1;
    return got == sizeof magic && memcmp(magic, kArchiveMagic, sizeof magic) == 0;
}

int ReadArchiveTotal(FILE* file, uint32_t* total) {
    int64_t length = FileLength(file);
    uint8_t bytes[4];
    if (length < 4 || !SeekFile(file, (uint64_t)length - 4)) return 0;
    if (fread(bytes, 1, 4, file) != 4) return 0;
    *total = LoadBE32(bytes);
    return 1;
}

int ArchiveAppendBegin(FILE* file, uint32_t* total) {
    int64_t length = FileLength(file);
    if (length < 0) return 0;
    if (length < 4) {
        // An empty file is an empty archive: start it properly.
        if (!SeekFile(file, 0)) return 0;
        if (WriteBytes(file, kArchiveMagic, sizeof kArchiveMagic) != sizeof kArchiveMagic) {
            return 0;
        }
        *total = 0;
        return 1;
    }
    if (!ReadArchiveTotal(file, total)) return 0;
    // Switching from reading to writing needs a positioning call in between.
    return SeekFile(file, (uint64_t)length - 4);
}

int WriteEntryHeader(FILE* file, uint32_t attributes, uint64_t time, const char* name,
                     uint32_t dataLength) {
    size_t nameLength = strlen(name);
    if (nameLength >= kNameRoom) return 0;
    uint8_t header[kEntryOverhead + kNameRoom];
    StoreBE32(header, attributes);
    StoreBE32(header + 4, (uint32_t)(time >> 32));
    StoreBE32(header + 8, (uint32_t)time);
    StoreBE32(header + 12, (uint32_t)nameLength);
    memcpy(header + kEntryHeaderFixed, name, nameLength);
    StoreBE32(header + kEntryHeaderFixed + nameLength, dataLength);
    size_t size = kEntryOverhead + nameLength;
    return WriteBytes(file, header, size) == size ? 1 : 0;
}

int WriteArchiveTotal(FILE* file, uint32_t total) {
    uint8_t bytes[4];
    StoreBE32(bytes, total);
    return WriteBytes(file, bytes, sizeof bytes) == sizeof bytes ? 1 : 0;
}
