// Files, folders and processes: the one place where the programs and the
// archive operations meet the platform. FileHelpers_win.cpp and
// FileHelpers_posix.cpp implement the same functions with the same results.
// Paths are zero-terminated ANSI texts of at most 259 characters.
#pragma once
#include <stdint.h>
#include <stdio.h>

enum {
    kPathRoom = 260,
    kAttrReadOnly = 0x01,
    kAttrHidden = 0x02,
    kAttrSystem = 0x04,
    kAttrDirectory = 0x10,
    kAttrArchive = 0x20
};

// The platform's folder separator: '\\' on Windows, '/' elsewhere. Stored
// names inside archives always use '\\'.
extern const char kPathSeparator;

// Returns the value itself when it is a folder whose only other bits are
// read-only, hidden, system and archive (0x10-0x17, 0x30-0x37), else 0.
uint32_t IsDirectoryAttributes(uint32_t attributes);

// Creates every missing folder of `path` (modified in place: one trailing
// separator is removed). On Windows it clears read-only, hidden, system and
// archive on the folders that exist; on POSIX their permissions are their
// owner's and stay as they are. Returns 1 when every folder exists afterwards (or
// the path is a bare drive), 0 when one could not be created.
int CreateDirectoryPath(char* path);

// 1 when a search for `path` (wildcards allowed) finds an entry, else 0.
int PathExists(const char* path);

// The current user's folder for a role such as "Programs" or "Desktop" into
// dest (kPathRoom bytes). Returns 1, or 0 with dest emptied.
int GetShellFolder(const char* role, char* dest);

// Starts the command line (program and arguments as one text) without
// waiting; show 1 shows it normally, anything else hides it. Returns 1 and
// stores the process id in *processId when it is not null, or 0.
int StartCommand(const char* commandLine, int show, uint32_t* processId);

// What a folder search reports about one item.
struct FoundFile {
    char name[kPathRoom];     // the name alone, without its folder
    uint32_t attributes;      // Windows attribute bits
    uint64_t size;
    uint64_t time;            // last write, Windows file time (UTC)
};

// Calls visit(context, item) for every item of `folder` whose name matches
// `pattern` under the platform's wildcard rules ('*' any run, '?' one
// character, letters without regard to case, "*.*" everything), in
// case-insensitive name order. "." and ".." are not reported. visit returns
// 0 to go on, anything else to stop. Returns the number of items visited, or
// -1 when the folder cannot be searched.
int FindFiles(const char* folder, const char* pattern,
              int (*visit)(void* context, const FoundFile* item), void* context);

// The platform's file-name wildcard match, as FindFiles applies it.
int MatchWildcard(const char* pattern, const char* name);

// Attributes, size and last-write time of one path. Returns 1, or 0 when it
// does not exist.
int GetFileInfo(const char* path, FoundFile* info);

// Sets attributes (Windows bits; on POSIX read-only maps to the write bits).
int SetAttributes(const char* path, uint32_t attributes);

// Sets the last-write time, leaving the other times alone.
int SetWriteTime(const char* path, uint64_t time);

// Writes out what the open file's buffer holds and sets its last-write time
// through the open handle, leaving the other times alone. Nothing written
// before it moves the time on afterwards, and a move keeps it. Returns 1, or 0.
int SetOpenWriteTime(FILE* file, uint64_t time);

// The attributes of an open file, as GetFileInfo reports them for its path.
// Returns 1, or 0.
int GetOpenAttributes(FILE* file, uint32_t* attributes);

// The user's temporary folder, ending with the separator, into dest.
int GetTempFolder(char* dest);

// Creates a file that must not exist yet (never through an existing file or
// link) and opens it for binary writing. Returns null when it exists or
// cannot be made.
FILE* CreateNewFile(const char* path);

// CreateNewFile for a file that CloseIntoNewName is to move into place. On
// Windows it may then be renamed through its handle, which refuses other
// openers that do not share that right (the C library's among them) while
// it is open: a file read back while it is open is made with CreateNewFile.
FILE* CreateNewMovableFile(const char* path);

// Opens an existing regular file ("rb" or "r+b"), shared with other readers
// and writers. Returns null when it cannot be opened or is anything but a
// file on disk (a folder, a device, a pipe): such a path holds no data.
FILE* OpenShared(const char* path, const char* mode);

// Replaces `target` by `source` in one atomic step on the same volume:
// source is flushed to disk first, so that a crash leaves the old file or the
// new one, then its folder. A link as target is followed: the file it names
// is replaced and the link stays. The file being replaced is never changed
// (its other names keep their permissions); on POSIX the new file takes its
// permissions. Returns 1, or 0 with both files left as they were.
int ReplaceFileAtomically(const char* source, const char* target);

// ReplaceFileAtomically without flushing the folder and without following a
// link (the name target itself is replaced), for an operation that replaces
// many files it has checked and flushes each of their folders once with
// FlushFolder at its end.
int ReplaceFileFlushed(const char* source, const char* target);

// Moves `source` to `target`, which must not exist, without flushing: a file
// that replaces nothing loses nothing when the machine stops. Returns 1, or 0
// with both left as they were (also when target has appeared meanwhile).
int MoveToNewName(const char* source, const char* target);

