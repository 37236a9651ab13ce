// Text logic of the installer; see SetupText.h for the contracts.
#include "installer/SetupText.h"

#include <stdint.h>
#include <string.h>

namespace {

const char kWord[] = "SETUP_LOCATION";
// Must equal the length of kWord; the transform skips this many characters after the match.
const int kWordLength = 14;

// Only ASCII letters fold, so case-blind matching leaves bytes above 127 as they are.
int LowerAscii(int c) { return (c >= 'A' && c <= 'Z') ? c + ('a' - 'A') : c; }

size_t BoundedLength(const char* s, size_t limit) {
    size_t n = 0;
    while (n < limit && s[n] != '\0') n++;
    return n;
}

// Appends n bytes to a bounded text, counting what did not fit.
struct Out {
    // len keeps counting past room, while bytes are stored only while len + 1 < room, keeping the
    // last byte for the zero; with room 4, putting "abcde" stores "abc" and len becomes 5. Callers
    // terminate at the smaller of len and room - 1.
    char* dest;
    size_t room;
    size_t len;  // full length, also past the room
    void Put(const char* s, size_t n) {
        for (size_t i = 0; i < n; i++, len++) {
            if (len + 1 < room) dest[len] = s[i];
        }
    }
    void PutChar(char c) { Put(&c, 1); }
};

int IsSeparator(char c) { return c == '\\' || c == '/'; }

}  // namespace

int FormatTextV(char* dest, size_t room, const char* format, va_list args) {
    if (room == 0) return -1;
    Out out{dest, room, 0};
    for (const char* f = format; *f != '\0'; f++) {
        // A '%' at the very end of the format is printed as it is.
        if (*f != '%' || f[1] == '\0') {
            out.PutChar(*f);
            continue;
        }
        f++;
        switch (*f) {
        case 's': {
            const char* s = va_arg(args, const char*);
            if (s == nullptr) s = "";
            out.Put(s, strlen(s));
            break;
        }
        case 'c':
            out.PutChar((char)va_arg(args, int));
            break;
        case 'd':
        case 'u': {
            char digits[12];
            int n = 0;
            uint32_t v;
            if (*f == 'd') {
                int s = va_arg(args, int);
                if (s < 0) out.PutChar('-');
                // Negating in unsigned arithmetic also covers the most negative int: -2147483648
                // prints as '-' and 2147483648.
                v = s < 0 ? 0u - (uint32_t)s : (uint32_t)s;
            } else {
                v = va_arg(args, unsigned);
            }
            // Digits come out lowest first and are printed in reverse; the do-while makes 0 print
            // "0". Twelve bytes hold the ten digits of any 32-bit value.
            do {
                digits[n++] = (char)('0' + v % 10);
                v /= 10;
            } while (v != 0);
            while (n > 0) out.PutChar(digits[--n]);
            break;
        }
        default:  // "%%" and anything unknown print the character itself
            out.PutChar(*f);
            break;
        }
    }
    dest[out.len < room ? out.len : room - 1] = '\0';
    return out.len < room ? (int)out.len : -1;
}

int FormatText(char* dest, size_t room, const char* format, ...) {
    va_list args;
    va_start(args, format);
    int n = FormatTextV(dest, room, format, args);
    va_end(args);
    return n;
}

int FindText(const char* text, const char* pattern, int start, int exact) {
    if (text == nullptr || pattern == nullptr) return -1;
    size_t textLen = BoundedLength(text, 65535);
    size_t patternLen = BoundedLength(pattern, 1023);
    if (textLen == 0 || patternLen == 0) return -1;
    if (start < 0 || (size_t)start >= textLen) return -1;
    for (size_t pos = (size_t)start; pos < textLen; pos++) {
        // Stops once fewer characters remain than the pattern has, so a match never runs past the
        // text.
        if (textLen - pos < patternLen) break;
        size_t i = 0;
        for (; i < patternLen; i++) {
            int a = (unsigned char)text[pos + i];
            int b = (unsigned char)pattern[i];
            if (exact ? a != b : LowerAscii(a) != LowerAscii(b)) break;
        }
        if (i == patternLen) return (int)pos;
    }
    return -1;
}

