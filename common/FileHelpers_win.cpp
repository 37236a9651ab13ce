// Win32 side of the file helpers: thin layers over the ANSI file, folder and
// process functions of kernel32. No printf family here: the stub links this.
#if defined(_WIN32)
#include <windows.h>

#include <fcntl.h>
#include <io.h>
#include <stdlib.h>
#include <string.h>

#include "common/FileHelpers.h"

const char kPathSeparator = '\\';

// Copies text into dest (room bytes). Returns 0 when it did not fit (dest
// then holds a truncated text).
static int CopyBounded(char* dest, size_t room, const char* text) {
    size_t length = strlen(text);
    if (length >= room) {
        memcpy(dest, text, room - 1);
        dest[room - 1] = 0;
        return 0;
    }
    memcpy(dest, text, length + 1);
    return 1;
}

// dest = folder + '\\' (unless folder is empty or already ends in one) + name.
static int JoinPath(char* dest, size_t room, const char* folder, const char* name) {
    size_t folderLength = strlen(folder);
    size_t nameLength = strlen(name);
    int separator = folderLength > 0 && folder[folderLength - 1] != '\\' &&
                    folder[folderLength - 1] != '/';
    size_t total = folderLength + (separator ? 1 : 0) + nameLength;
    if (total >= room) {
        dest[0] = 0;
        return 0;
    }
    memcpy(dest, folder, folderLength);
    if (separator) dest[folderLength] = '\\';
    memcpy(dest + folderLength + (separator ? 1 : 0), name, nameLength + 1);
    return 1;
}

static uint64_t FromFileTime(const FILETIME& t) {
    return ((uint64_t)t.dwHighDateTime << 32) | t.dwLowDateTime;
}

static void FillFound(FoundFile* found, const char* name, DWORD attributes,
                      DWORD sizeHigh, DWORD sizeLow, const FILETIME& written) {
    CopyBounded(found->name, sizeof found->name, name);
    found->attributes = attributes;
    found->size = ((uint64_t)sizeHigh << 32) | sizeLow;
    found->time = FromFileTime(written);
}

// The deepest folder of the last absolute path that CreateDirectoryPath found
// or made with every level a plain folder. Expanding an archive asks for the
// same folders again and again; for a path below this one only the levels
// past it need looking at (and making plain). Changing attributes or removing
// anything through these helpers forgets it, and it is used only while it is
// still a plain folder.
static char s_madeFolder[kPathRoom];
static size_t s_madeLength = 0;

static void ForgetMadeFolder(void) {
    s_madeFolder[0] = 0;
    s_madeLength = 0;
}

static int IsAbsoluteFolderPath(const char* path) {
    return (path[0] == '\\' && path[1] == '\\') || (path[0] != 0 && path[1] == ':' && path[2] == '\\');
}

// Forgets the remembered folder when `path` is it or one of the folders above
// it (a relative path might be either).
static void ForgetMadeFolderAt(const char* path) {
    size_t length = strlen(path);
    while (length > 1 && path[length - 1] == '\\') --length;
    if (!IsAbsoluteFolderPath(path) ||
        (length <= s_madeLength && _strnicmp(path, s_madeFolder, length) == 0 &&
         (s_madeFolder[length] == 0 || s_madeFolder[length] == '\\'))) {
        ForgetMadeFolder();
    }
}

// Where the level-by-level walk of `prefix` (a path with one separator
// appended) may start: past the deepest folder it shares with the remembered
// one, when that is more than the root and still a plain folder; else at
// `rootLength`. An expand goes down into a folder and back up to its parent
// and on to the next: each of those paths shares a folder with the last.
static size_t FirstLevelToExamine(char* prefix, size_t rootLength) {
    size_t shared = 0;
    for (size_t i = 0; i <= s_madeLength && prefix[i] != 0; ++i) {
        char made = i < s_madeLength ? s_madeFolder[i] : '\\';
        if (prefix[i] != made) break;
        if (made == '\\') shared = i;
    }
    if (shared < rootLength) return rootLength;
    prefix[shared] = 0;
    DWORD attributes = GetFileAttributesA(prefix);
    prefix[shared] = '\\';
    if (attributes != FILE_ATTRIBUTE_DIRECTORY) {
        ForgetMadeFolder();
        return rootLength;
    }
    return shared + 1;
}

