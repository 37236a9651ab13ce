// Expanding every entry of a self-extracting executable's archive into a
// destination folder. Portable: the stub supplies the user interface through
// SfxExtractUi, and tests run the same code natively.
#pragma once
#include <stdint.h>
#include <stdio.h>

#include "stub/Trailer.h"

enum { kSfxPathRoom = 260 };

struct SfxExtractUi {
    void* context;
    // Progress bar with range 0..range and step 1; wait cursor; repaint.
    void (*begin)(void* context, int range);
    // One progress step: 32768 more bytes of the file consumed.
    void (*step)(void* context);
    // The name of the file just written (its stored name after the last
    // backslash).
    void (*status)(void* context, const char* name);
    // The target exists and the trailer asks to ask: 1 replaces it, 0 keeps it.
    int (*askOverwrite)(void* context, const char* target);
    // Between entries: repaint.
    void (*idle)(void* context);
    // After the walk: progress bar gone, arrow cursor, information beep.
    void (*end)(void* context);
};

struct SfxExtractResult {
    int filesWritten;
    int skipped;                        // entries refused: unsafe or too long names
    char setupPath[kSfxPathRoom];       // the last "setup.exe" written, or empty
    char setupFolder[kSfxPathRoom];     // its folder
};

// Expands the archive that `trailer` (from ReadTrailer) locates in `self`
// into destFolder (one trailing separator is ignored), creating folders as
// needed. Every entry's stored path is checked before use; an entry whose
// name could leave the destination or does not fit is skipped. Each entry's
// data is first copied into a new temporary file "xpnd%4.4d.tmp" in the
// temporary folder (created new, never through an existing file or link),
// then decoded into its target, whose last-write time and attributes are
// restored. An empty destFolder writes nothing. `ui` callbacks may be null.
// Returns the number of files written
// (also in result->filesWritten); never reads past trailer->entriesEnd.
int SfxExtractAll(FILE* self, uint32_t fileSize, const SfxTrailer* trailer,
                  const char* destFolder, const SfxExtractUi* ui, SfxExtractResult* result);
