// POSIX side of the file helpers: Windows attribute bits and file times made
// from stat(), and a folder search that follows the Windows wildcard rules.
#if !defined(_WIN32)
#include "common/FileHelpers.h"

#include <dirent.h>
#include <errno.h>
#include <fcntl.h>
#include <limits.h>
#include <signal.h>
#include <spawn.h>
#include <stdlib.h>
#include <string.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <sys/types.h>
#include <sys/wait.h>
#include <time.h>
#include <unistd.h>

extern char** environ;

const char kPathSeparator = '/';

enum {
    kAttrSpecial = 0x04,        // sockets, pipes and devices look like system files
    kAttrReparsePoint = 0x400   // symbolic links, as a folder search reports them
};

// Seconds from 1 January 1601 to 1 January 1970.
static const int64_t kUnixEpochInFileTime = 11644473600LL;

static uint64_t FileTimeFromTimespec(const struct timespec& t) {
    return (uint64_t)((t.tv_sec + kUnixEpochInFileTime) * 10000000LL + t.tv_nsec / 100);
}

static struct timespec TimespecFromFileTime(uint64_t time) {
    struct timespec t;
    int64_t units = (int64_t)time;
    int64_t seconds = units / 10000000LL;
    int64_t rest = units % 10000000LL;
    t.tv_sec = (time_t)(seconds - kUnixEpochInFileTime);
    t.tv_nsec = (long)(rest * 100);
    return t;
}

// The attribute bits and size a Windows folder search would report. A link is
// reported as itself, never as what it points to, so that walks do not follow
// it; like a Windows symbolic link it has size 0.
static void DescribeStat(const char* path, const struct stat& st, FoundFile* info) {
    uint32_t attributes = 0;
    uint64_t size = 0;
    if (S_ISLNK(st.st_mode)) {
        struct stat target;
        attributes = kAttrReparsePoint;
        if (stat(path, &target) == 0 && S_ISDIR(target.st_mode)) attributes |= kAttrDirectory;
    } else if (S_ISDIR(st.st_mode)) {
        attributes = kAttrDirectory;
    } else if (S_ISREG(st.st_mode)) {
        attributes = kAttrArchive;
        size = (uint64_t)st.st_size;
    } else {
        attributes = kAttrSpecial;
    }
    if (!S_ISLNK(st.st_mode) && (st.st_mode & S_IWUSR) == 0) attributes |= kAttrReadOnly;
    info->attributes = attributes;
    info->size = size;
    info->time = FileTimeFromTimespec(st.st_mtim);
}

static void CopyName(char* dest, const char* text) {
    snprintf(dest, kPathRoom, "%s", text);
}

static const char* LastPart(const char* path) {
    const char* slash = strrchr(path, '/');
    return slash ? slash + 1 : path;
}

// The deepest folder of the last absolute path that CreateDirectoryPath found
// or made with every level a folder (not a link). Expanding an archive asks for the
// same folders again and again; for a path below this one only the levels
// past it need looking at. Changing attributes or removing anything through
// these helpers forgets it, and it is used only while it is still a plain
// folder.
static char s_madeFolder[kPathRoom];
static size_t s_madeLength = 0;

static void ForgetMadeFolder(void) {
    s_madeFolder[0] = 0;
    s_madeLength = 0;
}

// Forgets the remembered folder when `path` is it or one of the folders above
// it (a relative path might be either).
static void ForgetMadeFolderAt(const char* path) {
    size_t length = strlen(path);
    while (length > 1 && path[length - 1] == '/') --length;
    if (path[0] != '/' ||
        (length <= s_madeLength && memcmp(path, s_madeFolder, length) == 0 &&
         (s_madeFolder[length] == 0 || s_madeFolder[length] == '/' || length == 1))) {
        ForgetMadeFolder();
    }
}

// Where the level-by-level walk of `prefix` (a path with one separator
// appended) may start: past the deepest folder it shares with the remembered
// one, when that is more than the root and still a folder; else at
// `rootLength`. An expand goes down into a folder and back up to its parent
// and on to the next: each of those paths shares a folder with the last.
static size_t FirstLevelToExamine(char* prefix, size_t rootLength) {
    size_t shared = 0;
    for (size_t i = 0; i <= s_madeLength && prefix[i] != 0; ++i) {
        char made = i < s_madeLength ? s_madeFolder[i] : '/';
        if (prefix[i] != made) break;
        if (made == '/') shared = i;
    }
    if (shared < rootLength) return rootLength;
    prefix[shared] = 0;
    struct stat st;
    int folder = lstat(prefix, &st) == 0 && S_ISDIR(st.st_mode);
    prefix[shared] = '/';
    if (!folder) {
        ForgetMadeFolder();
        return rootLength;
    }
    return shared + 1;
}

