// Reading a registry file of the "REGEDIT4" format into a list of
// operations, without touching any registry: the registry tool applies them,
// the tests look at them. Portable.
//
// The format, line by line (CR LF or LF line ends):
//   REGEDIT4                       the first line that is not blank
//   [HIVE\key\path]                the key the following values belong to
//   [-HIVE\key\path]               delete that key and everything below it
//   "name"="text"  or  @="text"    a string value (@ is the default value);
//                                  \\ and \" stand for \ and ", any other
//                                  backslash stands for itself
//   "name"=dword:0000001f          a 32-bit number, 1 to 8 hex digits
//   "name"=hex:01,02,ff            binary bytes; a line ending in a
//   "name"=hex(2):41,00            backslash goes on in the next line;
//                                  hex(N) gives the value type N
//   "name"=-                       delete the value
// Blank lines, lines starting with ';' and lines of two double quotes alone
// (the installer's stand-in for a line its description lacks) are skipped; blanks around '='
// are allowed. Values after a "[-...]" line belong to no key and are
// skipped.
#pragma once
#include <stddef.h>
#include <stdint.h>

enum RegOpKind {
    kRegOpKey = 0,          // a key line: the key must exist afterwards
    kRegOpDeleteKey = 1,    // a "[-...]" line
    kRegOpSetValue = 2,
    kRegOpDeleteValue = 3
};

enum {
    kRegTypeString = 1,     // REG_SZ
    kRegTypeBinary = 3,     // REG_BINARY
    kRegTypeDword = 4       // REG_DWORD
};

struct RegOp {
    RegOpKind kind;
    int line;                   // first line of the item, from 1
    const char* key;            // the key path as written, hive first
    const char* name;           // value name; "" is the default value
    uint32_t type;              // value type for kRegOpSetValue
    const unsigned char* data;  // value bytes (a string with its zero)
    size_t size;
};

// Receives each operation in file order; returns 0 to go on, anything else
// to stop with a failure.
typedef int (*RegOpSink)(void* context, const RegOp* op);

struct RegFileError {
    int line;               // the line at fault, from 1; 0 when none
    char message[160];
};

enum {
    kRegFileOk = 0,
    kRegFileMalformed = 1,  // a line that is not of the format
    kRegFileSinkFailed = 2  // the sink refused an operation
};

// Reads the file text (len bytes) and hands every operation to sink (which
// may be null to check the text only). Returns kRegFileOk, or
// kRegFileMalformed / kRegFileSinkFailed with *error naming the line.
int ParseRegFile(const char* text, size_t len, RegOpSink sink, void* context,
                 RegFileError* error);

// Splits a key path at its first backslash into the hive name (into hive,
// room bytes) and the rest (returned; "" when the path is the hive alone).
const char* SplitKeyPath(const char* keyPath, char* hive, size_t room);