int CreateDirectoryPath(char* path) {
    size_t length = strlen(path);
    if (length > 0 && path[length - 1] == '\\') path[--length] = 0;
    if (length == 2 && path[1] == ':' &&
        ((path[0] >= 'A' && path[0] <= 'Z') || (path[0] >= 'a' && path[0] <= 'z'))) {
        return 1;
    }

    size_t rootLength = 0;
    if (path[0] == '\\' && path[1] == '\\') {
        rootLength = 2;
    } else {
        const char* first = strchr(path, '\\');
        if (first == 0) return 0;
        rootLength = (size_t)(first - path) + 1;
    }

    char prefix[kPathRoom];
    if (length + 1 >= sizeof prefix) return 0;
    memcpy(prefix, path, length);
    prefix[length] = '\\';
    prefix[length + 1] = 0;
    int absolute = IsAbsoluteFolderPath(path);
    int allPlain = 1;
    size_t start = absolute ? FirstLevelToExamine(prefix, rootLength) : rootLength;
    for (size_t i = start; prefix[i] != 0; ++i) {
        if (prefix[i] != '\\') continue;
        prefix[i] = 0;
        WIN32_FIND_DATAA data;
        HANDLE search = FindFirstFileA(prefix, &data);
        if (search == INVALID_HANDLE_VALUE) {
            if (!CreateDirectoryA(prefix, 0)) return 0;
        } else {
            FindClose(search);
            // Existing folders become plain folders again; anything else is
            // left alone, and creating the next level then fails.
            if (IsDirectoryAttributes(data.dwFileAttributes)) {
                (void)SetFileAttributesA(prefix, FILE_ATTRIBUTE_DIRECTORY);
            } else {
                allPlain = 0;
            }
        }
        prefix[i] = '\\';
    }
    if (allPlain && absolute) {
        memcpy(s_madeFolder, path, length + 1);
        s_madeLength = length;
    } else {
        ForgetMadeFolder();
    }
    return 1;
}

int PathExists(const char* path) {
    WIN32_FIND_DATAA data;
    HANDLE search = FindFirstFileA(path, &data);
    if (search == INVALID_HANDLE_VALUE || search == 0) return 0;
    FindClose(search);
    return 1;
}

int GetShellFolder(const char* role, char* dest) {
    dest[0] = 0;
    HKEY key;
    if (RegOpenKeyExA(HKEY_CURRENT_USER,
                      "Software\\Microsoft\\Windows\\CurrentVersion\\Explorer\\Shell Folders",
                      0, KEY_QUERY_VALUE, &key) != ERROR_SUCCESS) {
        return 0;
    }
    char value[kPathRoom];
    DWORD size = sizeof value - 1;
    DWORD type = 0;
    LONG result = RegQueryValueExA(key, role, 0, &type, (BYTE*)value, &size);
    RegCloseKey(key);
    if (result != ERROR_SUCCESS) return 0;
    value[size < sizeof value ? size : sizeof value - 1] = 0;
    return CopyBounded(dest, kPathRoom, value);
}

int StartCommand(const char* commandLine, int show, uint32_t* processId) {
    char line[1024];  // CreateProcessA may write into its command line
    if (!CopyBounded(line, sizeof line, commandLine)) return 0;
    STARTUPINFOA startup;
    memset(&startup, 0, sizeof startup);
    startup.cb = sizeof startup;
    startup.dwFlags = STARTF_USESHOWWINDOW;
    startup.wShowWindow = (WORD)(show == 1 ? SW_SHOWNORMAL : SW_HIDE);
    PROCESS_INFORMATION process;
    if (!CreateProcessA(0, line, 0, 0, FALSE, CREATE_NEW_CONSOLE, 0, 0, &startup, &process)) {
        return 0;
    }
    if (processId != 0) *processId = process.dwProcessId;
    CloseHandle(process.hThread);
    CloseHandle(process.hProcess);
    return 1;
}

static int CompareFound(const void* a, const void* b) {
    return CompareListingOrder(((const FoundFile*)a)->name, ((const FoundFile*)b)->name);
}

