// Fuzz target: DecodeStream over any bytes, whole and with a limit. It must
// stay in its buffers, answer 0 or 1, write exactly what it reports, and
// never read past its limit.
#include <stdint.h>
#include <stdio.h>
#include <stdlib.h>

#include "codec/Stream.h"

namespace {

void Check(bool condition)
{
    if (!condition)
        abort();
}

// Decodes data[0..size) with the given limit; returns the result and the
// bytes written.
int Decode(const uint8_t* data, size_t size, uint32_t limit, size_t* written, long* position)
{
    FILE* in = fmemopen((void*)data, size ? size : 1, "rb");
    char* outText = nullptr;
    size_t outSize = 0;
    FILE* out = open_memstream(&outText, &outSize);
    Check(in && out);
    if (size == 0)
        fseek(in, 1, SEEK_SET);  // fmemopen wants a buffer: start at its end
    StreamReport report;
    int result = DecodeStream(in, limit, out, &report);
    *position = ftell(in) - (size == 0 ? 1 : 0);
    fclose(in);
    fclose(out);
    free(outText);
    Check(result == 0 || result == 1);
    Check(report.outputBytes == outSize);
    if (result == 0)
        Check(report.sourceBytes == (uint32_t)*position);
    *written = outSize;
    return result;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    if (size > 200000)
        return 0;
    size_t whole = 0, cut = 0;
    long position = 0;
    int result = Decode(data, size, UINT32_MAX, &whole, &position);
    Check(whole <= 16384 * (size / 3 + 1));
    if (result == 0)
        Check((size_t)position == size);

    // The same bytes as a stream of a given length inside a larger file.
    uint32_t limit = (uint32_t)(size / 2);
    Decode(data, size, limit, &cut, &position);
    Check((size_t)position <= limit);
    Check(cut <= whole);
    return 0;
}
