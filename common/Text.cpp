// Bounded text building: each call measures first and writes only what fits.
#include "common/Text.h"

#include <string.h>

// dest = first + second + third when it fits; 0 with dest untouched when not.
static int Join(char* dest, size_t room, const char* first, const char* second, const char* third) {
    size_t a = strlen(first);
    size_t b = strlen(second);
    size_t c = strlen(third);
    if (a >= room || b >= room - a || c >= room - a - b) return 0;
    // memmove: first may be dest itself (appending) or overlap it.
    memmove(dest, first, a);
    memmove(dest + a, second, b);
    memmove(dest + a + b, third, c);
    dest[a + b + c] = 0;
    return 1;
}

int JoinText(char* dest, size_t room, const char* first, const char* second, const char* third) {
    if (Join(dest, room, first, second, third)) return 1;
    if (room > 0) dest[0] = 0;
    return 0;
}

int AppendText(char* dest, size_t room, const char* text) { return Join(dest, room, dest, text, ""); }

int CopyText(char* dest, size_t room, const char* text) { return JoinText(dest, room, text, "", ""); }

const char* LastNamePart(const char* path) {
    const char* last = path;
    for (const char* p = path; *p != 0; ++p) {
        if (*p == '\\' || *p == '/') last = p + 1;
    }
    return last;
}

int LowerAscii(int c) { return c >= 'A' && c <= 'Z' ? c + ('a' - 'A') : c; }

int CompareNoCase(const char* a, const char* b) {
    for (;; ++a, ++b) {
        int ca = LowerAscii((unsigned char)*a);
        int cb = LowerAscii((unsigned char)*b);
        if (ca != cb || ca == 0) return ca - cb;
    }
}
