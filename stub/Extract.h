// Expanding every entry of a self-extracting executable's archive into a
// destination folder. Portable: the stub supplies the user interface through
// SfxExtractUi, and tests run the same code natively.
#pragma once
#include <stdint.h>
#include <stdio.h>

#include "common/FileHelpers.h"
#include "archive/format/SfxLayout.h"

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
    int skipped;                        // entries left out: refused, damaged or not writable
    char setupPath[kPathRoom];       // the last "setup.exe" written, or empty
    char setupFolder[kPathRoom];     // its folder
};

// Expands the archive that `trailer` (from ReadTrailer) locates in `self`
// into destFolder (one trailing separator is ignored), creating folders as
// needed, each entry through ExtractEntry (archive/Extract.h): unsafe names,
// targets too long and paths through a linked folder are skipped, data is
// decoded beside its target and swapped in only when it decoded cleanly, and
// an existing file is replaced when the trailer's overwrite flag is set or
// askOverwrite says so. An empty destFolder writes nothing. `ui` callbacks
// may be null. Returns the number of files written (also in
// result->filesWritten); never reads past trailer->entriesEnd.
int SfxExtractAll(FILE* self, uint32_t fileSize, const SfxTrailer* trailer,
                  const char* destFolder, const SfxExtractUi* ui, SfxExtractResult* result);
