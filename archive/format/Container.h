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

// 1 when the file at `path` begins with "KQSP" or is empty (an empty file is
// an empty archive); 0 for 1 to 3 bytes, another magic, no such file, or a
// path that is not a readable file (a folder, a device).
int IsArchiveFile(const char* path);

// Reads the uncompressed total from the last 4 bytes of `file`. Returns 1,
// or 0 when the file is shorter than 4 bytes or cannot be read.
int ReadArchiveTotal(FILE* file, uint32_t* total);

// Prepares `file` (opened for reading and writing) for appending entries:
// a file shorter than 4 bytes is started anew with the magic and a total of
// 0; otherwise the total is read from its last 4 bytes and the file is left 4
// bytes before its end, so that the first new entry overwrites the old
// total. Returns 1 with *total set, or 0 when the file cannot be read or
// written.
int ArchiveAppendBegin(FILE* file, uint32_t* total);

// Writes an entry's header at the current position: attributes, time (high
// half, low half), name length, name, data length. The caller then writes
// exactly dataLength data bytes. Returns 1, or 0 when the name is 260 bytes
// or longer (no reader would accept it) or a write fails.
int WriteEntryHeader(FILE* file, uint32_t attributes, uint64_t time, const char* name,
                     uint32_t dataLength);

// Writes the total as 4 big-endian bytes at the current position; after the
// last entry this makes it the archive's last 4 bytes. Returns 1, or 0.
int WriteArchiveTotal(FILE* file, uint32_t total);