// Windows matches patterns against short 8.3 names too, so "*.txt" could
// find "notes.txtx". Every name is listed and matched here instead, which
// gives the same items, in the same order, as the POSIX side.
int FindFiles(const char* folder, const char* pattern,
              int (*visit)(void* context, const FoundFile* item), void* context) {
    char searchPath[kPathRoom];
    if (!JoinPath(searchPath, sizeof searchPath, folder ? folder : "", "*")) return -1;
    WIN32_FIND_DATAA data;
    HANDLE search = FindFirstFileA(searchPath, &data);
    if (search == INVALID_HANDLE_VALUE) {
        return GetLastError() == ERROR_FILE_NOT_FOUND ? 0 : -1;
    }

    FoundFile* items = 0;
    size_t count = 0;
    size_t slots = 0;
    int failed = 0;
    do {
        const char* name = data.cFileName;
        if (strcmp(name, ".") == 0 || strcmp(name, "..") == 0) continue;
        if (!MatchWildcard(pattern, name)) continue;
        if (count == slots) {
            size_t more = slots ? slots * 2 : 64;
            FoundFile* grown = (FoundFile*)realloc(items, more * sizeof(FoundFile));
            if (grown == 0) {
                failed = 1;
                break;
            }
            items = grown;
            slots = more;
        }
        FillFound(&items[count++], name, data.dwFileAttributes, data.nFileSizeHigh,
                  data.nFileSizeLow, data.ftLastWriteTime);
    } while (FindNextFileA(search, &data));
    FindClose(search);

    int visited = failed ? -1 : 0;
    if (!failed && count > 0) {
        qsort(items, count, sizeof(FoundFile), CompareFound);
        for (size_t i = 0; i < count; ++i) {
            ++visited;
            if (visit(context, &items[i]) != 0) break;
        }
    }
    free(items);
    return visited;
}

int GetFileInfo(const char* path, FoundFile* info) {
    WIN32_FILE_ATTRIBUTE_DATA data;
    if (!GetFileAttributesExA(path, GetFileExInfoStandard, &data)) return 0;
    const char* name = path;
    for (const char* p = path; *p; ++p) {
        if (*p == '\\' || *p == '/' || *p == ':') name = p + 1;
    }
    FillFound(info, name, data.dwFileAttributes, data.nFileSizeHigh, data.nFileSizeLow,
              data.ftLastWriteTime);
    return 1;
}

int SetAttributes(const char* path, uint32_t attributes) {
    ForgetMadeFolderAt(path);
    return SetFileAttributesA(path, attributes) ? 1 : 0;
}

int SetWriteTime(const char* path, uint64_t time) {
    HANDLE file = CreateFileA(path, FILE_WRITE_ATTRIBUTES, FILE_SHARE_READ | FILE_SHARE_WRITE, 0,
                              OPEN_EXISTING, FILE_FLAG_BACKUP_SEMANTICS, 0);
    if (file == INVALID_HANDLE_VALUE) return 0;
    FILETIME written;
    written.dwLowDateTime = (DWORD)time;
    written.dwHighDateTime = (DWORD)(time >> 32);
    BOOL ok = SetFileTime(file, 0, 0, &written);
    CloseHandle(file);
    return ok ? 1 : 0;
}

int SetOpenWriteTime(FILE* file, uint64_t time) {
    if (fflush(file) != 0) return 0;
    HANDLE handle = (HANDLE)_get_osfhandle(_fileno(file));
    FILETIME written;
    written.dwLowDateTime = (DWORD)time;
    written.dwHighDateTime = (DWORD)(time >> 32);
    return handle != INVALID_HANDLE_VALUE && SetFileTime(handle, 0, 0, &written) ? 1 : 0;
}

typedef BOOL(WINAPI* HandleInfoFunction)(HANDLE, FILE_INFO_BY_HANDLE_CLASS, LPVOID, DWORD);

// The basic information alone: the older query of a handle also asks for
// the file's name, which costs Wine a round trip to its server and a walk
// of the path. Before Vista the attributes are not known here.
int GetOpenAttributes(FILE* file, uint32_t* attributes) {
    HandleInfoFunction query = (HandleInfoFunction)(void*)GetProcAddress(
        GetModuleHandleA("kernel32.dll"), "GetFileInformationByHandleEx");
    HANDLE handle = (HANDLE)_get_osfhandle(_fileno(file));
    FILE_BASIC_INFO info;
    if (query == 0 || handle == INVALID_HANDLE_VALUE ||
        !query(handle, FileBasicInfo, &info, sizeof info)) {
        return 0;
    }
    *attributes = info.FileAttributes;
    return 1;
}

