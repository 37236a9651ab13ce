// Small pieces shared by the add and delete operations: the status line and
// byte copies between open files.
#pragma once
#include <stddef.h>
#include <stdint.h>
#include <stdio.h>

#include "common/Text.h"

enum { kCopyPiece = 32768 };

// Shows "<prefix><text>" through ui->status when the ui has one.
struct OperationUi;
void ShowStatus(OperationUi* ui, const char* prefix, const char* text);

// Copies `length` bytes from in's position to out's, in pieces of at most
// 32768 bytes. Returns 1, 0 when the input ends early, -1 when a write fails.
int CopyBytes(FILE* in, FILE* out, uint64_t length);

// Copies from in's position to its end. Returns 1, or -1 when a write fails.
int CopyToEnd(FILE* in, FILE* out);

// The thread count for coding a stream of `bytes` (its file's size, or its
// coded length): `threads` for a long one, 1 below 1 MB. Starting and ending
// the workers costs about what coding a few dozen blocks does, and a tree
// holds mostly small files; the bytes written are the same either way.
int StreamThreadsFor(uint64_t bytes, int threads);
