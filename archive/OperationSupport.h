// Small pieces shared by the add, expand and delete operations: bounded
// text building without the printf family (the Windows programs link these),
// numbered working files, and byte copies between open files.
#pragma once
#include <stddef.h>
#include <stdint.h>
#include <stdio.h>

enum { kCopyPiece = 32768 };

// Appends text to the zero-terminated dest of `room` bytes. Returns 1, or 0
// when it did not fit (dest is then left as it was).
int AppendText(char* dest, size_t room, const char* text);

// dest = first + second + third, each may be empty. Returns 1, or 0 when the
// result needs `room` bytes or more (dest is then emptied).
int JoinText(char* dest, size_t room, const char* first, const char* second, const char* third);

// The part of a stored name or path after its last '\\' or '/' (the whole
// text when it has none).
const char* LastNamePart(const char* path);

// Shows "<prefix><text>" through ui->status when the ui has one.
struct OperationUi;
void ShowStatus(OperationUi* ui, const char* prefix, const char* text);

// Creates a new working file "<folder><prefix>NNNN.tmp" (at least four
// digits) for binary writing. *counter is raised before each try; a name that
// is already taken moves it on to the next number, so a stale or planted file
// is never opened. Returns the open file with its name in path (room bytes),
// or null when no file could be made.
FILE* CreateNumberedFile(const char* folder, const char* prefix, int* counter, char* path,
                         size_t room);

// Copies `length` bytes from in's position to out's, in pieces of at most
// 32768 bytes. Returns 1, 0 when the input ends early, -1 when a write fails.
int CopyBytes(FILE* in, FILE* out, uint64_t length);

// Copies from in's position to its end. Returns 1, or -1 when a write fails.
int CopyToEnd(FILE* in, FILE* out);

// Flushes and closes `file`. Returns 1 when everything written reached the
// file, else 0. A null file gives 1.
int CloseChecked(FILE* file);
