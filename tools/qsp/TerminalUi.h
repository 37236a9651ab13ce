// The archive operations' OperationUi on a terminal: a progress bar on stderr
// when it is a terminal (none in a pipe), chosen status texts echoed as lines
// on stdout, errors on stderr, and the overwrite question asked on the
// terminal or answered by the command's option. Names from an archive are
// shown with their control characters escaped.
#pragma once
#include "archive/Operations.h"

enum OverwriteMode {
    kOverwriteAsk,     // ask when stdin is a terminal, otherwise keep the file
    kOverwriteAll,     // -y
    kOverwriteNever    // -n
};

struct TerminalUi {
    OperationUi ui;              // handed to the operations; its context is this record
    const char* echoPrefix;      // status texts starting with this are printed as lines
    OverwriteMode overwrite;
    int bar;                     // 1 when a progress bar is drawn
    int active;                  // between begin and end of an operation
    int range;
    int done;
    char current[64];            // the last status text, shown beside the bar
    int barShown;                // a bar line is on the screen and must be cleared first
    long long drawnAt;           // when the bar was last drawn, in ms of a steady clock
    int skipped;                 // files or entries left out, each reported on stderr
    int warned;                  // files stored with a warning, each reported on stderr
    int failed;                  // the whole operation failed
    int declined;                // existing files kept
    int chosen;                  // entries an expand chose
};

// 1 when a command with this quiet setting draws a progress bar (the range
// matters to nobody else).
int TerminalShowsBar(int quiet);

// Sets up the record and its OperationUi. echoPrefix may be null (no lines);
// quiet leaves the progress bar out even on a terminal.
void InitTerminalUi(TerminalUi* terminal, const char* echoPrefix, OverwriteMode overwrite,
                    int quiet);
