// The description-file reader: a small scan over the text, no allocation
// beyond the one buffer that holds the file.
#include "installer/SetupIni.h"

#include <stdio.h>
#include <stdlib.h>

namespace {

// Only the first MiB of a file is read; anything past it is never seen.
const size_t kMaxIniBytes = 1024 * 1024;

int LowerAscii(int c) { return (c >= 'A' && c <= 'Z') ? c + ('a' - 'A') : c; }

// '\n' is not a blank because it splits lines. '\r' is a blank, so lines ending in CR LF lose the
// CR when trimmed.
int IsBlank(char c) { return c == ' ' || c == '\t' || c == '\r' || c == '\v' || c == '\f'; }

// One line of the text without its line end, blanks trimmed at both ends.
struct Span {
    const char* p;
    size_t n;
};

Span Trim(Span s) {
    while (s.n > 0 && IsBlank(s.p[0])) {
        s.p++;
        s.n--;
    }
    while (s.n > 0 && IsBlank(s.p[s.n - 1])) s.n--;
    return s;
}

// The whole span must match the whole name. For example, "Files" does not match "File", and "File"
// does not match "Files".
int SpanEqualsNoCase(Span s, const char* name) {
    size_t i = 0;
    for (; i < s.n; i++) {
        if (name[i] == '\0' || LowerAscii((unsigned char)s.p[i]) != LowerAscii((unsigned char)name[i]))
            return 0;
    }
    return name[i] == '\0';
}

// room must be at least 1; both callers check this first.
void CopyCut(Span s, char* dest, size_t room) {
    size_t n = s.n < room - 1 ? s.n : room - 1;
    for (size_t i = 0; i < n; i++) dest[i] = s.p[i];
    dest[n] = '\0';
}

// Calls visit(context, key, value) for each "key = value" line of `section`
// (both trimmed), in the order of the text, until it returns nonzero; returns
// that value, or 0. Comment lines (';') and lines without '=' are passed
// over; a section header may repeat.
int WalkSection(const char* text, size_t len, const char* section,
                int (*visit)(void* context, Span key, Span value), void* context) {
    int inSection = 0;
    size_t pos = 0;
    // Editors that save UTF-8 may put a byte-order mark before the first
    // section name.
    if (len >= 3 && (unsigned char)text[0] == 0xEF && (unsigned char)text[1] == 0xBB &&
        (unsigned char)text[2] == 0xBF)
        pos = 3;
    while (pos < len) {
        size_t end = pos;
        while (end < len && text[end] != '\n') end++;
        Span line = Trim(Span{text + pos, end - pos});
        // A last line with no '\n' ends at len, so it is still read.
        pos = end + 1;
        if (line.n == 0 || line.p[0] == ';') continue;
        // Any header switches the section. A header of another section ends the wanted one, and a
        // repeat of it opens it again. Without a ']', the rest of the line is taken as the name.
        if (line.p[0] == '[') {
            size_t close = 1;
            while (close < line.n && line.p[close] != ']') close++;
            inSection = SpanEqualsNoCase(Trim(Span{line.p + 1, close - 1}), section);
            continue;
        }
        if (!inSection) continue;
        size_t eq = 0;
        while (eq < line.n && line.p[eq] != '=') eq++;
        if (eq == line.n) continue;
        // The key ends at the first '=', so a value may itself contain '='.
        int result = visit(context, Trim(Span{line.p, eq}),
                           Trim(Span{line.p + eq + 1, line.n - eq - 1}));
        if (result != 0) return result;
    }
    return 0;
}

struct FindString {
    const char* key;
    char* dest;
    size_t room;
};

// Returning 1 stops the walk, so the first matching key in the text wins.
int VisitFindString(void* context, Span key, Span value) {
    FindString* find = (FindString*)context;
    if (!SpanEqualsNoCase(key, find->key)) return 0;
    // One pair of enclosing quotes is dropped.
    if (value.n >= 2 && (value.p[0] == '"' || value.p[0] == '\'') &&
        value.p[value.n - 1] == value.p[0]) {
        value.p++;
        value.n -= 2;
    }
    CopyCut(value, find->dest, find->room);
    return 1;
}

struct HighestIndex {
    const char* prefix;
    size_t prefixLen;
    uint32_t highest;
};

// Returning 0 lets the walk visit every key. The result is the largest index, whatever the order
// of the keys.
int VisitHighestIndex(void* context, Span key, Span) {
    HighestIndex* index = (HighestIndex*)context;
    if (key.n <= index->prefixLen) return 0;
    if (!SpanEqualsNoCase(Span{key.p, index->prefixLen}, index->prefix)) return 0;
    Span digits{key.p + index->prefixLen, key.n - index->prefixLen};
    // The check at 631 ensures at least one digit. Leading zeros and more than ten digits are
    // refused, so "line03" is not counted and "line1" and "line3" give 3.
    if (digits.p[0] == '0' || digits.n > 10) return 0;
    uint64_t value = 0;
    size_t i = 0;
    for (; i < digits.n && digits.p[i] >= '0' && digits.p[i] <= '9'; i++)
        value = value * 10 + (uint64_t)(digits.p[i] - '0');
    // A key with anything but digits after the prefix, or a value above 4294967295, leaves highest
    // as it was.
    if (i == digits.n && value <= 0xFFFFFFFFu && value > index->highest) {
        index->highest = (uint32_t)value;
    }
    return 0;
}

}  // namespace

