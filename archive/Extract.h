// Writing one entry of an archive out as a file: the one way every program
// (the manager's expand, the command-line tool, the self-extracting stub)
// turns an untrusted entry into a file. It needs only the decoding half of
// the codec, so that the stub links no encoder. Questions and messages stay
// with the caller: the routine asks through a callback and reports why it
// left an entry out.
#pragma once
#include <stdint.h>
#include <stdio.h>

#include "archive/format/Container.h"
#include "codec/Stream.h"
#include "common/FileHelpers.h"

struct ExtractRun {
    FILE* archive;
    char dest[kPathRoom];     // the destination, without a trailing separator
    int keepPaths;            // 1: the stored folders too; 0: the last name part alone
    // Asked when a file already stands at target: 1 replaces it, 0 keeps
    // it. Null keeps every existing file.
    int (*askReplace)(void* context, const char* target);
    void* context;
    // Why the last ExtractEntry that returned -1 left its entry out.
    const char* reason;
    // How the data is decoded, and on how many threads: ExtractBegin sets the
    // plain one-thread decoder, so that the stub links no threads; the
    // expand gives the threaded one (DecodeStreamThreaded) and a count.
    int (*decode)(FILE* in, uint32_t limit, FILE* out, StreamReport* report, int threads);
    int threads;
    // Folders in which a file was replaced: each is flushed once, by ExtractEnd.
    char (*replacedIn)[kPathRoom];
    int replacedCount;
    int replacedRoom;
};

// Starts a run over `archive` into destFolder (one trailing separator is
// ignored), making the folder when it is missing. The caller then sets
// askReplace and context. Returns 1, or 0 when destFolder is empty (that
// would put every file at the root of the volume) or too long.
int ExtractBegin(ExtractRun* run, FILE* archive, const char* destFolder, int keepPaths);

// Writes the entry's data to its target (into target, kPathRoom bytes): the
// destination, a separator and the stored name (or its last part) with the
// platform's separators. An entry is refused when its stored name could lead
// outside the destination, its target is 260 characters or longer, a folder
// on the way below the destination is a link, or a folder stands at the
// target. An existing target is replaced only when askReplace says so. The
// data is decoded straight from the archive into a new working file
// "xpndNNNN.tmp" beside the target and put in the target's place only when
// it decoded cleanly: a file replaced is flushed to disk before the swap, so
// that damaged data never costs the file that stood there, and a link at
// the target is itself replaced, never written through. The target then gets
// the stored time and the stored attributes a file can carry.
// Returns 1 when the file was written, 0 when an existing file was kept by
// the answer, -1 when the entry was left out (run->reason says why; the
// target is as it was).
int ExtractEntry(ExtractRun* run, const ArchiveEntry* entry, char* target);

// Flushes the folders in which files were replaced and frees the run's list.
void ExtractEnd(ExtractRun* run);
