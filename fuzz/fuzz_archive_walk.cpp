// Fuzz target: the ".qsp" entry walk over any bytes. Every entry it hands out
// must lie inside the input, with a terminated name shorter than 260 bytes;
// decoding each entry's stream must stay inside it; and writing the entries
// back with the append writer must give an archive that walks the same.
#include <stdint.h>
#include <stdio.h>
#include <stdlib.h>
#include <string.h>

#include "archive/format/Container.h"
#include "codec/Stream.h"

namespace {

struct Walked {
    ArchiveEntry entry;
};

void Check(bool condition) {
    if (!condition) abort();
}

// Walks `file` (size bytes) and checks every entry. Returns the entries in
// *out (malloc'd) and their count.
size_t WalkAll(FILE* file, uint32_t size, ArchiveEntry** out) {
    size_t count = 0;
    size_t room = 0;
    ArchiveEntry* entries = nullptr;
    ArchiveWalk walk;
    ArchiveWalkBegin(&walk, file, 0, size);
    ArchiveEntry entry;
    uint32_t expectedOffset = 4;
    while (ArchiveWalkNext(&walk, &entry)) {
        Check(entry.nameLength < kNameRoom);
        Check(strlen(entry.name) <= entry.nameLength);  // a name may hold a zero byte
        Check(entry.name[entry.nameLength] == 0);
        Check(entry.entryOffset == expectedOffset);
        Check(entry.dataOffset == entry.entryOffset + 20 + entry.nameLength);
        Check((uint64_t)entry.dataOffset + entry.dataLength <= size);
        Check(ftell(file) == (long)entry.dataOffset);
        expectedOffset = entry.dataOffset + entry.dataLength;
        if (count == room) {
            room = room ? room * 2 : 8;
            entries = (ArchiveEntry*)realloc(entries, room * sizeof(ArchiveEntry));
        }
        entries[count++] = entry;
    }
    *out = entries;
    return count;
}

void DecodeEntries(FILE* file, const ArchiveEntry* entries, size_t count) {
    static FILE* sink = fopen("/dev/null", "wb");
    for (size_t i = 0; i < count; ++i) {
        if (fseek(file, entries[i].dataOffset, SEEK_SET) != 0) continue;
        StreamReport report = {0, 0, 0};
        (void)DecodeStream(file, entries[i].dataLength, sink, &report);
        Check(report.sourceBytes <= entries[i].dataLength);
    }
}

// Writes the walked entries again (headers from the entries, data copied from
// the input) and checks that the copy walks to the same entries.
void Rewrite(const uint8_t* data, const ArchiveEntry* entries, size_t count) {
    char* buffer = nullptr;
    size_t length = 0;
    FILE* copy = open_memstream(&buffer, &length);
    Check(copy != nullptr);
    fwrite("KQSP", 1, 4, copy);
    bool written = true;
    for (size_t i = 0; i < count && written; ++i) {
        const ArchiveEntry& e = entries[i];
        // Names with a zero byte inside cannot be written by name; stop there.
        written = strlen(e.name) == e.nameLength &&
                  WriteEntryHeader(copy, e.attributes, e.time, e.name, e.dataLength) == 1;
        if (written) fwrite(data + e.dataOffset, 1, e.dataLength, copy);
        if (!written) count = i;
    }
    Check(WriteArchiveTotal(copy, 0) == 1);
    fclose(copy);

    FILE* again = fmemopen(buffer, length, "rb");
    Check(again != nullptr);
    ArchiveEntry* walked = nullptr;
    size_t walkedCount = WalkAll(again, (uint32_t)length, &walked);
    Check(walkedCount == count);
    for (size_t i = 0; i < count; ++i) {
        Check(walked[i].attributes == entries[i].attributes);
        Check(walked[i].time == entries[i].time);
        Check(walked[i].dataLength == entries[i].dataLength);
        Check(strcmp(walked[i].name, entries[i].name) == 0);
    }
    fclose(again);
    free(walked);
    free(buffer);
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    if (size == 0 || size > (1u << 20)) return 0;
    FILE* file = fmemopen((void*)data, size, "rb");
    if (file == nullptr) return 0;
    ArchiveEntry* entries = nullptr;
    size_t count = WalkAll(file, (uint32_t)size, &entries);
    DecodeEntries(file, entries, count);
    fclose(file);
    Rewrite(data, entries, count);
    free(entries);
    return 0;
}