// Closes a new file made at `path` (best with CreateNewMovableFile) and
// moves it to `target`, which must not exist, as MoveToNewName does. Returns
// 1, or 0 with the file closed and left at path: it could not be written
// out, or target exists or cannot be made.
int CloseIntoNewName(FILE* file, const char* path, const char* target);

// Makes the names in `folder` durable (renames into it). Returns 1, or 0.
int FlushFolder(const char* folder);

// The path of the file that `path` names into dest (kPathRoom bytes): links
// followed to their final target, any other path as it is. Returns 1, or 0
// with dest emptied (a dangling link, or a target too long).
int ResolveLink(const char* path, char* dest);

// Test hook: how many files and folders the helpers have flushed to disk.
void GetFlushCounts(int* files, int* folders);

// 1 when the path is a symbolic link, junction or other reparse point.
int IsLinkOrReparsePoint(const char* path);

// Creates a new working file "<folder><prefix>NNNN.tmp" (at least four
// digits) for binary writing, with CreateNewMovableFile when `movable`, else
// with CreateNewFile. *counter is raised before each try; a name that is
// already taken moves it on to the next number, so a stale or planted file
// is never opened. Returns the open file with its name in path (room bytes),
// or null (path emptied) when no file could be made.
FILE* CreateNumberedFile(const char* folder, const char* prefix, int* counter, char* path,
                         size_t room, int movable);

// Flushes and closes `file`. Returns 1 when everything written reached the
// file, else 0. A null file gives 1.
int CloseChecked(FILE* file);

// Removes a file (or an empty folder). Returns 1, or 0 when nothing was
// removed.
int DeletePath(const char* path);

// Moves to an absolute offset (beyond 2 GB too). Returns 1, or 0.
int SeekFile(FILE* file, uint64_t offset);

// The length of an open file, its position unchanged; -1 on failure.
int64_t FileLength(FILE* file);

// Flushes `file` and cuts (or extends) it to `length` bytes; the position is
// then undefined until the next SeekFile. Returns 1, or 0. The add undoes a
// failed append with it.
int SetFileLength(FILE* file, uint64_t length);

// 1 when the stream is an interactive terminal (console), else 0: a file,
// a pipe or the null device is none.
int IsTerminal(FILE* file);

// The absolute form of `path` into dest (kPathRoom bytes), with "." and ".."
// parts resolved by their text (nothing needs to exist). Returns 1, or 0 with
// dest emptied when it does not fit.
int GetFullPath(const char* path, char* dest);

// The path of the running program's own file into dest (kPathRoom bytes).
// Returns 1, or 0 with dest emptied.
int GetProgramPath(char* dest);

// Opens the platform's null device for binary writing: everything written
// there is dropped. Returns null on failure.
FILE* OpenNullDevice(void);

// The order in which FindFiles reports items on every platform: names without
// regard to case, and names that differ only in case by their bytes.
int CompareListingOrder(const char* a, const char* b);

// fwrite for the archive and stream writers, so that tests can make a chosen
// write fail. Returns the number of bytes written (n, or less on failure).
size_t WriteBytes(FILE* file, const void* data, size_t n);

// Test hook: the count-th later call of WriteBytes (1 = the next one) writes
// nothing and reports failure; every call after it works again. 0 turns the
// hook off.
void FailNthWrite(int count);

// fread for the stream encoder, so that tests can make a chosen read fail and
// a stop request ends a long read at once. Returns the number of bytes read
// (fewer than n only at the end of the file), or -1 when the read failed or
// a stop was requested. n is at most 65536.
long ReadBytes(FILE* file, void* data, size_t n);

// Reads a file whole from its position into data (room bytes): until the
// file ends or room bytes have come. `expected` is the length the caller
// knows the file to have: a read that comes back short exactly there is
// taken as the end, without the further read that would confirm it. The
// reads go straight to the platform: nothing may have been read through the
// file's own buffer. Returns the number of bytes read (room: the file may
// hold more), or -1 when a read failed or a stop was requested. One call for
// the test hook below.
long ReadWhole(FILE* file, void* data, size_t room, uint64_t expected);

// One read of up to n bytes straight from the file's descriptor or handle,
// past its buffer. Returns the number of bytes read (0 at the end), or -1.
long ReadUnbuffered(FILE* file, void* data, size_t n);

// Test hook: the count-th later call of ReadBytes or ReadWhole (1 = the next
// one) fails; every call after it works again. 0 turns the hook off.
void FailNthRead(int count);

// Asks the running operation to stop at its next safe point (1), or
// withdraws the request (0). The handlers of CatchStopRequests call it.
void SetStopRequest(int on);

// 1 once a stop has been asked for, else 0.
int StopRequested(void);

// Lets Ctrl-C and SIGTERM (SIGHUP on POSIX; closing the console, logging off
// and shutting down on Windows) ask for a stop instead of ending the program
// in the middle of a write, so that an operation can put its file back
// first. A second request ends the program at once. On Windows the
// console-closing events wait for the program to end itself (the system ends
// it a few seconds later in any case).
void CatchStopRequests(void);

// Takes an exclusive lock on the open file without waiting. It lasts until
// the file is closed, and a killed program loses it. The lock never stops
// reading or writing the file's bytes; it only tells other programs that the
// file is still in use. Returns 1, or 0 when another handle holds it.
int TryLockFile(FILE* file);

// Flushes the file's buffers and has the platform write its data through to
// the disk. Returns 1, or 0.
int SyncFile(FILE* file);
