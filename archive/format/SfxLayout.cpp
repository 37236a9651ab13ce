// Reading and writing the self-extractor layout. Portable C on stdio only:
// the stub, the builder and the command-line tool share it, so it must stay
// small (no formatted printing) and must never trust what it reads.
#include "archive/format/SfxLayout.h"

#include <string.h>

static const uint8_t kArchiveMagic[4] = {'K', 'Q', 'S', 'P'};

static uint32_t Get32(const uint8_t* p) {
    return ((uint32_t)p[0] << 24) | ((uint32_t)p[1] << 16) | ((uint32_t)p[2] << 8) | p[3];
}

static void Put32(uint8_t* p, uint32_t v) {
    p[0] = (uint8_t)(v >> 24);
    p[1] = (uint8_t)(v >> 16);
    p[2] = (uint8_t)(v >> 8);
    p[3] = (uint8_t)v;
}

static uint32_t GetLE32(const uint8_t* p) {
    return p[0] | ((uint32_t)p[1] << 8) | ((uint32_t)p[2] << 16) | ((uint32_t)p[3] << 24);
}

// Reads exactly n bytes at offset; 1 on success.
static int ReadAt(FILE* file, uint32_t offset, void* dst, uint32_t n) {
    if (offset > 0x7FFFFFFFu || fseek(file, (long)offset, SEEK_SET) != 0) return 0;
    return fread(dst, 1, n, file) == n;
}

int FormatTrailer(uint8_t* out, uint32_t room, const char* folder, int overwrite,
                  int setup, uint32_t archiveOffset) {
    uint32_t length = (uint32_t)strlen(folder);
    if (length > kFolderTextMax || room < length + kTrailerFixedSize) return -1;
    memcpy(out, folder, length);
    Put32(out + length, length);
    out[length + 4] = overwrite ? 1 : 0;
    out[length + 5] = setup ? 1 : 0;
    Put32(out + length + 6, archiveOffset);
    return (int)(length + kTrailerFixedSize);
}

uint32_t FindDataEnd(FILE* file, uint32_t size) {
    uint8_t head[4];
    if (!ReadAt(file, 0x3C, head, 4)) return size;
    uint32_t pe = GetLE32(head);
    // PE signature, then the COFF header (20 bytes), then the optional header
    // whose magic says where the data directories stand.
    uint8_t sig[4 + 20 + 2];
    if (pe > size || !ReadAt(file, pe, sig, sizeof sig)) return size;
    if (memcmp(sig, "PE\0\0", 4) != 0) return size;
    uint32_t magic = sig[24] | ((uint32_t)sig[25] << 8);
    uint32_t directories;
    if (magic == 0x10B) {
        directories = pe + 24 + 96;
    } else if (magic == 0x20B) {
        directories = pe + 24 + 112;
    } else {
        return size;
    }
    uint8_t security[8];   // directory 4: file offset and size of the certificates
    if (!ReadAt(file, directories + 4 * 8, security, 8)) return size;
    uint32_t offset = GetLE32(security);
    uint32_t length = GetLE32(security + 4);
    if (offset == 0 || length == 0 || offset > size || length > size - offset) return size;
    return offset;
}

// Checks a trailer that ends at `end`; 1 with *t filled when it is sound.
static int ParseTrailerAt(FILE* file, uint32_t end, SfxTrailer* t) {
    uint8_t fixed[kTrailerFixedSize];
    if (end < kTrailerFixedSize || !ReadAt(file, end - kTrailerFixedSize, fixed, sizeof fixed))
        return 0;
    uint32_t length = Get32(fixed);
    uint32_t offset = Get32(fixed + 6);
    if (length > kFolderTextMax || length > end - kTrailerFixedSize) return 0;
    uint32_t trailerOffset = end - kTrailerFixedSize - length;
    // The archive needs its magic and its total before the trailer.
    if (offset > trailerOffset || trailerOffset - offset < 8) return 0;
    uint8_t magic[4];
    if (!ReadAt(file, offset, magic, 4) || memcmp(magic, kArchiveMagic, 4) != 0) return 0;
    if (length > 0 && !ReadAt(file, trailerOffset, t->folder, length)) return 0;
    t->folder[length] = 0;
    t->folderLength = length;
    t->overwrite = fixed[4];
    t->setup = fixed[5];
    t->archiveOffset = offset;
    t->entriesEnd = trailerOffset - 4;
    t->trailerOffset = trailerOffset;
    return 1;
}

int ReadTrailer(FILE* file, uint32_t size, SfxTrailer* trailer) {
    uint32_t end = FindDataEnd(file, size);
    if (ParseTrailerAt(file, end, trailer)) return 1;
    if (end == size) return 0;
    // A signer pads the file with zeros to an 8-byte boundary before the
    // certificates; the trailer ends somewhere within that padding.
    for (uint32_t k = 1; k < 8 && k <= end; k++) {
        uint8_t pad;
        if (!ReadAt(file, end - k, &pad, 1) || pad != 0) return 0;
        if (ParseTrailerAt(file, end - k, trailer)) return 1;
    }
    return 0;
}

// Appends everything readable from `in` to `out`, at most `limit` bytes.
// Returns the number copied, or -1 when a read or write fails.
static int64_t CopyStream(FILE* in, FILE* out, uint32_t limit) {
    uint8_t buffer[kSfxCopyChunk];   // on the stack: a static one would take room in the file
    int64_t copied = 0;
    while ((uint64_t)copied < limit) {
        uint32_t want = limit - (uint32_t)copied;
        if (want > sizeof buffer) want = sizeof buffer;
        size_t got = fread(buffer, 1, want, in);
        if (got > 0 && fwrite(buffer, 1, got, out) != got) return -1;
        copied += (int64_t)got;
        if (got < want) return ferror(in) ? -2 : copied;
    }
    return copied;
}

int WriteSelfExtractor(FILE* out, FILE* stub, FILE* archive, const SfxOptions* options) {
    uint8_t trailer[kFolderTextMax + kTrailerFixedSize];
    int trailerLength = FormatTrailer(trailer, sizeof trailer, options->folder,
                                      options->overwrite, options->setup, kStubImageSize);
    if (trailerLength < 0) return kSfxBadOptions;
    int64_t n = CopyStream(stub, out, kStubImageSize);
    if (n == -1) return kSfxWriteFailed;
    if (n != kStubImageSize) return kSfxStubShort;
    n = CopyStream(archive, out, 0xFFFFFFFFu);
    if (n == -1) return kSfxWriteFailed;
    if (n < 0) return kSfxArchiveRead;
    if (fwrite(trailer, 1, (size_t)trailerLength, out) != (size_t)trailerLength) return kSfxWriteFailed;
    if (fflush(out) != 0 || ferror(out)) return kSfxWriteFailed;
    return kSfxOk;
}

static int EqualsNoCase(const char* a, const char* b) {
    for (;; a++, b++) {
        char x = *a, y = *b;
        if (x >= 'A' && x <= 'Z') x = (char)(x - 'A' + 'a');
        if (y >= 'A' && y <= 'Z') y = (char)(y - 'A' + 'a');
        if (x != y) return 0;
        if (x == 0) return 1;
    }
}

int SfxOutputName(const char* archivePath, char* out, uint32_t room) {
    uint32_t length = (uint32_t)strlen(archivePath);
    const char* dot = strrchr(archivePath, '.');
    uint32_t keep = length;
    if (dot && EqualsNoCase(dot + 1, "qsp")) keep = length - 4;
    if (keep + 5 > room) return 0;
    memcpy(out, archivePath, keep);
    memcpy(out + keep, ".exe", 5);
    return 1;
}
