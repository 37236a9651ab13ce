// The installer's text logic, kept free of the platform so that it is tested
// natively: bounded formatting, the pattern search, the registry-line
// transform, the checks on names taken from the description file, the boot
// batch file line and the start-up mode. Texts are zero-terminated ANSI.
#pragma once
#include <stdarg.h>
#include <stddef.h>

enum {
    kTextRoom = 260,        // paths and texts: 259 characters and the zero
    kIniTextRoom = 256,     // description values read for the install: 255
    kRegLineRoom = 260      // one line of "Setup.reg": 259 characters
};

// Bounded printing with the conversions %s, %d, %u, %c and %% (no widths).
// Writes at most room - 1 characters and always terminates (room >= 1).
// Returns the full length, or -1 when the result did not fit (dest then
// holds the part that fit).
int FormatText(char* dest, size_t room, const char* format, ...);
int FormatTextV(char* dest, size_t room, const char* format, va_list args);

// Position of the first occurrence of pattern in text at or after start, or
// -1. exact != 0 compares exactly, otherwise without regard to ASCII case.
// An empty text or pattern, or a start not below the text's length, gives
// -1. Only the first 65535 characters of text and 1023 of pattern count.
int FindText(const char* text, const char* pattern, int start, int exact);

// One registry line of the description turned into a line of "Setup.reg":
// the first "SETUP_LOCATION" (any case) becomes location; in such a line,
// unless it holds a '[', each lone backslash is doubled; a line that is not
// already quoted or bracketed is wrapped in double quotes (an empty line
// becomes two double quotes). Writes the result into dest (kRegLineRoom).
// Returns its length, or -1 when it would be longer than 259 characters:
// such a line is refused whole, dest is then empty.
int TransformRegistryLine(const char* line, const char* location, char* dest);

// Start-up mode from the whole argument text, compared without regard to
// case: "-delete" is kModeInstallCleanUp, "-uninstall" kModeUninstall,
// anything else kModeInstall.
enum SetupMode { kModeInstall = 0, kModeInstallCleanUp = 1, kModeUninstall = 2 };
SetupMode ModeFromArgument(const char* argument);

// 1 when a "file", "orgfile" or "shortcut" value may be used below its
// folder: not empty, not rooted ('\\' or '/' first), no colon anywhere (no
// drive, no stream) and no "." or ".." component. Else 0.
int IsSafeRelativeName(const char* name);

// 1 when the application name is one plain name: not empty, no '\\', no
// '/' and no "..". It names a folder and a registry key of its own.
int IsSingleName(const char* name);

// The part after the last backslash (or slash), or the whole text.
const char* FileNamePart(const char* path);

// Removes one trailing backslash, except that "X:\" becomes "X:" as well.
void RemoveTrailingBackslash(char* path);

// The line appended to the boot batch file: CR LF, "@PATH=%PATH%;" and the
// quoted folder, CR LF. Returns its length or -1 when it does not fit room.
int BuildPathLine(const char* folder, char* dest, size_t room);

// The switches of a scripted run, taken off the end of the argument text:
// "/S" (no questions), "/PATH" (with /S: make the PATH change the
// description offers), "/LOG=FILE" (may be quoted) and "/D=FOLDER", which
// is last and runs to the end of the line (blanks included, one pair of
// quotes dropped). What remains in `rest` is compared as the mode argument,
// so that a text without switches means exactly what it always did.
struct SetupSwitches {
    int silent;
    int addPath;
    char log[kTextRoom];     // empty when not given
    char folder[kTextRoom];  // empty when not given
    char rest[kTextRoom];
};

// Fills *out from the argument text. Returns 1, or 0 when the text or one of
// its values does not fit (out then holds no switches and the cut text).
int ParseSetupSwitches(const char* argument, SetupSwitches* out);

// PATH texts: elements separated by ';'. An element names the folder when
// it equals it without regard to case, one trailing backslash ignored.
// AddPathElement writes path with folder appended into dest (room bytes)
// unless an element already names it; returns 1 added, 0 already there,
// -1 when the result does not fit. RemovePathElement writes path without
// every element naming folder (empty elements left as they are); returns the
// number removed, or -1 when it does not fit.
int AddPathElement(const char* path, const char* folder, char* dest, size_t room);
int RemovePathElement(const char* path, const char* folder, char* dest, size_t room);
