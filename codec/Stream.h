// The "KLZC" compressed file stream: the magic, then each 16384-byte piece of
// the file as a little-endian 2-byte length and a compressed block.
#pragma once
#include <stddef.h>
#include <stdint.h>
#include <stdio.h>

enum { kStreamCompress = 0, kStreamDecompress = 1 };

struct StreamReport {
    uint32_t sourceBytes;   // bytes read from the source (file size when compressing)
    uint32_t codedBytes;    // sum of the block lengths, without magic and length fields
    uint32_t outputBytes;   // bytes written to the destination
};

// Compresses `in` from its position to the end into `out` as a whole stream,
// magic included. The first piece shorter than 16384 bytes ends the input,
// so a file that grows while it is read is stored as far as it was read.
// Returns 0 when everything was read and written, -1 when a write failed, -2
// when a read failed (or a stop was requested: ReadBytes). `report` may be
// null.
int EncodeStream(FILE* in, FILE* out, StreamReport* report);

// The room EncodeStreamBytes needs for `size` bytes (a little more than the
// stream's longest possible length).
size_t StreamRoom(size_t size);

// The stream of `size` bytes held in memory (below 4 GB) into out, which has
// StreamRoom(size) bytes: the bytes EncodeStream writes for a file that holds
// them. Returns the stream's length; `report` (may be null) as EncodeStream
// fills it.
size_t EncodeStreamBytes(const uint8_t* data, size_t size, uint8_t* out, StreamReport* report);

// Decodes a stream that starts at in's current position and is `limit` bytes
// long (magic included; UINT32_MAX: up to the end of `in`) into `out`.
// The magic is skipped, not compared. Returns 0 when the stream decoded
// cleanly to its end, 1 when it was damaged or cut short (everything before
// the damage is written), -1 when a write failed. `report` may be null.
// Damage: fewer than 4 bytes, a length field cut off, a block length of 0 or
// above 16385, a block cut off, a block that DecompressBlock rejects, or a
// further block after one that decoded to fewer than 16384 bytes. A coded
// block of 1 to 3 bytes decodes to nothing. Decoding stops at the damage.
// `in` is read from its current position; nothing is seeked.
int DecodeStream(FILE* in, uint32_t limit, FILE* out, StreamReport* report);

// The whole-file conversion. Mode 0 compresses source into dest and returns
// the compressed percentage (sum of block lengths * 100 / size, unsigned
// 32-bit, truncated) after printing the "Added: ..." line, or -1 when a file
// cannot be opened, a write fails or the source is empty. Mode 1 decodes and
// always returns -1; callers judge the result by the destination.
int StreamFile(int mode, const char* source, const char* dest);

// Mode 0 of StreamFile: compresses source into dest (created or truncated),
// prints the "Added: ..." line and returns the percentage, or -1 when a file
// cannot be opened, a seek or write fails, or the source is empty (dest then
// holds the magic alone).
int EncodeStreamFile(const char* source, const char* dest);

// Decodes the stream in source into dest (created or truncated). Returns 0
// when it decoded cleanly, 1 when the stream was damaged or cut short, -1
// when a file could not be opened or a write failed.
int DecodeStreamFile(const char* source, const char* dest);

// The same conversions on worker threads: blocks are independent, so they
// are coded or decoded on `threads` threads (0: one per core, at most 64;
// 1: the calls above, on the calling thread) with at most 16 blocks per
// thread in flight (about 0.5 MB), whatever the file size. The bytes
// written, the result and the report are those of EncodeStream and
// DecodeStream, also when a read or a write fails, a stop is requested or
// the stream is damaged; only how far `in` has been read then may differ
// (blocks after the failure may have been read ahead). The calling thread
// does all reading and writing, in order. Linked from the library
// codec_threads.
int EncodeStreamThreaded(FILE* in, FILE* out, StreamReport* report, int threads);
int DecodeStreamThreaded(FILE* in, uint32_t limit, FILE* out, StreamReport* report, int threads);

// The default thread count: the number of cores (at least 1).
int StreamThreadsDefault(void);

// Test hook: the count-th later write of the threaded calls above (1 = the
// next one) fails and writes nothing; 0 turns the hook off. The magic, each
// block length and each block are one write each.
void FailNthStreamWrite(int count);
