// Compressing half of the "KLZC" stream: whole files cut into 16384-byte
// pieces, each written as its little-endian length and its compressed block.
#include "codec/Stream.h"

#include "codec/Block.h"

int EncodeStream(FILE* in, FILE* out, StreamReport* report)
{
    uint8_t piece[kBlockSize];
    uint8_t block[kBlockRoom];
    StreamReport r = {0, 0, 0};
    int result = -1;

    if (fwrite("KLZC", 1, 4, out) != 4)
        goto done;
    r.outputBytes = 4;
    for (;;) {
        // A short read (end of file or a read error) simply ends the file.
        size_t got = fread(piece, 1, sizeof piece, in);
        if (got == 0)
            break;
        uint16_t len = CompressBlock(piece, (uint16_t)got, block);
        uint8_t head[2] = {(uint8_t)len, (uint8_t)(len >> 8)};
        if (fwrite(head, 1, 2, out) != 2 || fwrite(block, 1, len, out) != len)
            goto done;
        r.sourceBytes += (uint32_t)got;
        r.codedBytes += len;
        r.outputBytes += 2u + len;
    }
    result = 0;
done:
    if (report)
        *report = r;
    return result;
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