int CreateDirectoryPath(char* path) {
    size_t length = strlen(path);
    if (length > 0 && path[length - 1] == '/') path[--length] = 0;
    if (length == 0) return 1;  // the file system root

    // The root is the text up to and including the first separator; for a
    // relative path that is its first component, which is never touched.
    size_t rootLength = 0;
    if (path[0] == '/' && path[1] == '/') {
        rootLength = 2;
    } else {
        const char* first = strchr(path, '/');
        if (first == 0) return 0;
        rootLength = (size_t)(first - path) + 1;
    }

    char prefix[kPathRoom];
    if (length + 1 >= sizeof prefix) return 0;
    snprintf(prefix, sizeof prefix, "%s/", path);
    int allPlain = 1;
    size_t start = path[0] == '/' ? FirstLevelToExamine(prefix, rootLength) : rootLength;
    for (size_t i = start; prefix[i] != 0; ++i) {
        if (prefix[i] != '/') continue;
        prefix[i] = 0;
        struct stat st;
        if (lstat(prefix, &st) != 0) {
            if (mkdir(prefix, 0777) != 0 && errno != EEXIST) return 0;
        } else if (S_ISDIR(st.st_mode)) {
            // An existing folder keeps its permissions: a folder its owner
            // made read-only refuses new files, and the caller reports that.
        } else {
            // Anything else is left alone; creating the next level then fails.
            allPlain = 0;
        }
        prefix[i] = '/';
    }
    if (allPlain && path[0] == '/') {
        memcpy(s_madeFolder, path, length + 1);
        s_madeLength = length;
    } else {
        ForgetMadeFolder();
    }
    return 1;
}

static int HasWildcard(const char* text) {
    return strpbrk(text, "*?") != 0;
}

static int StopAtFirst(void*, const FoundFile*) {
    return 1;
}

int PathExists(const char* path) {
    if (path == 0 || path[0] == 0) return 0;
    const char* name = LastPart(path);
    if (name[0] == 0) return 0;  // a search for "folder/" finds nothing
    if (!HasWildcard(name)) {
        struct stat st;
        return lstat(path, &st) == 0 ? 1 : 0;
    }
    char folder[kPathRoom];
    size_t folderLength = (size_t)(name - path);
    if (folderLength >= sizeof folder) return 0;
    memcpy(folder, path, folderLength);
    folder[folderLength] = 0;
    if (HasWildcard(folder)) return 0;  // wildcards only in the last part
    return FindFiles(folder, name, StopAtFirst, 0) > 0 ? 1 : 0;
}

int GetShellFolder(const char* role, char* dest) {
    dest[0] = 0;
    const char* home = getenv("HOME");
    if (home == 0 || home[0] == 0) return 0;
    int written = -1;
    if (strcmp(role, "Desktop") == 0) {
        written = snprintf(dest, kPathRoom, "%s/Desktop", home);
    } else if (strcmp(role, "Programs") == 0) {
        written = snprintf(dest, kPathRoom, "%s/.local/share/applications", home);
    }
    if (written < 0 || written >= kPathRoom) {
        dest[0] = 0;
        return 0;
    }
    return 1;
}

int StartCommand(const char* commandLine, int show, uint32_t* processId) {
    (void)show;  // there is no window state to apply
    char* argv[] = {(char*)"sh", (char*)"-c", (char*)commandLine, 0};
    pid_t pid = 0;
    if (posix_spawn(&pid, "/bin/sh", 0, 0, argv, environ) != 0) return 0;
    if (processId != 0) *processId = (uint32_t)pid;
    return 1;
}

struct NameList {
    char* text;      // names back to back, each zero-terminated
    size_t used;
    size_t room;
    size_t* starts;  // offset of each name in text
    size_t count;
    size_t slots;
};

