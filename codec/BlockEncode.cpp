// Block compressor: one pass of an LZ77 coder with a one-deep hash table.
#include "codec/Block.h"

#include <string.h>

namespace {

// Bits 4 to 15 of the product of the three-byte key and 40543. Computed
// unsigned: the product passes INT32_MAX.
inline uint32_t HashAt(const uint8_t* q)
{
    uint32_t x = ((uint32_t)q[0] << 8) ^ ((uint32_t)q[1] << 4) ^ (uint32_t)q[2];
    return ((x * 40543u) >> 4) & 0xFFFu;
}

inline void StoreBE16(uint8_t* d, uint32_t v)
{
    d[0] = (uint8_t)(v >> 8);
    d[1] = (uint8_t)v;
}

// Number of bytes from p equal to src[p], at most `limit`.
inline uint32_t RunLength(const uint8_t* src, uint32_t p, uint32_t n, uint32_t limit)
{
    uint32_t end = n - p < limit ? n : p + limit;
    uint32_t q = p + 1;
    while (q < end && src[q] == src[p])
        ++q;
    return q - p;
}

}  // namespace

int FindMatch(const uint8_t* src, uint16_t p, uint16_t n, uint16_t* table,
              uint16_t* length, uint16_t* position)
{
    // Fewer than three bytes left: nothing that this entry could find later
    // is still ahead, so the table is left alone.
    if ((uint32_t)p + 3 > n)
        return 0;
    uint32_t h = HashAt(src + p);
    uint32_t candidate = table[h];
    table[h] = p;
    // An empty slot (0xFFFF) lies above every position, so the unsigned
    // distance wraps and fails the window test as well.
    if ((uint32_t)p - candidate >= 4096u)
        return 0;
    uint32_t len = 0;
    while (len < 18 && (uint32_t)p + len < n && src[p + len] == src[candidate + len])
        ++len;
    if (len < 3)
        return 0;
    *length = (uint16_t)len;
    *position = (uint16_t)candidate;
    return 1;
}

uint16_t CompressBlock(const uint8_t* src, uint16_t n, uint8_t* dst)
{
    uint16_t table[kMatchTableSlots];
    memset(table, 0xFF, sizeof table);

    uint32_t i = 3;        // output position
    uint32_t control = 1;  // where the current control word goes
    uint32_t bits = 0;
    uint32_t j = 0;        // items in the current group
    uint32_t p = 0;
    dst[0] = 0x40;
    while (p < n) {
        if (i > n)
            break;  // grown past the input: the stored form follows
        if (j == 16) {
            StoreBE16(dst + control, bits);
            control = i;
            i += 2;
            j = 0;
            bits = 0;
        }
        uint32_t run = (p + 1 < n && src[p] == src[p + 1]) ? RunLength(src, p, n, 4095) : 0;
        uint16_t len = 0;
        uint16_t from = 0;
        if (run >= 16) {
            dst[i] = 0x00;
            StoreBE16(dst + i + 1, run - 16);
            dst[i + 3] = src[p];
            i += 4;
            bits = (bits << 1) | 1;
            p += run;
        } else if (FindMatch(src, (uint16_t)p, n, table, &len, &from)) {
            StoreBE16(dst + i, ((p - from) << 4) | (uint32_t)(len - 3));
            i += 2;
            bits = (bits << 1) | 1;
            p += len;
        } else {
            dst[i++] = src[p++];
            bits <<= 1;
        }
        ++j;
    }
    StoreBE16(dst + control, (bits << (16 - j)) & 0xFFFF);
    if (i <= n)
        return (uint16_t)i;
    dst[0] = 0x80;
    if (n != 0)  // an empty input may come without a buffer
        memcpy(dst + 1, src, n);
    return (uint16_t)(n + 1);
}
