// Fuzz target: the stub's trailer check over any file. A trailer it accepts
// must lie inside the file, leave room for the archive's magic and total,
// and have "KQSP" at the archive offset; the text it hands out is
// terminated and no longer than 259 bytes.
#include <stdint.h>
#include <stdio.h>
#include <stdlib.h>
#include <string.h>

#include "archive/format/SfxLayout.h"

static void Check(bool condition) {
    if (!condition) abort();
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    if (size == 0 || size > (1u << 20)) return 0;
    FILE* file = fmemopen((void*)data, size, "rb");
    if (file == nullptr) return 0;
    SfxTrailer t;
    memset(&t, 0xA5, sizeof t);
    if (ReadTrailer(file, (uint32_t)size, &t)) {
        Check(t.folderLength <= kFolderTextMax);
        Check(t.folder[t.folderLength] == 0);
        Check((uint64_t)t.trailerOffset + t.folderLength + kTrailerFixedSize <= size);
        Check((uint64_t)t.archiveOffset + 8 <= t.trailerOffset);
        Check(t.entriesEnd + 4 == t.trailerOffset);
        Check(memcmp(data + t.archiveOffset, "KQSP", 4) == 0);
        Check(memcmp(data + t.trailerOffset, t.folder, t.folderLength) == 0);
    }
    fclose(file);
    return 0;
}
