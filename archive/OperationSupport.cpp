// Text building, numbered working files and file-to-file copies for the
// archive operations.
#include "archive/OperationSupport.h"

#include <string.h>

#include "archive/Operations.h"
#include "common/FileHelpers.h"

int AppendText(char* dest, size_t room, const char* text) {
    size_t used = strlen(dest);
    size_t length = strlen(text);
    if (used + length >= room) return 0;
    memcpy(dest + used, text, length + 1);
    return 1;
}

int JoinText(char* dest, size_t room, const char* first, const char* second, const char* third) {
    if (room == 0) return 0;
    dest[0] = 0;
    if (AppendText(dest, room, first) && AppendText(dest, room, second) &&
        AppendText(dest, room, third)) {
        return 1;
    }
    dest[0] = 0;
    return 0;
}

const char* LastNamePart(const char* path) {
    const char* last = path;
    for (const char* p = path; *p != 0; ++p) {
        if (*p == '\\' || *p == '/') last = p + 1;
    }
    return last;
}

void ShowStatus(OperationUi* ui, const char* prefix, const char* text) {
    if (ui == 0 || ui->status == 0) return;
    char line[2 * kPathRoom];
    // A text too long for the line is shown cut rather than not at all.
    line[0] = 0;
    AppendText(line, sizeof line, prefix);
    size_t used = strlen(line);
    size_t length = strlen(text);
    if (used + length >= sizeof line) length = sizeof line - used - 1;
    memcpy(line + used, text, length);
    line[used + length] = 0;
    ui->status(ui->context, line);
}

// Writes value with at least four digits, as "%4.4d" would.
static void FormatCounter(char* dest, int value) {
    char digits[12];
    int count = 0;
    unsigned rest = value < 0 ? 0u : (unsigned)value;
    do {
        digits[count++] = (char)('0' + rest % 10);
        rest /= 10;
    } while (rest != 0);
    while (count < 4) digits[count++] = '0';
    for (int i = 0; i < count; ++i) dest[i] = digits[count - 1 - i];
    dest[count] = 0;
}

FILE* CreateNumberedFile(const char* folder, const char* prefix, int* counter, char* path,
                         size_t room) {
    // Enough tries to pass any pile of stale files, few enough to give up
    // soon on a folder where nothing can be made.
    for (int tries = 0; tries < 1000; ++tries) {
        ++*counter;
        char number[12];
        FormatCounter(number, *counter);
        char name[32];
        if (!JoinText(name, sizeof name, prefix, number, ".tmp") ||
            !JoinText(path, room, folder, name, "")) {
            return 0;
        }
        FILE* file = CreateNewFile(path);
        if (file != 0) return file;
        FoundFile taken;
        if (!GetFileInfo(path, &taken)) break;  // not taken: the folder refuses
    }
    path[0] = 0;
    return 0;
}

int CopyBytes(FILE* in, FILE* out, uint64_t length) {
    static uint8_t buffer[kCopyPiece];
    while (length > 0) {
        size_t piece = length < (uint64_t)kCopyPiece ? (size_t)length : (size_t)kCopyPiece;
        size_t got = fread(buffer, 1, piece, in);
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

int CloseChecked(FILE* file) {
    if (file == 0) return 1;
    int ok = fflush(file) == 0 && ferror(file) == 0;
    if (fclose(file) != 0) ok = 0;
    return ok;
}
