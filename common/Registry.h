// Registry values by text path: a hive name as people write it ("hkcu",
// "HKEY_CLASSES_ROOT", any case), a key path and a value name (empty: the
// key's default value). Windows only; the registry serves the Windows
// programs alone. Text arguments are cut to 31 characters (hive) and 259
// (key, value name, text).
#pragma once
#include <windows.h>

// The predefined root for a hive name, or 0 when the name is unknown.
// HKEY_LOCAL_MACHINE and its short forms are unknown on purpose.
HKEY HiveByName(const char* hive);

// Creates the key when needed (a lasting key, kept across restarts) and sets
// the value to text as REG_SZ. Returns 1 when the value was written, else 0.
int RegWriteString(const char* hive, const char* key, const char* value, const char* text);

// Reads the value into dest (size bytes). Returns the number of bytes the
// value holds, or 0 when it could not be read (also when it does not fit).
int RegReadBytes(const char* hive, const char* key, const char* value, void* dest, int size);

// Reads the value as text into dest (at least 260 bytes). Returns 1, or 0
// with dest emptied. An empty hive or key, or an unknown hive, returns 0 and
// leaves dest untouched.
int RegReadString(const char* hive, const char* key, const char* value, char* dest);

// The value's text read as a decimal number (leading space, optional sign,
// digits; 0 when there are none), or 0 when it could not be read.
int RegReadInt(const char* hive, const char* key, const char* value);
