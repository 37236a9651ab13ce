// Fuzz target: DecompressBlock over any bytes and any room. It must stay in
// its buffers (the sanitizers watch) and accept and produce exactly what the
// plain checked decoder does.
#include <stdint.h>
#include <stdlib.h>
#include <string.h>

#include <memory>

#include "codec/Block.h"
#include "tests/codec_support.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    // The first two bytes choose the room, the rest is the block.
    if (size < 2 || size - 2 > 65536)
        return 0;
    uint32_t room = (uint32_t)(data[0] | data[1] << 8) % (kBlockSize + 1);
    const uint8_t* block = data + 2;
    size_t n = size - 2;

    // Exact-size copies, so that the sanitizer sees any access past them.
    std::unique_ptr<uint8_t[]> src(new uint8_t[n ? n : 1]);
    if (n)
        memcpy(src.get(), block, n);
    std::unique_ptr<uint8_t[]> dst(new uint8_t[room ? room : 1]);
    int got = DecompressBlock(src.get(), (uint32_t)n, dst.get(), room);

    bool ok = false;
    codec_support::Bytes expected = codec_support::RefDecompress(block, n, room, &ok);
    if ((got >= 0) != ok)
        abort();
    if (ok && ((size_t)got != expected.size() || (got && memcmp(dst.get(), expected.data(), got) != 0)))
        abort();
    return 0;
}
