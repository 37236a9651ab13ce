// The platform-independent helpers: attribute tests, wildcard matching, name
// order and the write hook. Everything that calls the platform lives in the
// _win / _posix twins.
#include "common/FileHelpers.h"

#include <signal.h>
#include <string.h>

#include "common/Text.h"

static int s_failWriteCountdown = 0;

uint32_t IsDirectoryAttributes(uint32_t attributes) {
    // Folder bit set, and nothing but read-only, hidden, system and archive
    // beside it: a compressed, temporary or linked folder is refused.
    const uint32_t allowed = kAttrDirectory | kAttrReadOnly | kAttrHidden |
                             kAttrSystem | kAttrArchive;
    if ((attributes & kAttrDirectory) == 0 || (attributes & ~allowed) != 0) return 0;
    return attributes;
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

long ReadWhole(FILE* file, void* data, size_t room, uint64_t expected) {
    if (s_stopRequested) return -1;
    if (s_failReadCountdown > 0 && --s_failReadCountdown == 0) return -1;
    size_t got = 0;
    while (got < room) {
        size_t want = room - got;
        long n = ReadUnbuffered(file, (char*)data + got, want);
        if (n < 0) return -1;
        if (n == 0) break;
        got += (size_t)n;
        if ((size_t)n < want && got == expected) break;
    }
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
                         size_t room, int movable) {
    // Enough tries to pass any pile of stale files, few enough to give up
    // soon on a folder where nothing can be made.
    for (int tries = 0; tries < 1000; ++tries) {
        ++*counter;
        char number[12];
        FormatCounter(number, *counter);
        char name[32];
        if (!JoinText(name, sizeof name, prefix, number, ".tmp") ||
            !JoinText(path, room, folder, name, "")) {
            break;
        }
        FILE* file = movable ? CreateNewMovableFile(path) : CreateNewFile(path);
        if (file != 0) return file;
        FoundFile taken;
        if (!GetFileInfo(path, &taken)) break;  // not taken: the folder refuses
    }
    if (room > 0) path[0] = 0;
    return 0;
}

int CloseChecked(FILE* file) {
    if (file == 0) return 1;
    int ok = fflush(file) == 0 && ferror(file) == 0;
    if (fclose(file) != 0) ok = 0;
    return ok;
}
