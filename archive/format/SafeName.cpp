// The stored-name check of the expand operations.
#include "archive/format/SafeName.h"

enum { kLongestName = 259 };

static char UpperAscii(char c) {
    return (c >= 'a' && c <= 'z') ? (char)(c - ('a' - 'A')) : c;
}

// 1 when text[0..length) equals word (upper case) without regard to case.
static int SameWord(const char* text, int length, const char* word) {
    int i = 0;
    for (; i < length; ++i) {
        if (word[i] == 0 || UpperAscii(text[i]) != word[i]) return 0;
    }
    // Requiring the word's end here keeps a prefix from matching: "CO" against "CON" gives 0.
    return word[i] == 0;
}

// Windows opens a device for these names whatever extension follows, and
// also when spaces stand before the extension ("NUL .txt").
static int IsDeviceName(const char* part, int length) {
    // base ends at the first dot and then drops the spaces before it: "NUL .txt" gives 3, and
    // "con.a.b" gives 3.
    int base = 0;
    while (base < length && part[base] != '.') ++base;
    while (base > 0 && part[base - 1] == ' ') --base;
    static const char* const kWords[] = {"CON", "PRN", "AUX", "NUL", "CONIN$", "CONOUT$"};
    for (unsigned i = 0; i < sizeof kWords / sizeof kWords[0]; ++i) {
        if (SameWord(part, base, kWords[i])) return 1;
    }
    // Only a name of exactly four bytes before the extension counts: "COM1.txt" is a device,
    // "COM10" is not.
    if (base == 4 && (SameWord(part, 3, "COM") || SameWord(part, 3, "LPT"))) {
        unsigned char digit = (unsigned char)part[3];
        // 0-9, and the superscript digits that Windows also takes as devices.
        if ((digit >= '0' && digit <= '9') || digit == 0xB9 || digit == 0xB2 || digit == 0xB3) {
            return 1;
        }
    }
    return 0;
}

static const char* ComponentProblem(const char* part, int length) {
    if (length == 0) return "empty path component";
    if ((length == 1 && part[0] == '.') || (length == 2 && part[0] == '.' && part[1] == '.')) {
        return "relative path component";
    }
    // Tested after "." and "..", which also end in a dot, so those keep their own reason.
    if (part[length - 1] == '.' || part[length - 1] == ' ') {
        return "path component ending in a dot or space";
    }
    if (IsDeviceName(part, length)) return "reserved device name";
    return 0;
}

const char* UnsafeNameReason(const char* name) {
    if (name == 0 || name[0] == 0) return "empty name";
    // Checked before the character scan, so a rooted name is reported as rooted whatever else it
    // holds.
    if (name[0] == '\\' || name[0] == '/') return "rooted name";
    int length = 0;
    for (; name[length] != 0; ++length) {
        unsigned char c = (unsigned char)name[length];
        // Reaching index 259 with characters left means 260 bytes or more; a 259-byte name passes.
        if (length >= kLongestName) return "name too long";
        if (c < 0x20) return "control character in name";
        if (c == ':') return "drive or stream name";
    }
    int start = 0;
    // i runs onto the terminator so that it closes the last component; "a//b" and "a/" each yield
    // an empty one.
    for (int i = 0; i <= length; ++i) {
        if (name[i] != 0 && name[i] != '\\' && name[i] != '/') continue;
        const char* problem = ComponentProblem(name + start, i - start);
        if (problem != 0) return problem;
        start = i + 1;
    }
    return 0;
}

int IsSafeStoredName(const char* name) {
    return UnsafeNameReason(name) == 0 ? 1 : 0;
}
