// Decoding half of the "KLZC" stream. It links only the block decoder and
// plain reads and writes, so that the self-extracting stub stays small.
#include "codec/Stream.h"

#include "codec/Block.h"

namespace {

enum { kLargestBlock = kBlockSize + 1 };  // a stored full piece

// Reads exactly `want` bytes unless the stream's limit or its file ends
// first. Returns the bytes read.
size_t ReadPart(FILE* in, uint8_t* buf, size_t want, uint32_t* left)
{
    if (want > *left)
        want = *left;
    size_t got = fread(buf, 1, want, in);
    *left -= (uint32_t)got;
    return got;
}

}  // namespace

int DecodeStream(FILE* in, uint32_t limit, FILE* out, StreamReport* report)
{
    uint8_t block[kLargestBlock];
    uint8_t piece[kBlockSize];
    StreamReport r = {0, 0, 0};
    uint32_t left = limit;
    int lastWasShort = 0;
    int result = 1;

    // The magic is skipped, not compared: a source that is not a stream is
    // decoded from its fifth byte on all the same.
    if (ReadPart(in, block, 4, &left) != 4)
        goto done;
    r.sourceBytes = 4;
    for (;;) {
        uint8_t head[2];
        size_t got = ReadPart(in, head, 2, &left);
        if (got == 0 && (left == 0 || (limit == UINT32_MAX && !ferror(in)))) {
            result = 0;  // the stream ends between two blocks
            break;
        }
        if (got != 2)
            break;
        r.sourceBytes += 2;
        uint32_t len = head[0] | ((uint32_t)head[1] << 8);
        // Only the last block may stand for fewer than 16384 bytes, and no
        // block is empty or longer than a stored full piece.
        if (lastWasShort || len == 0 || len > kLargestBlock)
            break;
        if (ReadPart(in, block, len, &left) != len)
            break;
        r.sourceBytes += len;
        int produced = DecompressBlock(block, len, piece, kBlockSize);
        if (produced < 0)
            break;
        r.codedBytes += len;
        if (produced > 0 && fwrite(piece, 1, (size_t)produced, out) != (size_t)produced) {
            result = -1;
            break;
        }
        r.outputBytes += (uint32_t)produced;
        lastWasShort = produced != kBlockSize;
    }
done:
    if (report)
        *report = r;
    return result;
}

int DecodeStreamFile(const char* source, const char* dest)
{
    int result = -1;
    FILE* in = fopen(source, "rb");
    FILE* out = in ? fopen(dest, "wb") : NULL;
    if (out)
        result = DecodeStream(in, UINT32_MAX, out, NULL);
    if (in)
        fclose(in);
    if (out && fclose(out) != 0)
        result = -1;
    return result;
}
