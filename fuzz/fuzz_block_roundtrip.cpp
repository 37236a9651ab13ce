// Fuzz target: any input of up to 16384 bytes compresses, within the room
// n + 6, to the same bytes as the plain coder, and decodes back to itself.
#include <stdint.h>
#include <stdlib.h>
#include <string.h>

#include <memory>

#include "codec/Block.h"
#include "tests/codec_support.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    if (size > kBlockSize)
        size = kBlockSize;
    codec_support::Bytes input(data, data + size);
    std::unique_ptr<uint8_t[]> src(new uint8_t[size ? size : 1]);
    if (size)
        memcpy(src.get(), data, size);
    std::unique_ptr<uint8_t[]> block(new uint8_t[size + 6]);
    uint16_t len = CompressBlock(src.get(), (uint16_t)size, block.get());

    codec_support::Bytes expected = codec_support::RefCompress(input);
    if (len != expected.size() || memcmp(block.get(), expected.data(), len) != 0)
        abort();
    if (len > size + 1 || (block[0] == 0x80) != (len == size + 1))
        abort();

    std::unique_ptr<uint8_t[]> back(new uint8_t[size ? size : 1]);
    int got = DecompressBlock(block.get(), len, back.get(), (uint32_t)size);
    if (got != (int)size || (size && memcmp(back.get(), data, size) != 0))
        abort();
    return 0;
}