static int AddName(NameList* list, const char* name) {
    size_t length = strlen(name) + 1;
    if (list->used + length > list->room) {
        size_t room = list->room ? list->room * 2 : 4096;
        while (room < list->used + length) room *= 2;
        char* text = (char*)realloc(list->text, room);
        if (text == 0) return 0;
        list->text = text;
        list->room = room;
    }
    if (list->count == list->slots) {
        size_t slots = list->slots ? list->slots * 2 : 64;
        size_t* starts = (size_t*)realloc(list->starts, slots * sizeof(size_t));
        if (starts == 0) return 0;
        list->starts = starts;
        list->slots = slots;
    }
    memcpy(list->text + list->used, name, length);
    list->starts[list->count++] = list->used;
    list->used += length;
    return 1;
}

static const char* s_sortText;  // qsort offers no context argument

static int CompareStarts(const void* a, const void* b) {
    return CompareListingOrder(s_sortText + *(const size_t*)a, s_sortText + *(const size_t*)b);
}

int FindFiles(const char* folder, const char* pattern,
              int (*visit)(void* context, const FoundFile* item), void* context) {
    const char* dirPath = (folder == 0 || folder[0] == 0) ? "." : folder;
    DIR* dir = opendir(dirPath);
    if (dir == 0) return -1;

    NameList list = {0, 0, 0, 0, 0, 0};
    int failed = 0;
    struct dirent* item;
    while ((item = readdir(dir)) != 0) {
        const char* name = item->d_name;
        if (strcmp(name, ".") == 0 || strcmp(name, "..") == 0) continue;
        if (strlen(name) >= kPathRoom || !MatchWildcard(pattern, name)) continue;
        if (!AddName(&list, name)) {
            failed = 1;
            break;
        }
    }
    closedir(dir);

    int visited = failed ? -1 : 0;
    if (!failed && list.count > 0) {
        s_sortText = list.text;
        qsort(list.starts, list.count, sizeof(size_t), CompareStarts);
        size_t folderLength = strlen(dirPath);
        int needsSeparator = folderLength > 0 && dirPath[folderLength - 1] != '/';
        for (size_t i = 0; i < list.count; ++i) {
            const char* name = list.text + list.starts[i];
            char path[2 * kPathRoom];
            snprintf(path, sizeof path, "%s%s%s", dirPath, needsSeparator ? "/" : "", name);
            struct stat st;
            if (lstat(path, &st) != 0) continue;  // gone since the listing
            FoundFile found;
            CopyName(found.name, name);
            DescribeStat(path, st, &found);
            ++visited;
            if (visit(context, &found) != 0) break;
        }
    }
    free(list.text);
    free(list.starts);
    return visited;
}

int GetFileInfo(const char* path, FoundFile* info) {
    struct stat st;
    if (lstat(path, &st) != 0) return 0;
    CopyName(info->name, LastPart(path));
    DescribeStat(path, st, info);
    return 1;
}

int SetAttributes(const char* path, uint32_t attributes) {
    ForgetMadeFolderAt(path);
    struct stat st;
    if (lstat(path, &st) != 0 || S_ISLNK(st.st_mode)) return 0;
    mode_t mode = st.st_mode & 07777;
    if (attributes & kAttrReadOnly) {
        mode &= ~(mode_t)(S_IWUSR | S_IWGRP | S_IWOTH);
    } else {
        mode |= S_IWUSR;
    }
    if (mode == (st.st_mode & 07777)) return 1;
    return chmod(path, mode) == 0 ? 1 : 0;
}

int SetWriteTime(const char* path, uint64_t time) {
    struct timespec times[2];
    times[0].tv_sec = 0;
    times[0].tv_nsec = UTIME_OMIT;
    times[1] = TimespecFromFileTime(time);
    return utimensat(AT_FDCWD, path, times, AT_SYMLINK_NOFOLLOW) == 0 ? 1 : 0;
}

int SetOpenWriteTime(FILE* file, uint64_t time) {
    if (fflush(file) != 0) return 0;
    struct timespec times[2];
    times[0].tv_sec = 0;
    times[0].tv_nsec = UTIME_OMIT;
    times[1] = TimespecFromFileTime(time);
    return futimens(fileno(file), times) == 0 ? 1 : 0;
}

int GetOpenAttributes(FILE* file, uint32_t* attributes) {
    struct stat st;
    if (fstat(fileno(file), &st) != 0) return 0;
    FoundFile info;
    DescribeStat("", st, &info);  // an open file is never a link
    *attributes = info.attributes;
    return 1;
}

int GetTempFolder(char* dest) {
    const char* folder = getenv("TMPDIR");
    if (folder == 0 || folder[0] == 0) folder = "/tmp";
    size_t length = strlen(folder);
    int written = snprintf(dest, kPathRoom, "%s%s", folder,
                           folder[length - 1] == '/' ? "" : "/");
    if (written < 0 || written >= kPathRoom) {
        dest[0] = 0;
        return 0;
    }
    return 1;
}