int GetTempFolder(char* dest) {
    DWORD length = GetTempPathA(256, dest);
    if (length == 0 || length >= 256) {
        dest[0] = 0;
        return 0;
    }
    return 1;
}

// Reading its attributes too: the expand looks at what a new file has.
static FILE* CreateNew(const char* path, DWORD moreAccess) {
    HANDLE handle = CreateFileA(path, GENERIC_WRITE | FILE_READ_ATTRIBUTES | moreAccess,
                                FILE_SHARE_READ, 0, CREATE_NEW, FILE_ATTRIBUTE_NORMAL, 0);
    if (handle == INVALID_HANDLE_VALUE) return 0;
    int fd = _open_osfhandle((intptr_t)handle, _O_BINARY);
    if (fd < 0) {
        CloseHandle(handle);
        return 0;
    }
    FILE* file = _fdopen(fd, "wb");
    if (file == 0) _close(fd);
    return file;
}

FILE* CreateNewFile(const char* path) {
    return CreateNew(path, 0);
}

// The right to delete is the right to rename through the handle.
FILE* CreateNewMovableFile(const char* path) {
    return CreateNew(path, DELETE);
}

FILE* OpenShared(const char* path, const char* mode) {
    // The C library opens files shared for reading and writing. A device
    // name such as NUL opens too, but holds no data.
    FILE* file = fopen(path, mode);
    if (file != 0 && GetFileType((HANDLE)_get_osfhandle(_fileno(file))) != FILE_TYPE_DISK) {
        fclose(file);
        return 0;
    }
    return file;
}

long ReadUnbuffered(FILE* file, void* data, size_t n) {
    HANDLE handle = (HANDLE)_get_osfhandle(_fileno(file));
    DWORD got = 0;
    if (handle == INVALID_HANDLE_VALUE || n > 0x7FFFFFFF ||
        !ReadFile(handle, data, (DWORD)n, &got, 0)) {
        return -1;
    }
    return (long)got;
}

int SeekFile(FILE* file, uint64_t offset) {
    return fseeko64(file, (off64_t)offset, SEEK_SET) == 0 ? 1 : 0;
}

int64_t FileLength(FILE* file) {
    if (fflush(file) != 0) return -1;
    LARGE_INTEGER size;
    HANDLE handle = (HANDLE)_get_osfhandle(_fileno(file));
    if (handle == INVALID_HANDLE_VALUE || !GetFileSizeEx(handle, &size)) return -1;
    return (int64_t)size.QuadPart;
}

int IsTerminal(FILE* file) {
    // The C library takes every character device for a terminal, NUL too
    // (and Wine shows a Unix null device as one): only a console has a mode.
    HANDLE handle = (HANDLE)_get_osfhandle(_fileno(file));
    DWORD mode = 0;
    return handle != INVALID_HANDLE_VALUE && GetConsoleMode(handle, &mode) ? 1 : 0;
}

int GetFullPath(const char* path, char* dest) {
    DWORD length = GetFullPathNameA(path, kPathRoom, dest, 0);
    if (length == 0 || length >= kPathRoom) {
        dest[0] = 0;
        return 0;
    }
    return 1;
}

int GetProgramPath(char* dest) {
    DWORD length = GetModuleFileNameA(0, dest, kPathRoom);
    if (length == 0 || length >= kPathRoom) {
        dest[0] = 0;
        return 0;
    }
    return 1;
}

FILE* OpenNullDevice(void) {
    return fopen("NUL", "wb");
}

static int s_flushedFiles = 0;
static int s_flushedFolders = 0;

void GetFlushCounts(int* files, int* folders) {
    *files = s_flushedFiles;
    *folders = s_flushedFolders;
}

// Writes the file's data and size to disk. A move with write-through does not
// do that for a rename within a volume.
static int FlushFile(const char* path) {
    HANDLE file = CreateFileA(path, GENERIC_WRITE, FILE_SHARE_READ, 0, OPEN_EXISTING,
                              FILE_ATTRIBUTE_NORMAL, 0);
    if (file == INVALID_HANDLE_VALUE) return 0;
    BOOL ok = FlushFileBuffers(file);
    CloseHandle(file);
    if (ok) ++s_flushedFiles;
    return ok ? 1 : 0;
}

