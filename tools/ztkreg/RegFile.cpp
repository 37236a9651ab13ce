// The "REGEDIT4" reader; see RegFile.h for the format.
#include "tools/ztkreg/RegFile.h"

#include <stdlib.h>
#include <string.h>

namespace {

// '\r' counts as a blank, so trimming also removes the CR of a CR LF line end.
int IsBlank(char c) { return c == ' ' || c == '\t' || c == '\r'; }

int HexDigit(char c) {
    if (c >= '0' && c <= '9') return c - '0';
    if (c >= 'a' && c <= 'f') return c - 'a' + 10;
    if (c >= 'A' && c <= 'F') return c - 'A' + 10;
    return -1;
}

// Only s is folded to lower case, so prefix must be written in lower case; when s ends early, its
// '\0' fails to match and the result is 0.
int StartsWithNoCase(const char* s, const char* prefix) {
    for (; *prefix != '\0'; s++, prefix++) {
        char a = *s, b = *prefix;
        if (a >= 'A' && a <= 'Z') a = (char)(a + 32);
        if (a != b) return 0;
    }
    return 1;
}

// A message longer than the buffer is cut to sizeof message - 1 characters; a null error is
// ignored.
void SetError(RegFileError* error, int line, const char* what) {
    if (error == nullptr) return;
    error->line = line;
    size_t n = 0;
    for (const char* p = what; *p != '\0' && n + 1 < sizeof error->message; p++)
        error->message[n++] = *p;
    error->message[n] = '\0';
}

// The reader's position in the text and its buffers.
struct Reader {
    const char* text;
    size_t len;
    // Offset of the next unread byte of text.
    size_t pos;
    int lineNo;        // number of the last physical line read
    char* line;        // the current logical line, zero-terminated
    size_t lineCap;
    // Length of line without its terminating zero.
    size_t lineLen;
};

int AppendToLine(Reader* r, const char* s, size_t n) {
    if (r->lineLen + n + 1 > r->lineCap) {
        // The capacity doubles plus n plus 64, so a first append of 10 bytes to an empty buffer
        // gives 74 bytes; on failure the old buffer stays valid and 0 is returned.
        size_t cap = r->lineCap * 2 + n + 64;
        char* grown = (char*)realloc(r->line, cap);
        if (grown == nullptr) return 0;
        r->line = grown;
        r->lineCap = cap;
    }
    memcpy(r->line + r->lineLen, s, n);
    r->lineLen += n;
    r->line[r->lineLen] = '\0';
    return 1;
}

// Reads the next physical line, trimmed of blanks at both ends, appended to
// the current logical line. Returns 0 at the end of the text.
int ReadPhysicalLine(Reader* r, int* ok) {
    if (r->pos >= r->len) return 0;
    size_t start = r->pos;
    size_t end = start;
    while (end < r->len && r->text[end] != '\n') end++;
    // Moves past the '\n'; a last line without one ends at len.
    r->pos = end < r->len ? end + 1 : end;
    r->lineNo++;
    while (start < end && IsBlank(r->text[start])) start++;
    while (end > start && IsBlank(r->text[end - 1])) end--;
    *ok = AppendToLine(r, r->text + start, end - start);
    return 1;
}

// Reads a quoted text at *p into out (unescaped); *p moves past the closing
// quote. Returns the length, or -1 when the quote is not closed.
long ReadQuoted(const char** p, char* out) {
    const char* s = *p + 1;
    long n = 0;
    while (*s != '\0' && *s != '"') {
        if (*s == '\\' && (s[1] == '\\' || s[1] == '"')) s++;
        out[n++] = *s++;
    }
    if (*s != '"') return -1;
    out[n] = '\0';
    *p = s + 1;
    return n;
}

const char* SkipBlanks(const char* p) {
    while (IsBlank(*p)) p++;
    return p;
}

// Parses "hex:..." or "hex(N):..." bytes. Returns the byte count or -1.
long ReadHexBytes(const char* p, unsigned char* out) {
    long n = 0;
    p = SkipBlanks(p);
    // "hex:" with no bytes gives a value of 0 bytes.
    if (*p == '\0') return 0;
    for (;;) {
        int hi = HexDigit(*p);
        if (hi < 0) return -1;
        int value = hi;
        p++;
        int lo = HexDigit(*p);
        // A single digit followed by a comma or a blank is a byte by itself, so "hex:1,ff" gives
        // 01 ff; "123" reads 0x12 and then fails on the '3'.
        if (lo >= 0) {
            value = hi * 16 + lo;
            p++;
        }
        out[n++] = (unsigned char)value;
        p = SkipBlanks(p);
        if (*p == '\0') return n;
        if (*p != ',') return -1;
        p = SkipBlanks(p + 1);
        if (*p == '\0') return n;  // a trailing comma is allowed
    }
}

// Parses the value text after '=' into op. Returns 1, or 0 when malformed
// (what names the fault).
int ReadValue(const char* p, RegOp* op, unsigned char* data, const char** what) {
    p = SkipBlanks(p);
    if (*p == '"') {
        long n = ReadQuoted(&p, (char*)data);
        if (n < 0) {
            *what = "string value without its closing quote";
            return 0;
        }
        if (*SkipBlanks(p) != '\0') {
            *what = "text after the string value";
            return 0;
        }
        op->kind = kRegOpSetValue;
        op->type = kRegTypeString;
        // The size counts the terminating zero, so "abc" gives 4.
        op->size = (size_t)n + 1;
        return 1;
    }
    if (p[0] == '-' && *SkipBlanks(p + 1) == '\0') {
        op->kind = kRegOpDeleteValue;
        return 1;
    }
    if (StartsWithNoCase(p, "dword:")) {
        p += 6;
        uint32_t v = 0;
        int digits = 0;
        for (; HexDigit(*p) >= 0; p++, digits++) v = v * 16 + (uint32_t)HexDigit(*p);
        // More than 8 digits would not fit in 32 bits and is rejected; "dword:1f" is stored as 1f
        // 00 00 00, least significant byte first.
        if (digits == 0 || digits > 8 || *SkipBlanks(p) != '\0') {
            *what = "dword value that is not 1 to 8 hex digits";
            return 0;
        }
        for (int i = 0; i < 4; i++) data[i] = (unsigned char)(v >> (8 * i));
        op->kind = kRegOpSetValue;
        op->type = kRegTypeDword;
        op->size = 4;
        return 1;
    }
    if (StartsWithNoCase(p, "hex")) {
        p += 3;
        uint32_t type = kRegTypeBinary;
        if (*p == '(') {
            // "hex(2):" gives type 2, while plain "hex:" keeps the binary type 3; "hex()" has no
            // digits and is rejected.
            type = 0;
            int digits = 0;
            for (p++; HexDigit(*p) >= 0; p++, digits++) type = type * 16 + (uint32_t)HexDigit(*p);
            if (digits == 0 || digits > 8 || *p != ')') {
                *what = "hex value with a bad type";
                return 0;
            }
            p++;
        }
        if (*p != ':') {
            *what = "hex value without ':'";
            return 0;
        }
        long n = ReadHexBytes(p + 1, data);
        if (n < 0) {
            *what = "hex value with a bad byte";
            return 0;
        }
        op->kind = kRegOpSetValue;
        op->type = type;
        op->size = (size_t)n;
        return 1;
    }
    *what = "value of an unknown form";
    return 0;
}

// One logical line that is neither blank nor a comment.
int HandleLine(Reader* r, int firstLine, char** key, int* keyDeleted, RegOpSink sink,
               void* context, RegFileError* error, int* status) {
    char* line = r->line;
    RegOp op;
    memset(&op, 0, sizeof op);
    // op.line is the first physical line of a logical line joined across continuations.
    op.line = firstLine;
    if (line[0] == '[') {
        size_t n = strlen(line);
        // n < 3 rejects "[" and "[]"; "[-]" passes this test but is caught below as having no key.
        if (n < 3 || line[n - 1] != ']') {
            SetError(error, firstLine, "key line without its closing ']'");
            return 0;
        }
        line[n - 1] = '\0';
        int del = line[1] == '-';
        const char* path = line + 1 + del;
        if (*path == '\0') {
            SetError(error, firstLine, "key line without a key");
            return 0;
        }
        // The key text is owned here and replaced on each key line, and op.key points into it, so
        // a sink may use it only during its call.
        free(*key);
        *key = strdup(path);
        if (*key == nullptr) {
            SetError(error, firstLine, "out of memory");
            return 0;
        }
        *keyDeleted = del;
        op.kind = del ? kRegOpDeleteKey : kRegOpKey;
        op.key = *key;
        op.name = "";
    } else {
        // Value names and strings only shrink when unescaped.
        char* name = (char*)malloc(r->lineLen + 1);
        // The extra 8 bytes hold the four dword bytes and a string's zero even when the line is
        // short.
        unsigned char* data = (unsigned char*)malloc(r->lineLen + 8);
        const char* p = line;
        const char* what = nullptr;
        int ok = name != nullptr && data != nullptr;
        if (!ok) what = "out of memory";
        if (ok && *p == '@') {
            name[0] = '\0';
            p++;
        } else if (ok && *p == '"') {
            if (ReadQuoted(&p, name) < 0) {
                what = "value name without its closing quote";
                ok = 0;
            }
        } else if (ok) {
            what = "line that is neither a key nor a value";
            ok = 0;
        }
        if (ok) {
            p = SkipBlanks(p);
            if (*p != '=') {
                what = "value without '='";
                ok = 0;
            }
        }
        if (ok) ok = ReadValue(p + 1, &op, data, &what);
        // The value is parsed before the key is checked, so a malformed value before any key
        // reports its own fault.
        if (ok && *key == nullptr) {
            what = "value before any key";
            ok = 0;
        }
        // When sink is null, or when the current key was deleted, a well-formed value line is
        // accepted without being passed on.
        if (ok && !*keyDeleted && sink != nullptr) {
            op.key = *key;
            op.name = name;
            op.data = data;
            if (sink(context, &op) != 0) {
                SetError(error, firstLine, "the registry refused the value");
                *status = kRegFileSinkFailed;
                ok = 0;
            }
        } else if (!ok && *status == kRegFileOk) {
            SetError(error, firstLine, what);
        }
        free(name);
        free(data);
        return ok;
    }
    // Key lines reach the sink here, including "[-...]" deletions.
    if (sink != nullptr && sink(context, &op) != 0) {
        SetError(error, firstLine, "the registry refused the key");
        *status = kRegFileSinkFailed;
        return 0;
    }
    return 1;
}

// 1 when a logical line goes on in the next physical line: a hex value
// whose text ends with a backslash.
int Continues(const char* line, size_t len) {
    if (len == 0 || line[len - 1] != '\\') return 0;
    // Only value lines can go on: the line must start with '"' or '@', and the text after '=' must
    // begin with hex.
    if (line[0] != '"' && line[0] != '@') return 0;
    const char* p = line + 1;
    if (line[0] == '"') {
        while (*p != '\0' && *p != '"') p += (*p == '\\' && (p[1] == '\\' || p[1] == '"')) ? 2 : 1;
        if (*p != '"') return 0;
        p++;
    }
    const char* eq = strchr(p, '=');
    return eq != nullptr && StartsWithNoCase(SkipBlanks(eq + 1), "hex");
}

}  // namespace

