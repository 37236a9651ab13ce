// The subcommands of qsp, one small source each. Main.cpp parses every
// command line with one option parser and one table of options; each command
// gets the parsed result and returns the exit status, the same in every
// command: 0 all done, 1 some files or entries failed (each named on
// standard error), 2 bad usage or nothing could be done (the archive cannot
// be read, the output cannot be written).
#pragma once
#include <stddef.h>
#include <stdint.h>
#include <stdio.h>

enum { kExitOk = 0, kExitSomeFailed = 1, kExitUsage = 2 };

// The most threads -j takes: the stream's workers stop there.
enum { kMostThreads = 64 };

// What one command line says. Options that a command does not take are
// refused by the parser, so a command reads only its own fields.
struct QspOptions {
    const char* command;    // the command's name ("a", "x", ...)
    int quiet;              // -q: nothing but errors
    int verbose;            // -v: a line for each file
    int force;              // -f: an existing output is replaced
    int recurse;            // a -r
    int relative;           // a --relative
    const char* pattern;    // a, x -p
    const char* entry;      // x -e
    int flat;               // x --flat
    int overwrite;          // x: 0 ask, kOverwriteAll (-y), kOverwriteNever (-n)
    int toStdout;           // x --stdout
    int json;               // l --json
    const char* output;     // sfx -o
    const char* folderText; // sfx --folder
    int sfxOverwrite;       // sfx --overwrite (the stub's own overwrite flag)
    int setup;              // sfx --setup
    const char* stub;       // sfx --stub
    int threads;            // a, x, compress, decompress -j (0: one per core)
    int count;              // the operands after the options
    char** operands;
};

int CompressCommand(const QspOptions& o);    // StreamCommands.cpp
int DecompressCommand(const QspOptions& o);  // StreamCommands.cpp
int ListCommand(const QspOptions& o);        // ListCommand.cpp
int TestCommand(const QspOptions& o);        // TestCommand.cpp
int AddCommand(const QspOptions& o);         // AddCommand.cpp
int ExtractCommand(const QspOptions& o);     // ExtractCommand.cpp
int DeleteCommand(const QspOptions& o);      // DeleteCommand.cpp
int SfxCommand(const QspOptions& o);         // Sfx.cpp

// Prints "qsp: <what>" (when not null) and the command's usage line on
// stderr and returns kExitUsage.
int UsageError(const QspOptions& o, const char* what);

// Prints "qsp: <what>: <reason>" on stderr, `what` shown safely (see
// ShowName).
void ReportError(const char* what, const char* reason);

// A name or path as it may reach a terminal: control characters (escape
// sequences, newlines, tabs) written as \xNN, everything else as it is.
// Returns text, which holds the result (room bytes; a longer result is cut).
enum { kShownRoom = 4 * 260 + 1 };
const char* ShowName(const char* name, char* text, size_t room);

// Opens an archive for reading after checking that it is one (magic "KQSP"
// or an empty file). Returns the open file with *size set, or null after
// reporting why.
FILE* OpenArchiveForReading(const char* path, uint32_t* size);

// The number of entries the walk finds (the progress range), or 0.
int CountArchiveEntries(const char* path);

// Stored names always use backslashes; a name given with slashes is turned
// into that form in place.
void StoredNameSeparators(char* name);

// Formats a Windows file time (UTC) as "YYYY-MM-DD hh:mm:ss" into text (at
// least 20 bytes); with `iso` set as "YYYY-MM-DDThh:mm:ssZ" (ISO 8601, UTC).
void FormatFileTime(uint64_t time, char* text, size_t room, int iso);
