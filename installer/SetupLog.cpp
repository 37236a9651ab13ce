// The /LOG= file, and writing files the safe way: beside the target, then
// moved into place.
#include <windows.h>
#include <stdarg.h>

#include "installer/SetupApp.h"

namespace {

// The one log of the run: the open handle, the full path the log ends up at, and the working file
// beside it that takes the lines until LogClose moves it there.
struct Log {
    HANDLE file = INVALID_HANDLE_VALUE;
    char path[kTextRoom];
    char work[kTextRoom];
};

Log g_log;

DWORD TextLength(const char* s) {
    DWORD n = 0;
    while (s[n] != '\0') n++;
    return n;
}

}  // namespace

// Creates an empty file "zsw" + (process id mod 10000) + try number + ".~!~" in target's folder
// and leaves its name in work (kTextRoom bytes); process 12345 and try 7 give "zsw23457.~!~".
// CREATE_NEW refuses a name already taken, so up to 100 tries are made, and any other error ends
// them with work empty.
bool CreateWorkingFile(const char* target, char* work) {
    char folder[kTextRoom];
    if (FormatText(folder, sizeof folder, "%s", target) < 0) return false;
    char* name = (char*)FileNamePart(folder);
    *name = '\0';
    for (unsigned i = 0; i < 100; i++) {
        if (FormatText(work, kTextRoom, "%szsw%u%u.~!~", folder, (unsigned)GetCurrentProcessId() % 10000,
                       i) < 0)
            return false;
        HANDLE file = CreateFileA(work, GENERIC_WRITE, 0, nullptr, CREATE_NEW, FILE_ATTRIBUTE_NORMAL,
                                  nullptr);
        if (file != INVALID_HANDLE_VALUE) {
            CloseHandle(file);
            return true;
        }
        if (GetLastError() != ERROR_FILE_EXISTS && GetLastError() != ERROR_ALREADY_EXISTS) break;
    }
    work[0] = '\0';
    return false;
}

bool MoveIntoPlace(const char* work, const char* target) {
    // A working file made by CreateWorkingFile sits in the target's folder, so this is a rename
    // within one volume; when it fails the working file is deleted.
    if (MoveFileExA(work, target, MOVEFILE_REPLACE_EXISTING | MOVEFILE_WRITE_THROUGH)) return true;
    (void)DeleteFileA(work);
    return false;
}

bool WriteFileSafely(const char* path, const char* bytes, DWORD n) {
    char work[kTextRoom];
    if (!CreateWorkingFile(path, work)) return false;
    // The working file already exists and is empty, so TRUNCATE_EXISTING opens it; a failed open
    // or short write deletes it and leaves the target untouched.
    HANDLE file = CreateFileA(work, GENERIC_WRITE, 0, nullptr, TRUNCATE_EXISTING,
                              FILE_ATTRIBUTE_NORMAL, nullptr);
    DWORD written = 0;
    bool ok = file != INVALID_HANDLE_VALUE && WriteFile(file, bytes, n, &written, nullptr) &&
              written == n;
    if (file != INVALID_HANDLE_VALUE) CloseHandle(file);
    if (!ok) {
        (void)DeleteFileA(work);
        return false;
    }
    return MoveIntoPlace(work, path);
}

void LogOpen(const char* path) {
    char* filePart;
    // The full path is taken now because WinMain may later change the current folder for an
    // uninstall, so a relative /LOG= name stays relative to the starting folder.
    DWORD n = GetFullPathNameA(path, sizeof g_log.path, g_log.path, &filePart);
    if (n == 0 || n >= sizeof g_log.path || !CreateWorkingFile(g_log.path, g_log.work)) return;
    g_log.file = CreateFileA(g_log.work, GENERIC_WRITE, FILE_SHARE_READ, nullptr, TRUNCATE_EXISTING,
                             FILE_ATTRIBUTE_NORMAL, nullptr);
}

void LogLine(const char* format, ...) {
    if (g_log.file == INVALID_HANDLE_VALUE) return;
    char line[4 * kTextRoom];
    va_list args;
    va_start(args, format);
    (void)FormatTextV(line, sizeof line - 2, format, args);  // a long line is cut
    va_end(args);
    DWORD n = TextLength(line);
    // The text got two bytes less than the buffer, so CR LF always fits; it overwrites the
    // terminator, and the line is written by length.
    line[n++] = '\r';
    line[n++] = '\n';
    DWORD written = 0;
    (void)WriteFile(g_log.file, line, n, &written, nullptr);  // a full disk only loses log lines
}

// Lines reach the named log file only here, when the working file is moved over it.
void LogClose() {
    if (g_log.file == INVALID_HANDLE_VALUE) return;
    CloseHandle(g_log.file);
    g_log.file = INVALID_HANDLE_VALUE;
    (void)MoveIntoPlace(g_log.work, g_log.path);
}