int TransformRegistryLine(const char* line, const char* location, char* dest) {
    const size_t limit = kRegLineRoom - 1;
    // Large enough for a full line with a full folder inserted and every
    // backslash doubled, so that only the final length decides.
    char work[4 * kRegLineRoom];
    char doubled[4 * kRegLineRoom];
    dest[0] = '\0';
    size_t lineLen = BoundedLength(line, limit);
    Out w{work, sizeof work, 0};
    const char* text = work;
    int at = FindText(line, kWord, 0, 0);
    // The word must lie wholly inside the part of the line that counts (259 characters), else the
    // line is copied unchanged.
    if (at >= 0 && (size_t)at + kWordLength <= lineLen) {
        w.Put(line, (size_t)at);
        w.Put(location, BoundedLength(location, limit));
        w.Put(line + at + kWordLength, lineLen - (size_t)at - kWordLength);
        work[w.len < sizeof work ? w.len : sizeof work - 1] = '\0';
        if (strchr(work, '[') == nullptr) {
            // A backslash already doubled (or part of a longer run) stays as
            // it is, so that a line written with doubled backslashes is kept.
            Out d{doubled, sizeof doubled, 0};
            for (size_t i = 0; i < w.len; i++) {
                char c = work[i];
                int prevSlash = i > 0 && work[i - 1] == '\\';
                // At the last character this reads the terminator written just above.
                int nextSlash = work[i + 1] == '\\';
                d.PutChar(c);
                // "a\b" becomes "a\\b"; "a\\b" and "a\\\b" stay as they are.
                if (c == '\\' && !prevSlash && !nextSlash) d.PutChar(c);
            }
            doubled[d.len < sizeof doubled ? d.len : sizeof doubled - 1] = '\0';
            text = doubled;
        }
    } else {
        w.Put(line, lineLen);
        work[w.len] = '\0';
    }
    size_t len = strlen(text);
    char first = text[0];
    char last = len > 0 ? text[len - 1] : '\0';
    // Wrapping is skipped when the text starts or ends with a quote, starts with '[' or ends with
    // ']'. An empty text has '\0' at both ends, so it becomes "" (two quotes).
    int wrap = last != '"' && first != '"' && first != '[' && last != ']';
    size_t total = len + (wrap ? 2 : 0);
    // dest was emptied at the start, so a refused line leaves it empty.
    if (total > limit) return -1;
    Out out{dest, kRegLineRoom, 0};
    if (wrap) out.PutChar('"');
    out.Put(text, len);
    if (wrap) out.PutChar('"');
    dest[out.len] = '\0';
    return (int)out.len;
}

SetupMode ModeFromArgument(const char* argument) {
    if (argument == nullptr) return kModeInstall;
    // A match at position 0 plus an equal length means the whole argument equals the word without
    // regard to case: "-Delete" matches, "-delete " does not.
    if (FindText(argument, "-delete", 0, 0) == 0 && strlen(argument) == 7)
        return kModeInstallCleanUp;
    if (FindText(argument, "-uninstall", 0, 0) == 0 && strlen(argument) == 10)
        return kModeUninstall;
    return kModeInstall;
}

int IsSafeRelativeName(const char* name) {
    if (name == nullptr || name[0] == '\0' || IsSeparator(name[0])) return 0;
    if (strchr(name, ':') != nullptr) return 0;
    const char* part = name;
    // Components split at either separator; empty ones, as in "a\\b", pass, and only "." and ".."
    // are refused, so "..." passes while "a\..\b" gives 0.
    for (const char* p = name;; p++) {
        if (*p == '\0' || IsSeparator(*p)) {
            size_t n = (size_t)(p - part);
            if ((n == 1 && part[0] == '.') || (n == 2 && part[0] == '.' && part[1] == '.'))
                return 0;
            if (*p == '\0') break;
            part = p + 1;
        }
    }
    return 1;
}

int IsSingleName(const char* name) {
    if (name == nullptr || name[0] == '\0') return 0;
    if (strchr(name, '\\') != nullptr || strchr(name, '/') != nullptr) return 0;
    // Any "..", even inside a name such as "a..b", is refused.
    return strstr(name, "..") == nullptr;
}

const char* FileNamePart(const char* path) {
    const char* name = path;
    for (const char* p = path; *p != '\0'; p++) {
        // Points into path itself: "C:\x\y.exe" gives "y.exe", a path ending in a separator gives
        // the empty text at its end.
        if (IsSeparator(*p)) name = p + 1;
    }
    return name;
}

void RemoveTrailingBackslash(char* path) {
    size_t n = strlen(path);
    if (n > 0 && path[n - 1] == '\\') path[n - 1] = '\0';
}

int BuildPathLine(const char* folder, char* dest, size_t room) {
    // The percent signs go in through %c because FormatText prints "%P" as just "P"; folder C:\App
    // gives CR LF, @PATH=%PATH%;"C:\App", CR LF.
    return FormatText(dest, room, "%s@PATH=%cPATH%c;\"%s\"%s", "\r\n", '%', '%', folder, "\r\n");
}

namespace {

int EqualsNoCase(const char* a, size_t an, const char* b, size_t bn) {
    if (an != bn) return 0;
    for (size_t i = 0; i < an; i++) {
        if (LowerAscii((unsigned char)a[i]) != LowerAscii((unsigned char)b[i])) return 0;
    }
    return 1;
}

// A value without one enclosing pair of double quotes, cut at room.
int CopyValue(const char* value, size_t n, char* dest, size_t room) {
    // A lone '"' (n = 1) is kept; "\"C:\My App\"" becomes C:\My App. A value that does not fit
    // returns 0 and leaves dest unwritten.
    if (n >= 2 && value[0] == '"' && value[n - 1] == '"') {
        value++;
        n -= 2;
    }
    if (n >= room) return 0;
    memcpy(dest, value, n);
    dest[n] = '\0';
    return 1;
}

void TrimTrailingBlanks(char* text, size_t* len) {
    while (*len > 0 && text[*len - 1] == ' ') text[--*len] = '\0';
}

// Where the last blank-separated token of text[0..len) starts; a quoted
// part ("...") is one token with its blanks.
size_t LastTokenStart(const char* text, size_t len) {
    // Scans backward and flips quoted at every '"', so in x /LOG="a b" the token starts at '/'.
    // Text with no blank outside quotes gives 0, the whole text.
    size_t i = len;
    int quoted = 0;
    while (i > 0) {
        char c = text[i - 1];
        if (c == '"') quoted = !quoted;
        else if (c == ' ' && !quoted) break;
        i--;
    }
    return i;
}

int NamesFolder(const char* element, size_t n, const char* folder) {
    size_t fn = strlen(folder);
    if (fn > 0 && folder[fn - 1] == '\\') fn--;
    if (n > 0 && element[n - 1] == '\\') n--;
    // An empty folder never matches; element "c:\app\" names folder "C:\App".
    return fn > 0 && EqualsNoCase(element, n, folder, fn);
}

}  // namespace

