// Adding, expanding and deleting. These operations never talk to the user
// directly: they report through an OperationUi that the caller supplies.
// Every callback may be null; the operations then go on without it (a null
// askOverwrite answers No).
#pragma once
#include <stdint.h>
#include "archive/AppendNote.h"  // every operation opens its archive with OpenArchive
#include "archive/format/Container.h"

enum {
    kPromptNone = -13,      // no overwrite question pending
    kAnswerYes = 6,
    kAnswerNo = 7,
    kAnswerYesToAll = 2     // the third button; closing the box gives it too
};

struct OperationUi {
    void* context;
    // Progress bar with this range, busy light, wait cursor.
    void (*begin)(void* context, int range);
    void (*step)(void* context);
    // Status text ("Adding: %s", "Expanded: %s", "Searching: %s", "Deleting: %s", "Quasp").
    void (*status)(void* context, const char* text);
    // Progress bar gone, idle light, arrow cursor.
    void (*end)(void* context);
    // "The file %s already exists..." answered 6 (Yes), 7 (No) or 2 (Yes to All).
    int (*askOverwrite)(void* context, const char* path);
    // A file or entry left out for a reason the caller may want to show
    // (a hostile stored name, a target too long, a file of 4 GB or more).
    void (*skipped)(void* context, const char* name, const char* reason);
    // A file that was stored, but not quite as the user may expect (it
    // changed size while it was read and is stored as far as it was read).
    void (*warned)(void* context, const char* name, const char* reason);
    // The operation as a whole failed and left the archive as it was; or an
    // expand met damage that hid the entries behind it (what it expanded
    // stays).
    void (*failed)(void* context, const char* path, const char* reason);
    // Called after each chosen entry of an expand: the manager forgets the
    // question whose button it relabelled, so that the next one is relabelled.
    void (*entryDone)(void* context);
    // The overwrite question's state, which the manager's timer watches:
    // kPromptNone between questions, 0 while one is open, then the answer.
    // The expand sets it back to kPromptNone when it ends.
    int promptState;
};

struct AddOptions {
    char sourceFolder[kNameRoom];
    char pattern[kNameRoom];
    int includeSubfolders;
    int exactName;   // pattern is one file's name, matched byte for byte (no wildcards)
    // The name of an archive that the one being made will replace (empty:
    // none). It is left out like the archive itself, so that a pack built
    // beside the archive it replaces never takes the old one in.
    char replacing[kNameRoom];
    // Worker threads that compress the files (0: one per core; 1: the
    // calling thread alone). The archive is the same for every count.
    int threads;
};

struct ExpandOptions {
    char destFolder[kNameRoom];
    int keepPaths;
    int usePattern;
    char pattern[kNameRoom];
    char singleEntry[kNameRoom];
    int overwriteAll;
    // Worker threads that decode each entry (0: one per core; 1: the
    // calling thread alone). The files are the same for every count.
    int threads;
};

// The number of items an add of `folder` may meet, for the progress range:
// every item of folder (all names, whatever the add's pattern) whose name does
// not begin with a dot counts 1, except that with `recurse` a subfolder counts
// the items inside it instead. Empty files count too. 0 when the folder
// cannot be searched.
int CountFiles(const char* folder, int recurse);

// What one add carries from folder to folder.
struct AddRun {
    FILE* archive;
    const char* archiveName;     // the archive's own file name, never added
    size_t rootLength;           // characters cut off a source path for its stored name
    int recurse;
    int exactName;               // the pattern names one file exactly
    const char* replacing;       // AddOptions.replacing, never added either
    int threads;                 // AddOptions.threads
    char tempFolder[kNameRoom];
    uint64_t offset;             // where the next entry begins
    uint32_t total;              // running uncompressed total
    int added;                   // files put into the archive by this add
    int writeFailed;             // the archive could not be written: stop
    OperationUi* ui;
    struct AddQueue* queue;      // small files read ahead for worker threads (null: one thread)
};