int FlushFolder(const char* folder) {
    HANDLE handle = CreateFileA(folder[0] != 0 ? folder : ".", GENERIC_READ | GENERIC_WRITE,
                                FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE, 0,
                                OPEN_EXISTING, FILE_FLAG_BACKUP_SEMANTICS, 0);
    if (handle == INVALID_HANDLE_VALUE) return 0;
    BOOL ok = FlushFileBuffers(handle);
    CloseHandle(handle);
    if (ok) ++s_flushedFolders;
    return ok ? 1 : 0;
}

typedef DWORD(WINAPI* FinalPathFunction)(HANDLE, LPSTR, DWORD, DWORD);

// The path the system itself has for the file `path` opens, links and
// junctions followed, into dest (room bytes). Returns 1, or 0 when the file
// cannot be opened or the system cannot say (before Vista).
static int FinalPath(const char* path, char* dest, size_t room) {
    FinalPathFunction finalPath = (FinalPathFunction)(void*)GetProcAddress(
        GetModuleHandleA("kernel32.dll"), "GetFinalPathNameByHandleA");
    if (finalPath == 0) return 0;
    HANDLE file = CreateFileA(path, 0, FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE, 0,
                              OPEN_EXISTING, FILE_FLAG_BACKUP_SEMANTICS, 0);
    if (file == INVALID_HANDLE_VALUE) return 0;
    char resolved[2 * kPathRoom];
    DWORD length = finalPath(file, resolved, sizeof resolved, 0);
    CloseHandle(file);
    if (length == 0 || length >= sizeof resolved) return 0;
    // \\?\C:\x is C:\x; \\?\UNC\srv\x is \\srv\x.
    const char* plain = resolved;
    if (strncmp(resolved, "\\\\?\\UNC\\", 8) == 0) {
        plain = resolved + 6;
        resolved[6] = '\\';
    } else if (strncmp(resolved, "\\\\?\\", 4) == 0) {
        plain = resolved + 4;
    }
    return CopyBounded(dest, room, plain);
}

int ResolveLink(const char* path, char* dest) {
    // A path that does not name a file yet (or on a system that cannot
    // tell) is taken as it is.
    if (FinalPath(path, dest, kPathRoom) || CopyBounded(dest, kPathRoom, path)) return 1;
    dest[0] = 0;
    return 0;
}

int ReplaceFileFlushed(const char* source, const char* target) {
    if (!FlushFile(source)) return 0;
    // Windows refuses to replace a read-only file; the attribute goes only
    // for the move, and comes back when the move fails.
    DWORD old = GetFileAttributesA(target);
    int cleared = old != INVALID_FILE_ATTRIBUTES && (old & FILE_ATTRIBUTE_READONLY) != 0 &&
                  SetFileAttributesA(target, old & ~(DWORD)FILE_ATTRIBUTE_READONLY);
    if (MoveFileExA(source, target, MOVEFILE_REPLACE_EXISTING | MOVEFILE_WRITE_THROUGH)) return 1;
    if (cleared) (void)SetFileAttributesA(target, old);
    return 0;
}

int ReplaceFileAtomically(const char* source, const char* target) {
    char replaced[kPathRoom];
    if (!ResolveLink(target, replaced) || !ReplaceFileFlushed(source, replaced)) return 0;
    char folder[kPathRoom];
    CopyBounded(folder, sizeof folder, replaced);
    char* last = strrchr(folder, '\\');
    if (last != 0) {
        last[last == folder + 2 && folder[1] == ':' ? 1 : 0] = 0;  // "C:\\" keeps its root
        (void)FlushFolder(folder);  // the move has happened; this only hastens it to disk
    }
    return 1;
}

typedef BOOL(WINAPI* SetHandleInfoFunction)(HANDLE, FILE_INFO_BY_HANDLE_CLASS, LPVOID, DWORD);

