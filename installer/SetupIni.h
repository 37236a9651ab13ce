// Reading the installer's description file, "setup.ini": the classic
// sectioned initialisation-file syntax. Lines "[name]" open a section, lines
// "key=value" hold values; section and key names match without regard to
// case, blanks around names and values are dropped, and a value enclosed in
// a matching pair of double or single quotes loses that pair. Lines starting
// with ';' are comments; a UTF-8 byte-order mark at the start is skipped.
// The first matching key in the sections of that name wins. A missing file,
// section or key gives the default.
// Portable: the same reader serves the Windows program and the native tests.
#pragma once
#include <stddef.h>
#include <stdint.h>

// The value of section/key in the description text (len bytes, need not be
// zero-terminated) into dest, cut to room - 1 characters and always
// terminated (room >= 1). A missing section or key leaves dest empty.
// Returns 1 when the key was found, else 0.
int IniFindString(const char* text, size_t len, const char* section, const char* key,
                  char* dest, size_t room);

// The leading decimal digits of a value as an unsigned number: a missing key,
// a negative value or one without leading digits gives 0; a value too large
// for 32 bits gives 0xFFFFFFFF.
uint32_t IniParseCount(const char* value);

// The same two reads on the file at `path` (read whole on every call, as
// the platform's own reader does; files over 1 MB are read up to that size).
int IniReadString(const char* path, const char* section, const char* key, char* dest,
                  size_t room);
uint32_t IniReadInt(const char* path, const char* section, const char* key);

// The indexed key names of the description: "file" and 12 give "file12".
// dest needs room for the prefix and 10 digits.
void IniIndexedKey(const char* prefix, uint32_t index, char* dest, size_t room);

// The highest index i for which the section holds a key prefix + i (i
// written in decimal without leading zeros, as IniIndexedKey writes it), or
// 0 when there is none. Lets a count that claims more entries than the file
// lists stop at the last one really there.
uint32_t IniHighestIndex(const char* text, size_t len, const char* section, const char* prefix);
uint32_t IniReadHighestIndex(const char* path, const char* section, const char* prefix);