// Adds every file of options->sourceFolder matching options->pattern (and of
// its subfolders first, depth first, when includeSubfolders is set) to the
// archive at archivePath, creating it when it does not exist and starting a
// file anew that is too short for a magic and a total (under 8 bytes).
// Files whose name begins with a dot, empty files, folders and files named
// like the archive (or its recovery note) are left out. Files of 4 GB or
// more, files that cannot be read whole (a read error), and files whose
// stored name no reader could expand (UnsafeNameReason, or a backslash
// inside a name where it is not the separator) are reported through
// ui->skipped; a file that changes size while it is read is stored as read
// and reported through ui->warned. A file below 1 MB is read whole and
// compressed in memory; a larger one is compressed into "<temp>xcmpNNNN.tmp"
// (such files that no running add holds, left by a killed one, are removed
// first). Either way the counter behind those names, which runs for the life
// of the program, is raised for each file. Each file is appended as an
// entry; the total is rewritten last. With several threads the small files
// are read ahead (at most 64 of them, about 4 MB) and compressed on the
// workers while their entries are written, reported and counted in the
// order of the walk: the archive and the reports are those of one thread,
// only each file's status comes once it has been read rather than before.
// `mode` is always 2 (compress every file). `expected` (from CountFiles) is
// the progress range. *recursiveSearch (when not null) is set to
// includeSubfolders: the last add decides the add-subfolders setting.
// Returns the number of files added.
// Only a file that passes IsArchiveFile is extended, and only when its
// entries end exactly where its total begins ("the archive is damaged ..."
// otherwise). A recovery note beside the archive (AppendNote.h) lets the
// next opener undo an add that never ends. When the archive cannot be
// opened, is refused, a write into it fails or a stop is requested
// (StopRequested), the archive is left byte for byte as it was (a file this
// add created is removed), ui->failed is told, and 0 is returned.
int AddToArchive(const AddOptions* options, const char* archivePath, int mode, int expected,
                 OperationUi* ui, int* recursiveSearch);

// The recursive step of AddToArchive for one folder (a trailing separator is
// ignored). Returns the number of subfolders walked.
int AddFolderFiles(AddRun* run, const char* folder, const char* pattern);

// The last value the add's temporary-file counter took (0 before any add).
int AddTempCounter(void);

// Expands the entries of the archive at archivePath into destFolder as
// `options` choose (see ExpandOptions), with progress range `range` (the
// number of entries listed). Each chosen entry is decoded straight from the
// archive into a working file "xpndNNNN.tmp" beside its target and then
// moved into place; a file it replaces is flushed to disk before the swap,
// and each folder where that happened is flushed once at the end. An
// existing target is replaced only after ui->askOverwrite answers Yes or Yes
// to All (the latter sets options->overwriteAll), or when overwriteAll is
// already set; it gets the stored time and attributes. Entries whose stored
// name could lead outside destFolder, whose target is 260 characters or
// longer, or whose path meets a link are skipped and reported through
// ui->skipped; an entry whose data is cut short leaves no file. With a single
// entry name the run ends after the first chosen entry. When the walk stops
// before the archive's total (a cut or damaged archive), what was expanded
// stays and ui->failed is told. Returns the number of files expanded, 0 at
// once when the archive cannot be opened or destFolder is empty.
int ExpandArchive(const char* archivePath, const char* destFolder, ExpandOptions* options,
                  int range, OperationUi* ui);

// Removes, for each of the `count` names in turn, the first remaining entry
// whose stored name equals it (without regard to case), in one rewrite: the
// result is that of deleting them one after another, duplicates included.
// The total is lowered by the removed entries' decoded sizes. The new archive
// is built as "Quasp.~!~" beside the archive (beside the file a link names:
// the link stays) and put in its place in one atomic step, so a failure never
// loses the archive. `range` is the progress range (the number of entries
// listed). removed (may be null) gets 1 for each name whose entry went.
// Returns 1 when the operation ran (entries found or not; none found leaves
// the file untouched), 0 when the archive cannot be opened for writing, -1
// when the new archive could not be made or put in place (the archive is
// then as it was); in both failures ui->failed is told.
int DeleteEntries(const char* archivePath, const char* const* names, int count, int range,
                  OperationUi* ui, int* removed);

// DeleteEntries for one name.
int DeleteEntry(const char* archivePath, const char* name, int range, OperationUi* ui);

// Copies `length` bytes from offset `start` of source into dest, created anew
// (a stale dest is removed first; its folder is made with
// CreateDirectoryPath). Returns the offset after the last byte copied, start
// itself when length is 0, and 0 when the source cannot be opened, is empty
// or not longer than start, nothing can be read, or dest cannot be made or
// written.
uint32_t CopyFileRange(const char* source, const char* dest, uint32_t start, uint32_t length);