// Renames an open file (made with CreateNewMovableFile) to target, which
// must not exist. Returns 0 when it did not, also where the system cannot
// rename through a handle (before Vista).
static int RenameOpenFile(HANDLE handle, const char* target) {
    SetHandleInfoFunction set = (SetHandleInfoFunction)(void*)GetProcAddress(
        GetModuleHandleA("kernel32.dll"), "SetFileInformationByHandle");
    if (set == 0 || handle == INVALID_HANDLE_VALUE) return 0;
    WCHAR name[kPathRoom];
    WCHAR full[kPathRoom];
    if (MultiByteToWideChar(CP_ACP, MB_ERR_INVALID_CHARS, target, -1, name, kPathRoom) <= 0) {
        return 0;
    }
    DWORD length = GetFullPathNameW(name, kPathRoom, full, 0);
    if (length == 0 || length >= kPathRoom) return 0;
    union {
        FILE_RENAME_INFO info;
        char bytes[sizeof(FILE_RENAME_INFO) + kPathRoom * sizeof(WCHAR)];
    } rename;
    memset(&rename, 0, sizeof rename);
    rename.info.ReplaceIfExists = FALSE;
    rename.info.RootDirectory = 0;
    rename.info.FileNameLength = length * sizeof(WCHAR);
    memcpy(rename.info.FileName, full, (length + 1) * sizeof(WCHAR));
    return set(handle, FileRenameInfo, &rename.info, sizeof rename) ? 1 : 0;
}

int CloseIntoNewName(FILE* file, const char* path, const char* target) {
    // Renamed through its handle, the file is not opened by name once more
    // for the move. It is written out first, so that the close after the
    // rename has nothing left to write.
    if (fflush(file) == 0 && ferror(file) == 0 &&
        RenameOpenFile((HANDLE)_get_osfhandle(_fileno(file)), target)) {
        fclose(file);
        return 1;
    }
    return CloseChecked(file) && MoveToNewName(path, target) ? 1 : 0;
}

int MoveToNewName(const char* source, const char* target) {
    // Without the replace flag the move fails when target exists.
    return MoveFileExA(source, target, 0) ? 1 : 0;
}

int IsLinkOrReparsePoint(const char* path) {
    DWORD attributes = GetFileAttributesA(path);
    return attributes != INVALID_FILE_ATTRIBUTES && (attributes & FILE_ATTRIBUTE_REPARSE_POINT)
               ? 1
               : 0;
}

int DeletePath(const char* path) {
    ForgetMadeFolderAt(path);
    DWORD attributes = GetFileAttributesA(path);
    if (attributes == INVALID_FILE_ATTRIBUTES) return 0;
    if (attributes & FILE_ATTRIBUTE_DIRECTORY) return RemoveDirectoryA(path) ? 1 : 0;
    return DeleteFileA(path) ? 1 : 0;
}

int SetFileLength(FILE* file, uint64_t length) {
    if (fflush(file) != 0) return 0;
    HANDLE handle = (HANDLE)_get_osfhandle(_fileno(file));
    LARGE_INTEGER offset;
    offset.QuadPart = (LONGLONG)length;
    if (handle == INVALID_HANDLE_VALUE || !SetFilePointerEx(handle, offset, 0, FILE_BEGIN)) {
        return 0;
    }
    return SetEndOfFile(handle) ? 1 : 0;
}

// A first request asks the operation to stop. Returning from the closing
// events would let the system end the program at once, so the handler waits
// there until the program has put its files back and ended itself. A second
// request goes to the default handler, which ends the program.
static BOOL WINAPI OnConsoleEvent(DWORD event) {
    if (StopRequested()) return FALSE;
    SetStopRequest(1);
    if (event == CTRL_C_EVENT || event == CTRL_BREAK_EVENT) return TRUE;
    Sleep(INFINITE);
    return TRUE;
}

void CatchStopRequests(void) {
    SetConsoleCtrlHandler(OnConsoleEvent, TRUE);
}

// One byte far beyond any data: Windows locks keep other handles from the
// bytes they cover, and the file's own bytes must stay readable.
int TryLockFile(FILE* file) {
    HANDLE handle = (HANDLE)_get_osfhandle(_fileno(file));
    if (handle == INVALID_HANDLE_VALUE) return 0;
    OVERLAPPED at;
    ZeroMemory(&at, sizeof at);
    at.OffsetHigh = 0x7FFFFFFF;
    return LockFileEx(handle, LOCKFILE_EXCLUSIVE_LOCK | LOCKFILE_FAIL_IMMEDIATELY, 0, 1, 0, &at)
               ? 1
               : 0;
}

int SyncFile(FILE* file) {
    if (fflush(file) != 0) return 0;
    HANDLE handle = (HANDLE)_get_osfhandle(_fileno(file));
    return handle != INVALID_HANDLE_VALUE && FlushFileBuffers(handle) ? 1 : 0;
}

#endif  // _WIN32
