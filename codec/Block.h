// One block of at most 16384 bytes, compressed on its own and decoded on its own.
#pragma once
#include <stdint.h>

enum {
    kBlockSize = 16384,              // largest input block
    kBlockRoom = kBlockSize + 6,     // room CompressBlock needs for a full block
    kMatchTableSlots = 4096
};

// Compresses n (0..16384) bytes of src into dst, which must have room for
// n + 6 bytes. Returns the length of the compressed block: at most n for the
// coded form (first byte 0x40), exactly n + 1 for the stored form (0x80).
uint16_t CompressBlock(const uint8_t* src, uint16_t n, uint8_t* dst);

// Looks for a match of at least 3 bytes at position p of src[0..n) with the
// one-deep table (4096 slots, 0xFFFF = empty), and enters p in the table.
// Returns 1 with *length (3..18) and *position (the earlier start) on a match,
// else 0. With fewer than 3 bytes left at p it returns 0 at once and leaves
// the table alone (such an entry could never be used).
int FindMatch(const uint8_t* src, uint16_t p, uint16_t n, uint16_t* table,
              uint16_t* length, uint16_t* position);

// Decodes one whole compressed block src[0..n) into dst, which has room for
// `room` bytes. Returns the number of bytes produced, or -1 when the block is
// damaged: a copy reaching before the start of the output, output beyond the
// room, or an item cut off by the end of the block (n = 0 included). A coded
// block of 1 to 3 bytes decodes to nothing. Nothing outside src[0..n) is read
// and nothing outside dst[0..room) is written, whatever the block holds; bytes
// of dst past the result may be overwritten (wide copies).
int DecompressBlock(const uint8_t* src, uint32_t n, uint8_t* dst, uint32_t room);
