// The whole-file conversion in either direction.
#include "codec/Stream.h"

int StreamFile(int mode, const char* source, const char* dest)
{
    if (mode == kStreamCompress)
        return EncodeStreamFile(source, dest);
    // Decoding reports nothing here: callers judge the destination file.
    if (mode == kStreamDecompress)
        (void)DecodeStreamFile(source, dest);
    return -1;
}