int IniFindString(const char* text, size_t len, const char* section, const char* key,
                  char* dest, size_t room) {
    // When the key is absent, dest is left empty and 0 is returned; when it is found, 1 is
    // returned.
    if (room == 0) return 0;
    dest[0] = '\0';
    FindString find = {key, dest, room};
    return WalkSection(text, len, section, VisitFindString, &find);
}

uint32_t IniHighestIndex(const char* text, size_t len, const char* section, const char* prefix) {
    size_t prefixLen = 0;
    while (prefix[prefixLen] != '\0') prefixLen++;
    HighestIndex index = {prefix, prefixLen, 0};
    WalkSection(text, len, section, VisitHighestIndex, &index);
    return index.highest;
}

// Reading stops at the first non-digit and saturates at the maximum. "12abc" gives 12, and "" or
// "x5" gives 0.
uint32_t IniParseCount(const char* value) {
    uint64_t n = 0;
    for (const char* p = value; *p >= '0' && *p <= '9'; p++) {
        n = n * 10 + (uint64_t)(*p - '0');
        if (n > 0xFFFFFFFFu) return 0xFFFFFFFFu;
    }
    return (uint32_t)n;
}

// The file is opened and read again on each call. When it cannot be opened or memory runs out, 0
// is returned with dest empty.
int IniReadString(const char* path, const char* section, const char* key, char* dest,
                  size_t room) {
    if (room == 0) return 0;
    dest[0] = '\0';
    int found = 0;
    char* text = nullptr;
    size_t len = 0;
    FILE* f = fopen(path, "rb");
    if (f == nullptr) goto done;
    text = (char*)malloc(kMaxIniBytes);
    if (text == nullptr) goto done;
    len = fread(text, 1, kMaxIniBytes, f);
    found = IniFindString(text, len, section, key, dest, room);
done:
    free(text);
    if (f != nullptr) fclose(f);
    return found;
}

uint32_t IniReadInt(const char* path, const char* section, const char* key) {
    char value[64];
    // An absent key and the value "0" both give 0.
    if (!IniReadString(path, section, key, value, sizeof value)) return 0;
    return IniParseCount(value);
}

void IniIndexedKey(const char* prefix, uint32_t index, char* dest, size_t room) {
    if (room == 0) return;
    char digits[12];
    int n = 0;
    // The digits come out last first, then are copied back in reverse. For example, ("orgfile", 3)
    // gives "orgfile3". Twelve bytes hold the ten digits of any uint32_t.
    do {
        digits[n++] = (char)('0' + index % 10);
        index /= 10;
    } while (index != 0);
    size_t len = 0;
    // When room is short, the prefix is kept before the digits, and the result is cut to room - 1.
    for (const char* p = prefix; *p != '\0' && len + 1 < room; p++) dest[len++] = *p;
    while (n > 0 && len + 1 < room) dest[len++] = digits[--n];
    dest[len] = '\0';
}

uint32_t IniReadHighestIndex(const char* path, const char* section, const char* prefix) {
    uint32_t highest = 0;
    char* text = nullptr;
    FILE* f = fopen(path, "rb");
    // A missing file counts as listing no index.
    if (f == nullptr) return 0;
    text = (char*)malloc(kMaxIniBytes);
    if (text != nullptr) {
        size_t len = fread(text, 1, kMaxIniBytes, f);
        highest = IniHighestIndex(text, len, section, prefix);
    }
    free(text);
    fclose(f);
    return highest;
}
