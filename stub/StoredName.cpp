// Stored-name check for the stub.
#include "stub/StoredName.h"

#include <string.h>

static int IsSeparator(char c) { return c == '\\' || c == '/'; }

static int UpperEquals(const char* text, int n, const char* upper) {
    if ((int)strlen(upper) != n) return 0;
    for (int i = 0; i < n; i++) {
        char c = text[i];
        if (c >= 'a' && c <= 'z') c = (char)(c - 'a' + 'A');
        if (c != upper[i]) return 0;
    }
    return 1;
}

// CON, PRN, AUX, NUL, COM1-9, LPT1-9, with or without an extension.
static int IsDeviceName(const char* part, int n) {
    // The stem runs up to the first dot, with trailing spaces trimmed, so "nul .txt" gives stem 3
    // and matches NUL.
    int stem = 0;
    while (stem < n && part[stem] != '.') stem++;
    while (stem > 0 && part[stem - 1] == ' ') stem--;
    static const char* const kDevices[] = {"CON", "PRN", "AUX", "NUL", "CONIN$", "CONOUT$"};
    for (const char* device : kDevices) {
        if (UpperEquals(part, stem, device)) return 1;
    }
    // Only a four-character stem whose last character is 1 to 9 is checked: "com1.txt" matches,
    // "COM0" and "COM10" don't.
    if (stem == 4 && part[3] >= '1' && part[3] <= '9' &&
        (UpperEquals(part, 3, "COM") || UpperEquals(part, 3, "LPT"))) {
        return 1;
    }
    return 0;
}

static int PartIsSafe(const char* part, int n) {
    if (n == 0) return 0;
    int onlyDotsAndSpaces = 1;
    for (int i = 0; i < n; i++) {
        unsigned char c = (unsigned char)part[i];
        // Rejecting ':' also rules out drive prefixes such as "C:".
        if (c < 0x20 || strchr("<>:\"|?*", c)) return 0;
        if (c != '.' && c != ' ') onlyDotsAndSpaces = 0;
    }
    // A part of dots and spaces only, such as ".." or ". .", is refused.
    return !onlyDotsAndSpaces && !IsDeviceName(part, n);
}

int StubNameIsSafe(const char* name) {
    if (name[0] == 0 || IsSeparator(name[0])) return 0;
    const char* part = name;
    for (const char* p = name;; p++) {
        // An empty part, as in "a\\b" or a trailing separator, reaches PartIsSafe with n == 0 and
        // fails.
        if (*p == 0 || IsSeparator(*p)) {
            if (!PartIsSafe(part, (int)(p - part))) return 0;
            if (*p == 0) return 1;
            part = p + 1;
        }
    }
}
