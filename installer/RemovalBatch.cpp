// Batch-file contents of the clean-up; see RemovalBatch.h.
#include "installer/RemovalBatch.h"

#include <stdlib.h>
#include <string.h>

#include "installer/SetupText.h"

// The marker that fresh files carry. FindRemovalRemainder matches it as a ';' followed by "rename"
// in any case, so each later clean-up finds this line.
const char kRemovalMarker[] = ";rename;";

namespace {

// A path escaped for a batch file can be twice as long as the path.
const size_t kEscapedRoom = 2 * kTextRoom + 16;

// Only 'A' to 'Z' are folded, so matching does not depend on the locale.
int LowerAscii(int c) { return (c >= 'A' && c <= 'Z') ? c + ('a' - 'A') : c; }

}  // namespace

int EscapePercent(const char* text, char* dest, size_t room) {
    if (room == 0) return -1;
    size_t n = 0;
    int fits = 1;
    for (const char* p = text; *p != '\0'; p++) {
        size_t need = *p == '%' ? 2 : 1;
        // One byte is always kept for the terminator, and a '%' is written as both bytes or not at
        // all. For example, "a%b" with room 4 gives "a%%" and returns -1.
        if (n + need >= room) {
            fits = 0;
            break;
        }
        dest[n++] = *p;
        if (*p == '%') dest[n++] = '%';
    }
    dest[n] = '\0';
    return fits ? (int)n : -1;
}

int BuildRemovalLines(const char* folder, char* dest, size_t room) {
    char setupPath[kTextRoom + 16];
    char escapedFolder[kEscapedRoom];
    char escapedSetup[kEscapedRoom];
    if (room == 0) return -1;
    dest[0] = '\0';
    // The path is joined before escaping, so the escape covers the whole path that goes into the
    // delete line.
    if (FormatText(setupPath, sizeof setupPath, "%s\\Setup.exe", folder) < 0) return -1;
    if (EscapePercent(folder, escapedFolder, sizeof escapedFolder) < 0) return -1;
    if (EscapePercent(setupPath, escapedSetup, sizeof escapedSetup) < 0) return -1;
    // No line end comes before or after the two lines; BuildRemovalBatch and UpdateRemovalBatch
    // add the CR LF around them.
    return FormatText(dest, room, "del \"%s\" > nul\r\nrd \"%s\" > nul", escapedSetup,
                      escapedFolder);
}

int BuildRemovalBatch(const char* folder, char* dest, size_t room) {
    char lines[2 * kEscapedRoom + 64];
    if (room == 0) return -1;
    dest[0] = '\0';
    if (BuildRemovalLines(folder, lines, sizeof lines) < 0) return -1;
    return FormatText(dest, room, "@echo off\r\n%s\r\n%s", kRemovalMarker, lines);
}

long FindRemovalRemainder(const char* text, size_t len) {
    static const char kWord[] = "rename";
    size_t pos = 0;
    while (pos < len) {
        // pos has already moved past the ';', so the six bytes compared start at pos.
        if (text[pos++] != ';') continue;
        if (len - pos < 6) return -1;
        size_t i = 0;
        while (i < 6 && LowerAscii((unsigned char)text[pos + i]) == kWord[i]) i++;
        // pos skips all six bytes even when they do not match.
        pos += 6;
        // On a match, one more byte is skipped. For "@echo off\r\n;rename;\r\n…", the ';' is at
        // 11, "rename" is at 12 to 17, and 19 is returned: the CR after the closing ';'.
        if (i == 6) return (long)(pos < len ? pos + 1 : len);
    }
    return -1;
}

char* UpdateRemovalBatch(const char* text, size_t len, const char* folder, size_t* outLen) {
    char lines[2 * kEscapedRoom + 64];
    *outLen = 0;
    long at = FindRemovalRemainder(text, len);
    if (at < 0) {
        // A fresh file needs room for "@echo off", the marker and two line ends on top of the two
        // lines.
        char* fresh = (char*)malloc(sizeof lines + 32);
        if (fresh == nullptr) return nullptr;
        int n = BuildRemovalBatch(folder, fresh, sizeof lines + 32);
        if (n < 0) {
            free(fresh);
            return nullptr;
        }
        *outLen = (size_t)n;
        return fresh;
    }
    // n is 2 here, so the new lines start with CR LF and land on their own line just after the
    // marker. Lines of earlier clean-ups follow them in the remainder.
    int n = FormatText(lines, sizeof lines, "\r\n");
    int m = BuildRemovalLines(folder, lines + n, sizeof lines - (size_t)n);
    if (m < 0) return nullptr;
    size_t head = (size_t)at;
    size_t added = (size_t)(n + m);
    size_t total = len + added;
    char* out = (char*)malloc(total + 1);
    if (out == nullptr) return nullptr;
    // The file is spliced in three parts: the head up to the remainder, the new lines, then the
    // old remainder unchanged.
    memcpy(out, text, head);
    memcpy(out + head, lines, added);
    memcpy(out + head + added, text + head, len - head);
    // The terminator lies one byte past *outLen and is not counted in it.
    out[total] = '\0';
    *outLen = total;
    return out;
}

int BuildStartBatch(const char* tempFolder, char* dest, size_t room) {
    char batchPath[kTextRoom + 16];
    char escapedTemp[kEscapedRoom];
    char escapedBatch[kEscapedRoom];
    if (room == 0) return -1;
    dest[0] = '\0';
    // tempFolder is expected to end with a backslash, so the file name is appended with no
    // separator.
    if (FormatText(batchPath, sizeof batchPath, "%sdelztksu.bat", tempFolder) < 0) return -1;
    if (EscapePercent(tempFolder, escapedTemp, sizeof escapedTemp) < 0) return -1;
    if (EscapePercent(batchPath, escapedBatch, sizeof escapedBatch) < 0) return -1;
    // The call returns before the del line runs, so "delztksu.bat" is deleted only after it has
    // done its work.
    return FormatText(dest, room,
                      "@echo off\r\ncall \"%sdelztksu.bat\"\r\ndel \"%s\" > nul\r\ncls\r\nexit\r\n",
                      escapedTemp, escapedBatch);
}