int ParseSetupSwitches(const char* argument, SetupSwitches* out) {
    memset(out, 0, sizeof *out);
    if (argument == nullptr) argument = "";
    size_t len = strlen(argument);
    if (len >= sizeof out->rest) {
        // Overflow: rest holds the cut text and every switch stays zero from the memset.
        CopyValue(argument, sizeof out->rest - 1, out->rest, sizeof out->rest);
        return 0;
    }
    memcpy(out->rest, argument, len + 1);
    char* rest = out->rest;
    // "/D=" at the start or after a blank: the folder runs to the end.
    for (size_t p = 0; p + 3 <= len; p++) {
        // The earliest "/D=" at the start or after a blank wins, and everything after it is the
        // folder: "/S /D=C:\A /PATH" gives folder "C:\A /PATH".
        if ((p == 0 || rest[p - 1] == ' ') && rest[p] == '/' && LowerAscii(rest[p + 1]) == 'd' &&
            rest[p + 2] == '=') {
            size_t n = len - p - 3;
            while (n > 0 && rest[p + 3 + n - 1] == ' ') n--;
            if (!CopyValue(rest + p + 3, n, out->folder, sizeof out->folder)) {
                out->folder[0] = '\0';
                return 0;
            }
            rest[p] = '\0';
            len = p;
            TrimTrailingBlanks(rest, &len);
            break;
        }
    }
    for (;;) {
        size_t start = LastTokenStart(rest, len);
        const char* token = rest + start;
        size_t n = len - start;
        if (EqualsNoCase(token, n, "/S", 2)) {
            out->silent = 1;
        } else if (EqualsNoCase(token, n, "/PATH", 5)) {
            out->addPath = 1;
        } else if (n >= 5 && EqualsNoCase(token, 5, "/LOG=", 5)) {
            if (!CopyValue(token + 5, n - 5, out->log, sizeof out->log)) return 0;
        } else {
            // Only switches at the very end count: in "/S -delete" the last token is not a switch,
            // so rest stays whole and the mode is install.
            break;
        }
        // Cutting the token and its blanks exposes the previous token; "-uninstall /S /LOG=x.txt"
        // ends with log "x.txt", silent set and rest "-uninstall".
        rest[start] = '\0';
        len = start;
        TrimTrailingBlanks(rest, &len);
    }
    return 1;
}

int AddPathElement(const char* path, const char* folder, char* dest, size_t room) {
    if (room == 0) return -1;
    dest[0] = '\0';
    const char* part = path;
    for (const char* p = path;; p++) {
        if (*p == ';' || *p == '\0') {
            if (NamesFolder(part, (size_t)(p - part), folder)) {
                // Already there: path is copied unchanged.
                return FormatText(dest, room, "%s", path) < 0 ? -1 : 0;
            }
            if (*p == '\0') break;
            part = p + 1;
        }
    }
    size_t n = strlen(path);
    // "C:\A;C:\B" with C:\App gives "C:\A;C:\B;C:\App"; an empty path, or one ending in ';', gets
    // no extra separator.
    const char* separator = (n == 0 || path[n - 1] == ';') ? "" : ";";
    return FormatText(dest, room, "%s%s%s", path, separator, folder) < 0 ? -1 : 1;
}

int RemovePathElement(const char* path, const char* folder, char* dest, size_t room) {
    if (room == 0) return -1;
    Out out{dest, room, 0};
    int removed = 0;
    int first = 1;
    const char* part = path;
    for (const char* p = path;; p++) {
        if (*p == ';' || *p == '\0') {
            size_t n = (size_t)(p - part);
            if (NamesFolder(part, n, folder)) {
                removed++;
            } else {
                // Kept elements are rejoined with ';' and first prevents a leading one:
                // "C:\A;c:\app\;C:\B" without C:\App gives "C:\A;C:\B" and returns 1. An empty
                // element never names a folder, so "a;;b" keeps its empty element; removing every
                // element leaves dest empty.
                if (!first) out.PutChar(';');
                out.Put(part, n);
                first = 0;
            }
            if (*p == '\0') break;
            part = p + 1;
        }
    }
    dest[out.len < room ? out.len : room - 1] = '\0';
    return out.len < room ? removed : -1;
}
