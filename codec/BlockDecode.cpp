// Block decompressor. It never trusts the block: every item is checked
// against the end of the input, the room of the output and the bytes
// produced so far before anything is read or written.
#include "codec/Block.h"

#include <string.h>

int DecompressBlock(const uint8_t* src, uint32_t n, uint8_t* dst, uint32_t room)
{
    if (n == 0)
        return -1;  // not even the form byte
    if (src[0] == 0x80) {
        if (n - 1 > room)
            return -1;
        memcpy(dst, src + 1, n - 1);
        return (int)(n - 1);
    }
    if (n <= 3)
        return 0;
    uint32_t control = ((uint32_t)src[1] << 8) | src[2];
    uint32_t left = 16;
    uint32_t i = 3;
    uint32_t out = 0;
    while (i < n) {
        if (left == 0) {
            if (n - i < 2)
                return -1;
            control = ((uint32_t)src[i] << 8) | src[i + 1];
            i += 2;
            left = 16;
            if (i == n)
                break;  // a control word that describes nothing
        }
        if (control & 0x8000) {
            if (n - i < 2)
                return -1;
            uint32_t b0 = src[i];
            uint32_t b1 = src[i + 1];
            uint32_t offset = (b0 << 4) | (b1 >> 4);
            if (offset != 0) {
                uint32_t len = (b1 & 0x0F) + 3;
                if (offset > out || len > room - out)
                    return -1;
                for (uint32_t k = 0; k < len; ++k)
                    dst[out + k] = dst[out + k - offset];
                out += len;
                i += 2;
            } else {
                if (n - i < 4)
                    return -1;
                uint32_t count = b1 * 256 + src[i + 2] + 16;
                if (count > room - out)
                    return -1;
                memset(dst + out, src[i + 3], count);
                out += count;
                i += 4;
            }
        } else {
            if (out == room)
                return -1;
            dst[out++] = src[i++];
        }
        control <<= 1;
        --left;
    }
    return (int)out;
}
