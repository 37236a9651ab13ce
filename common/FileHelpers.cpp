// The platform-independent helpers: attribute tests, wildcard matching, name
// order and the write hook. Everything that calls the platform lives in the
// _win / _posix twins.
#include "common/FileHelpers.h"

#include <signal.h>
#include <string.h>

static int s_failWriteCountdown = 0;

uint32_t IsDirectoryAttributes(uint32_t attributes) {
    // Folder bit set, and nothing but read-only, hidden, system and archive
    // beside it: a compressed, temporary or linked folder is refused.
    const uint32_t allowed = kAttrDirectory | kAttrReadOnly | kAttrHidden |
                             kAttrSystem | kAttrArchive;
    if ((attributes & kAttrDirectory) == 0 || (attributes & ~allowed) != 0) return 0;
    return attributes;
}

static int LowerAscii(int c) {
    return (c >= 'A' && c <= 'Z') ? c + ('a' - 'A') : c;
}

int CompareNoCase(const char* a, const char* b) {
    for (;; ++a, ++b) {
        int ca = LowerAscii((unsigned char)*a);
        int cb = LowerAscii((unsigned char)*b);
        if (ca != cb || ca == 0) return ca - cb;
    }
}

int CompareListingOrder(const char* a, const char* b) {
    int order = CompareNoCase(a, b);
    return order != 0 ? order : strcmp(a, b);
}

// Plain match: '*' any run (also empty), '?' exactly one character, letters
// without regard to case. Backtracks only to the last star, which is enough
// because a later star can absorb anything an earlier one could.
static int MatchPlain(const char* p, const char* s) {
    const char* starPattern = 0;
    const char* starName = 0;
    while (*s != 0) {
        if (*p == '*') {
            starPattern = ++p;
            starName = s;
        } else if (*p != 0 && (*p == '?' || LowerAscii((unsigned char)*p) ==
                                                LowerAscii((unsigned char)*s))) {
            ++p;
            ++s;
        } else if (starPattern != 0) {
            p = starPattern;
            s = ++starName;
        } else {
            return 0;
        }
    }
    while (*p == '*') ++p;
    return *p == 0;
}

int MatchWildcard(const char* pattern, const char* name) {
    if (MatchPlain(pattern, name)) return 1;
    // A folder search lets a trailing ".*" stand for "any extension or none"
    // (so "*.*" matches every name) and a trailing "." for "no extension".
    size_t n = strlen(pattern);
    char shorter[kPathRoom];
    if (n >= 2 && n < sizeof shorter && pattern[n - 2] == '.' && pattern[n - 1] == '*') {
        memcpy(shorter, pattern, n - 2);
        shorter[n - 2] = 0;
        return MatchPlain(shorter, name);
    }
    if (n >= 1 && n < sizeof shorter && pattern[n - 1] == '.' && strchr(name, '.') == 0) {
        memcpy(shorter, pattern, n - 1);
        shorter[n - 1] = 0;
        return MatchPlain(shorter, name);
    }
    return 0;
}

size_t WriteBytes(FILE* file, const void* data, size_t n) {
    if (s_failWriteCountdown > 0 && --s_failWriteCountdown == 0) return 0;
    return fwrite(data, 1, n, file);
}

void FailNthWrite(int count) {
    s_failWriteCountdown = count > 0 ? count : 0;
}

static int s_failReadCountdown = 0;
static volatile sig_atomic_t s_stopRequested = 0;

long ReadBytes(FILE* file, void* data, size_t n) {
    if (s_stopRequested) return -1;
    if (s_failReadCountdown > 0 && --s_failReadCountdown == 0) return -1;
    size_t got = fread(data, 1, n, file);
    if (got < n && ferror(file)) return -1;
    return (long)got;
}

void FailNthRead(int count) {
    s_failReadCountdown = count > 0 ? count : 0;
}

void SetStopRequest(int on) {
    s_stopRequested = on ? 1 : 0;
}

int StopRequested(void) {
    return s_stopRequested ? 1 : 0;
}
