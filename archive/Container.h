// The ".qsp" container: "KQSP", entries back to back, and a 4-byte
// big-endian uncompressed total at the very end.
#pragma once
#include <stdint.h>
#include <stdio.h>

enum { kNameRoom = 260 };

uint32_t LoadBE32(const uint8_t* p);
void StoreBE32(uint8_t* p, uint32_t value);

struct ArchiveEntry {
    uint32_t attributes;
    uint64_t time;            // Windows file time, UTC
    char name[kNameRoom];     // stored name, zero-terminated
    uint32_t nameLength;
    uint32_t dataLength;
    uint32_t entryOffset;     // where the entry begins in the file
    uint32_t dataOffset;      // where its data begins
};

struct ArchiveWalk {
    FILE* file;
    uint32_t next;            // offset of the next entry
    uint32_t end;             // entries never reach past this offset
};

// Starts a walk over the entries of `file`, which begins with the magic at
// `base` and whose entries must end by `end` (an archive's file size, or the
// start of its total when the caller knows it). The magic is not compared.
void ArchiveWalkBegin(ArchiveWalk* walk, FILE* file, uint32_t base, uint32_t end);

// Reads the next entry header and leaves the file at the start of its data.
// Returns 1 with *entry filled, 0 at the end: a short read, a name of 260
// bytes or more, or data running past the end.
int ArchiveWalkNext(ArchiveWalk* walk, ArchiveEntry* entry);