int ParseRegFile(const char* text, size_t len, RegOpSink sink, void* context,
                 RegFileError* error) {
    Reader r{text, len, 0, 0, nullptr, 0, 0};
    char* key = nullptr;
    int keyDeleted = 0;
    int status = kRegFileOk;
    int seenHeader = 0;
    int ok = 1;
    if (error != nullptr) SetError(error, 0, "");
    // A UTF-8 byte order mark at the start is skipped.
    if (len >= 3 && (unsigned char)text[0] == 0xEF && (unsigned char)text[1] == 0xBB &&
        (unsigned char)text[2] == 0xBF)
        r.pos = 3;
    for (;;) {
        r.lineLen = 0;
        if (!ReadPhysicalLine(&r, &ok)) break;
        int firstLine = r.lineNo;
        while (ok && Continues(r.line, r.lineLen)) {
            r.lineLen--;  // drop the backslash and join the next line
            r.line[r.lineLen] = '\0';
            if (!ReadPhysicalLine(&r, &ok)) break;
        }
        if (!ok) {
            SetError(error, firstLine, "out of memory");
            status = kRegFileMalformed;
            break;
        }
        // Blank lines and comments are skipped even before the header, so REGEDIT4 must be the
        // first line that is neither.
        if (r.lineLen == 0 || r.line[0] == ';') continue;
        // Two double quotes alone are how the installer writes a line its
        // description lacks: nothing to merge.
        if (seenHeader && strcmp(r.line, "\"\"") == 0) continue;
        if (!seenHeader) {
            if (strcmp(r.line, "REGEDIT4") != 0) {
                SetError(error, firstLine, "the file does not start with REGEDIT4");
                status = kRegFileMalformed;
                break;
            }
            seenHeader = 1;
            continue;
        }
        if (!HandleLine(&r, firstLine, &key, &keyDeleted, sink, context, error, &status)) {
            if (status == kRegFileOk) status = kRegFileMalformed;
            break;
        }
    }
    if (status == kRegFileOk && !seenHeader) {
        SetError(error, 1, "the file does not start with REGEDIT4");
        status = kRegFileMalformed;
    }
    free(key);
    free(r.line);
    return status;
}

// Characters beyond room - 1 are dropped from hive; "HKCU\Software\x" gives "HKCU" and returns
// "Software\x", a path with no backslash returns its terminating zero, and a room of 0 writes
// nothing.
const char* SplitKeyPath(const char* keyPath, char* hive, size_t room) {
    size_t n = 0;
    const char* p = keyPath;
    for (; *p != '\0' && *p != '\\'; p++) {
        if (n + 1 < room) hive[n++] = *p;
    }
    if (room > 0) hive[n] = '\0';
    return *p == '\\' ? p + 1 : p;
}
