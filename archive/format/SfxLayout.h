// The layout of a self-extracting executable: the stub image, the archive
// byte for byte, and a trailer that says where the archive begins. A format
// beside the container: builder, stub and the command-line tool all read and
// write it through this file.
//
//   offset 0              stub image (kStubImageSize bytes as built)
//   archive offset O      "KQSP", entries, 4-byte uncompressed total
//   then                  default-folder text, L bytes, no terminator
//                         L (u32), overwrite flag (1 byte), setup flag (1 byte)
//   end - 4               O (u32)
// All numbers big-endian. A signed executable carries its certificate table
// after the trailer, aligned to 8 bytes; the trailer then ends before it.
#pragma once
#include <stdint.h>
#include <stdio.h>

enum {
    kStubImageSize = 45056,      // the stub as built and padded: where archives begin
    kBuilderImageSize = 53248,   // the builder's own image: where it carries the stub
    kTrailerFixedSize = 10,      // length, two flags, archive offset
    kFolderTextMax = 259,        // longest default-folder text the stub accepts
    kSfxCopyChunk = 32768
};

struct SfxTrailer {
    char folder[kFolderTextMax + 1];   // default-folder text, zero-terminated
    uint32_t folderLength;
    uint8_t overwrite;                 // 0: ask before replacing a file
    uint8_t setup;                     // non-zero: hand off to an extracted setup.exe
    uint32_t archiveOffset;            // where the archive's magic stands
    uint32_t entriesEnd;               // where the archive's 4-byte total begins
    uint32_t trailerOffset;            // where the folder text begins
};

// Writes the trailer for `folder` (at most kFolderTextMax characters), the two
// flags (stored as 0 or 1) and the archive offset into out, which has `room`
// bytes. Returns the trailer's length (strlen(folder) + 10), or -1 when the
// text is too long or the room too small.
int FormatTrailer(uint8_t* out, uint32_t room, const char* folder, int overwrite,
                  int setup, uint32_t archiveOffset);

// Where the self-extractor's own data end in a file of `size` bytes: the
// start of the certificate table when the file is a PE image whose security
// directory lies inside the file, else `size`.
uint32_t FindDataEnd(FILE* file, uint32_t size);

// Reads the trailer of the self-extracting file `file` of `size` bytes and
// checks it before anything trusts it: a folder text of at most 259 bytes,
// an archive offset that leaves room for the magic, the total and the
// trailer, and "KQSP" at that offset. In a signed file the trailer is looked
// for before the certificate table, stepping over up to 7 zero bytes of
// alignment padding. Returns 1 with *trailer filled, 0 when no sound trailer
// is found.
int ReadTrailer(FILE* file, uint32_t size, SfxTrailer* trailer);

// Builder options for WriteSelfExtractor.
struct SfxOptions {
    const char* folder;     // default-folder text; the builder writes "none"
    int overwrite;
    int setup;
};

enum {
    kSfxOk = 0,
    kSfxStubShort = 1,      // fewer than kStubImageSize bytes of stub image
    kSfxArchiveRead = 2,    // the archive could not be read to its end
    kSfxWriteFailed = 3,    // a write to the output failed
    kSfxBadOptions = 4      // folder text too long
};

// Writes a self-extracting executable to `out`: exactly kStubImageSize bytes
// read from `stub` at its current position, every byte of `archive`, then
// the trailer with the archive offset kStubImageSize. Returns kSfxOk or the
// first failure; `out` then holds an incomplete file that the caller discards.
int WriteSelfExtractor(FILE* out, FILE* stub, FILE* archive, const SfxOptions* options);

// The builder's output name for an archive path into out (`room` bytes): the
// text after the last '.' equal to "qsp" (any case) is replaced by "exe",
// anything else gets ".exe" appended. Returns 1, or 0 when it does not fit.
int SfxOutputName(const char* archivePath, char* out, uint32_t room);
