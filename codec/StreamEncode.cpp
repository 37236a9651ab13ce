// Compressing half of the "KLZC" stream: whole files cut into 16384-byte
// pieces, each written as its little-endian length and its compressed block.
#include "codec/Stream.h"

#include <string.h>

#include "codec/Block.h"
#include "common/FileHelpers.h"

int EncodeStream(FILE* in, FILE* out, StreamReport* report)
{
    uint8_t piece[kBlockSize];
    uint8_t block[kBlockRoom];
    StreamReport r = {0, 0, 0};
    int result = -1;
    long got = 0;

    if (fwrite("KLZC", 1, 4, out) != 4)
        goto done;
    r.outputBytes = 4;
    do {
        // A read error is not the end of the data: the stream would hold
        // only part of the file and look whole.
        got = ReadBytes(in, piece, sizeof piece);
        if (got < 0) {
            result = -2;
            goto done;
        }
        if (got == 0)
            break;
        uint16_t len = CompressBlock(piece, (uint16_t)got, block);
        uint8_t head[2] = {(uint8_t)len, (uint8_t)(len >> 8)};
        if (fwrite(head, 1, 2, out) != 2 || fwrite(block, 1, len, out) != len)
            goto done;
        r.sourceBytes += (uint32_t)got;
        r.codedBytes += len;
        r.outputBytes += 2u + len;
        // A short piece is the end of the file. Reading on would put a
        // short block in the middle of the stream when the file grows.
    } while (got == (long)sizeof piece);
    result = 0;
done:
    if (report)
        *report = r;
    return result;
}

size_t StreamRoom(size_t size)
{
    size_t pieces = (size + kBlockSize - 1) / kBlockSize;
    return 4 + pieces * (2 + kBlockRoom);
}

size_t EncodeStreamBytes(const uint8_t* data, size_t size, uint8_t* out, StreamReport* report)
{
    StreamReport r = {0, 0, 4};
    memcpy(out, "KLZC", 4);
    for (size_t at = 0; at < size; at += kBlockSize) {
        size_t n = size - at < kBlockSize ? size - at : kBlockSize;
        uint8_t* head = out + r.outputBytes;
        uint16_t len = CompressBlock(data + at, (uint16_t)n, head + 2);
        head[0] = (uint8_t)len;
        head[1] = (uint8_t)(len >> 8);
        r.sourceBytes += (uint32_t)n;
        r.codedBytes += len;
        r.outputBytes += 2u + len;
    }
    if (report)
        *report = r;
    return r.outputBytes;
}

int EncodeStreamFile(const char* source, const char* dest)
{
    StreamReport r = {0, 0, 0};
    int result = -1;
    FILE* in = fopen(source, "rb");
    FILE* out = in ? fopen(dest, "wb") : NULL;
    if (!out)
        goto done;
    fflush(stdout);
    if (fseek(in, 0, SEEK_SET) != 0)
        goto done;
    if (EncodeStream(in, out, &r) != 0)
        goto done;
    result = 0;
done:
    if (in)
        fclose(in);
    // Closing flushes the last buffered bytes: a failure there is a failed write.
    if (out && fclose(out) != 0)
        result = -1;
    if (result != 0 || r.sourceBytes == 0)
        return -1;
    uint32_t percent = r.codedBytes * 100u / r.sourceBytes;
    printf("Added: %s %d bytes -> %d bytes %d%%\n", source, (int)r.sourceBytes,
           (int)r.codedBytes, (int)percent);
    return (int)percent;
}
