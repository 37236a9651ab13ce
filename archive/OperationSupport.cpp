// The status line and file-to-file copies for the archive operations.
#include "archive/OperationSupport.h"

#include <string.h>

#include "archive/Operations.h"
#include "common/FileHelpers.h"

void ShowStatus(OperationUi* ui, const char* prefix, const char* text) {
    if (ui == 0 || ui->status == 0) return;
    char line[2 * kPathRoom];
    // A text too long for the line is shown cut rather than not at all.
    line[0] = 0;
    AppendText(line, sizeof line, prefix);
    size_t used = strlen(line);
    size_t length = strlen(text);
    // The text is cut to the room the prefix leaves, less one byte for the terminator written
    // below.
    if (used + length >= sizeof line) length = sizeof line - used - 1;
    memcpy(line + used, text, length);
    line[used + length] = 0;
    ui->status(ui->context, line);
}

// Each piece is at most the bytes still wanted, so nothing past `length` is read: 40000 bytes go
// as 32768, then 7232.
int CopyBytes(FILE* in, FILE* out, uint64_t length) {
    static uint8_t buffer[kCopyPiece];
    while (length > 0) {
        size_t piece = length < (uint64_t)kCopyPiece ? (size_t)length : (size_t)kCopyPiece;
        size_t got = fread(buffer, 1, piece, in);
        // A short read's bytes are still written before 0 is returned, so out holds all that could
        // be read.
        if (got > 0 && WriteBytes(out, buffer, got) != got) return -1;
        if (got < piece) return 0;
        length -= got;
    }
    return 1;
}

int CopyToEnd(FILE* in, FILE* out) {
    static uint8_t buffer[kCopyPiece];
    size_t got;
    while ((got = fread(buffer, 1, sizeof buffer, in)) > 0) {
        if (WriteBytes(out, buffer, got) != got) return -1;
    }
    return 1;
}

int StreamThreadsFor(uint64_t bytes, int threads) {
    // 1u << 20 is 1048576: a stream of 1048575 bytes is coded on one thread, one of 1048576 bytes
    // on `threads`.
    return bytes < (1u << 20) ? 1 : threads;
}
