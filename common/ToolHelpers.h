// What the command-line tool needs from the platform beyond the file helpers:
// telling two paths of one file apart from two files, absolute paths, and
// standard input and output as binary streams. ToolHelpers_posix.cpp and
// ToolHelpers_win.cpp implement the same functions with the same results.
#pragma once
#include <stdio.h>

// 1 when both paths name the same existing file, whatever their spelling:
// through links, "..", letter case where the file system ignores it (the
// device and inode on POSIX, the volume and file index on Windows). 0 when
// they name different files or either does not exist.
int IsSameFile(const char* a, const char* b);

// 1 when the path starts at a root: "/" on POSIX; a drive ("C:"), "\" or
// "/" on Windows. Otherwise 0 (a path relative to the current folder).
int IsAbsolutePath(const char* path);

// Puts a standard stream into binary mode, so that no newline is translated
// (Windows); nothing to do elsewhere.
void UseBinaryMode(FILE* stream);
