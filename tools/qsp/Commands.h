// The subcommands of qsp, one small source each. Every command gets argv with
// its own name first and returns the exit status: 0 success, 1 when some
// files or entries failed, 2 for bad usage or an archive that cannot be read.
#pragma once
#include <stdint.h>
#include <stdio.h>

enum { kExitOk = 0, kExitSomeFailed = 1, kExitUsage = 2 };

int CompressCommand(int argc, char** argv);    // StreamCommands.cpp
int DecompressCommand(int argc, char** argv);  // StreamCommands.cpp
int ListCommand(int argc, char** argv);        // ListCommand.cpp
int TestCommand(int argc, char** argv);        // TestCommand.cpp
int AddCommand(int argc, char** argv);         // AddCommand.cpp
int ExtractCommand(int argc, char** argv);     // ExtractCommand.cpp
int DeleteCommand(int argc, char** argv);      // DeleteCommand.cpp
int SfxCommand(int argc, char** argv);         // Sfx.cpp

// Prints "usage: qsp <usage>" on stderr and returns kExitUsage.
int UsageError(const char* usage);

// Prints "qsp: <what>: <reason>" on stderr.
void ReportError(const char* what, const char* reason);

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
// least 20 bytes).
void FormatFileTime(uint64_t time, char* text, size_t room);
