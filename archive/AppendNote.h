// The note an add keeps beside an archive while it extends it, so that an
// add that never ends (a kill, a crash, a power cut) cannot leave the archive
// cut: the note holds the archive's old length and the bytes the add
// overwrites (the old total), and whoever opens the archive next and finds
// the note puts those back first. The archive is then as it was before the
// add, or, when the add got as far as its new total, as the add left it.
//
// The note is "<archive>.add.~!~". The add holds a lock on it while it runs,
// so an opener in another program never undoes an add that is still going
// on. The self-extracting stub only reads, and writes nothing here: the
// archive it reads lies inside its own file, beside which no note ever lies.
// The builders of such files (Kiln, qsp sfx) call RecoverArchive before they
// copy an archive and refuse one that an add is still extending, so a stub
// never carries an archive cut by an add.
#pragma once
#include <stddef.h>
#include <stdint.h>
#include <stdio.h>

#include "common/FileHelpers.h"

// What the note's name adds to the archive's: "<archive>.add.~!~".
extern const char kAppendNoteSuffix[];

// What an add changes in an archive, so that it can be put back.
struct ArchiveBefore {
    int created;          // the add makes the file: putting back removes it
    uint64_t length;      // its length before the add
    uint8_t tail[8];      // its bytes from ArchiveTailOffset on
    size_t tailLength;
};

// Where the bytes an add overwrites begin: the old total of an archive of 8
// bytes or more, else the start (a shorter file is started anew).
uint64_t ArchiveTailOffset(const ArchiveBefore* before);

// Fills *before from the open archive (not created by the add). Returns 1,
// or 0 when it cannot be read.
int SaveArchiveBefore(FILE* archive, ArchiveBefore* before);

// Puts the archive at `path` back as *before describes (a file the add
// created is removed, or emptied when it cannot be), flushed to the disk.
// Neither step needs new room on the volume. Returns 1, or 0 when the
// archive cannot be written. A missing archive needs nothing.
int RollBackArchive(const char* path, const ArchiveBefore* before);

struct AppendNote {
    FILE* file;              // open and locked while the add runs
    char path[kPathRoom];
};

// Writes the note for the archive at archivePath, flushed to the disk, and
// keeps it open and locked. Returns 1, or 0 when it cannot be made (the path
// is too long, the folder cannot be written, a note is already there, a
// write fails): nothing is then left behind.
int WriteAppendNote(AppendNote* note, const char* archivePath, const ArchiveBefore* before);

// Marks the note as finished, then closes and removes it. The caller has
// written its new total and flushed the archive to the disk: from here on an
// interruption leaves the new archive.
void FinishAppendNote(AppendNote* note);

// Closes and removes the note of an add that has put its archive back.
void DropAppendNote(AppendNote* note);

enum {
    kRecoverNothing = 0,     // no note: the archive is as its last writer left it
    kRecoverRolledBack = 1,  // an interrupted add was undone
    kRecoverBusy = -1,       // an add in another program is still running
    kRecoverBlocked = -2     // an interrupted add cannot be undone now (no write access)
};

// Finishes what an interrupted add left beside the archive at archivePath:
// its archive is put back and its note removed. A note that was never
// completed (the add was killed before it touched the archive) or whose add
// had finished is only removed. Every program that opens an archive calls
// this first (OpenArchive does).
int RecoverArchive(const char* archivePath);

// RecoverArchive, then opens the archive. A writer (any mode but "rb") gets
// null while another add still runs or an interrupted one cannot be undone;
// a reader gets the archive as it is.
FILE* OpenArchive(const char* path, const char* mode);