FILE* CreateNewFile(const char* path) {
    int fd = open(path, O_WRONLY | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC, 0666);
    if (fd < 0) return 0;
    FILE* file = fdopen(fd, "wb");
    if (file == 0) close(fd);
    return file;
}

FILE* CreateNewMovableFile(const char* path) {
    return CreateNewFile(path);  // renamed by name, open or not
}

FILE* OpenShared(const char* path, const char* mode) {
    int flags = strchr(mode, '+') != 0 ? O_RDWR : O_RDONLY;
    // Not blocking while it is looked at: opening a pipe would wait for a
    // writer. On a regular file the flag changes nothing, so it is left set.
    int fd = open(path, flags | O_NONBLOCK | O_CLOEXEC);
    if (fd < 0) return 0;
    struct stat st;
    if (fstat(fd, &st) != 0 || !S_ISREG(st.st_mode)) {
        close(fd);
        errno = EISDIR;
        return 0;
    }
    FILE* file = fdopen(fd, mode);
    if (file == 0) close(fd);
    return file;
}

long ReadUnbuffered(FILE* file, void* data, size_t n) {
    ssize_t got;
    do {
        got = read(fileno(file), data, n);
    } while (got < 0 && errno == EINTR);
    return got < 0 ? -1 : (long)got;
}

int SeekFile(FILE* file, uint64_t offset) {
    return fseeko(file, (off_t)offset, SEEK_SET) == 0 ? 1 : 0;
}

int64_t FileLength(FILE* file) {
    struct stat st;
    if (fflush(file) != 0 || fstat(fileno(file), &st) != 0) return -1;
    return (int64_t)st.st_size;
}

int IsTerminal(FILE* file) {
    return isatty(fileno(file)) ? 1 : 0;
}

// Appends one path part to dest (length *used), resolving "." and "..".
static int AppendPart(char* dest, size_t* used, const char* part, size_t length) {
    if (length == 0 || (length == 1 && part[0] == '.')) return 1;
    if (length == 2 && part[0] == '.' && part[1] == '.') {
        while (*used > 1 && dest[*used - 1] != '/') --*used;
        if (*used > 1) --*used;  // drop the separator too, never the root
        dest[*used] = 0;
        return 1;
    }
    size_t separator = dest[*used - 1] == '/' ? 0 : 1;
    if (*used + separator + length >= kPathRoom) return 0;
    if (separator) dest[(*used)++] = '/';
    memcpy(dest + *used, part, length);
    *used += length;
    dest[*used] = 0;
    return 1;
}

static int AppendParts(char* dest, size_t* used, const char* text) {
    while (*text != 0) {
        const char* end = strchr(text, '/');
        size_t length = end ? (size_t)(end - text) : strlen(text);
        if (!AppendPart(dest, used, text, length)) return 0;
        text += length;
        if (*text == '/') ++text;
    }
    return 1;
}

int GetFullPath(const char* path, char* dest) {
    char current[kPathRoom];
    size_t used = 1;
    dest[0] = '/';
    dest[1] = 0;
    int ok = 1;
    if (path[0] != '/') {
        ok = getcwd(current, sizeof current) != 0 && AppendParts(dest, &used, current);
    }
    if (ok) ok = AppendParts(dest, &used, path);
    if (!ok) dest[0] = 0;
    return ok;
}

int GetProgramPath(char* dest) {
    ssize_t length = readlink("/proc/self/exe", dest, kPathRoom);
    if (length <= 0 || length >= kPathRoom) {
        dest[0] = 0;
        return 0;
    }
    dest[length] = 0;
    return 1;
}

FILE* OpenNullDevice(void) {
    return fopen("/dev/null", "wb");
}

static int s_flushedFiles = 0;
static int s_flushedFolders = 0;

static int SyncPath(const char* path, int flags) {
    int fd = open(path, flags | O_CLOEXEC);
    if (fd < 0) return 0;
    int ok = fsync(fd) == 0;
    close(fd);
    if (ok && (flags & O_DIRECTORY) != 0) {
        ++s_flushedFolders;
    } else if (ok) {
        ++s_flushedFiles;
    }
    return ok;
}

void GetFlushCounts(int* files, int* folders) {
    *files = s_flushedFiles;
    *folders = s_flushedFolders;
}

