// Bounded text building and the name rules every layer shares, without the
// printf family (the small Windows programs link these). One rule for text
// that does not fit: the call refuses and returns 0, and dest holds no part
// of the new text (AppendText leaves it as it was; CopyText and JoinText
// leave it empty), so that a cut path can never name another file.
#pragma once
#include <stddef.h>

// Appends text to the zero-terminated dest of `room` bytes. Returns 1, or 0
// when the result would need more than `room` bytes.
int AppendText(char* dest, size_t room, const char* text);

// dest = text. Returns 1, or 0 (dest empty) when text needs more than
// `room` bytes.
int CopyText(char* dest, size_t room, const char* text);

// dest = first + second + third, each may be empty (first may be dest
// itself). Returns 1, or 0 (dest empty) when the result would need more than
// `room` bytes.
int JoinText(char* dest, size_t room, const char* first, const char* second, const char* third);

// The part of a stored name or path after its last '\\' or '/' (the whole
// text when it has none).
const char* LastNamePart(const char* path);

// Compares two names without regard to the case of ASCII letters, as every
// stored name and file name of the system is compared: <0, 0 or >0.
int CompareNoCase(const char* a, const char* b);

// c in lower case when it is an ASCII capital, else c itself.
int LowerAscii(int c);