int FlushFolder(const char* folder) {
    return SyncPath(folder[0] != 0 ? folder : ".", O_RDONLY | O_DIRECTORY);
}

// The folder of `path` into folder (kPathRoom bytes): "." for a bare name.
static void FolderOf(const char* path, char* folder) {
    snprintf(folder, kPathRoom, "%s", path);
    char* slash = strrchr(folder, '/');
    if (slash == folder) {
        folder[1] = 0;
    } else if (slash != 0) {
        *slash = 0;
    } else {
        snprintf(folder, kPathRoom, ".");
    }
}

int ResolveLink(const char* path, char* dest) {
    struct stat st;
    if (lstat(path, &st) != 0 || !S_ISLNK(st.st_mode)) {
        if (strlen(path) >= kPathRoom) {
            dest[0] = 0;
            return 0;
        }
        snprintf(dest, kPathRoom, "%s", path);
        return 1;
    }
    char resolved[PATH_MAX];
    if (realpath(path, resolved) == 0 || strlen(resolved) >= kPathRoom) {
        dest[0] = 0;
        return 0;
    }
    snprintf(dest, kPathRoom, "%s", resolved);
    return 1;
}

// Swaps source in for the name target. The old file is only unlinked by the
// rename: its other names, mode and owner stay.
int ReplaceFileFlushed(const char* source, const char* target) {
    // The replacement keeps the permissions of the file it replaces (an
    // executable stays executable), as a rewrite in place would.
    struct stat old;
    if (lstat(target, &old) == 0 && S_ISREG(old.st_mode) &&
        chmod(source, old.st_mode & 07777) != 0) {
        return 0;
    }
    if (!SyncPath(source, O_RDONLY)) return 0;
    return rename(source, target) == 0 ? 1 : 0;
}

int ReplaceFileAtomically(const char* source, const char* target) {
    char replaced[kPathRoom];
    if (!ResolveLink(target, replaced) || !ReplaceFileFlushed(source, replaced)) return 0;
    // Make the new name itself durable; a failure here no longer undoes the
    // replacement, which has already happened.
    char folder[kPathRoom];
    FolderOf(replaced, folder);
    (void)FlushFolder(folder);
    return 1;
}

int CloseIntoNewName(FILE* file, const char* path, const char* target) {
    return CloseChecked(file) && MoveToNewName(path, target) ? 1 : 0;
}

int MoveToNewName(const char* source, const char* target) {
    if (renameat2(AT_FDCWD, source, AT_FDCWD, target, RENAME_NOREPLACE) == 0) return 1;
    if (errno != EINVAL && errno != ENOSYS) return 0;
    // A file system without the no-replace rename: a new link fails on an
    // existing name just as well.
    if (link(source, target) != 0) return 0;
    if (unlink(source) == 0) return 1;
    (void)unlink(target);  // back to the one name it had
    return 0;
}

int IsLinkOrReparsePoint(const char* path) {
    struct stat st;
    return lstat(path, &st) == 0 && S_ISLNK(st.st_mode) ? 1 : 0;
}

int DeletePath(const char* path) {
    ForgetMadeFolderAt(path);
    if (unlink(path) == 0) return 1;
    if (errno != EISDIR && errno != EPERM) return 0;
    return rmdir(path) == 0 ? 1 : 0;
}

int SetFileLength(FILE* file, uint64_t length) {
    if (fflush(file) != 0) return 0;
    return ftruncate(fileno(file), (off_t)length) == 0 ? 1 : 0;
}

// A first request asks the operation to stop; a second one ends the program
// the usual way.
static void OnStopSignal(int number) {
    if (StopRequested()) {
        signal(number, SIG_DFL);
        raise(number);
        return;
    }
    SetStopRequest(1);
}

void CatchStopRequests(void) {
    struct sigaction action;
    memset(&action, 0, sizeof action);
    action.sa_handler = OnStopSignal;
    sigemptyset(&action.sa_mask);
    const int numbers[] = {SIGINT, SIGTERM, SIGHUP};
    for (int number : numbers) sigaction(number, &action, 0);
}

int TryLockFile(FILE* file) {
    return flock(fileno(file), LOCK_EX | LOCK_NB) == 0 ? 1 : 0;
}

int SyncFile(FILE* file) {
    return fflush(file) == 0 && fsync(fileno(file)) == 0 ? 1 : 0;
}

#endif  // !_WIN32
