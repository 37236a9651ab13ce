// Win32 side of the tool helpers: files told apart by volume serial number and
// file index, streams switched with _setmode.
#if defined(_WIN32)
#include <windows.h>

#include <fcntl.h>
#include <io.h>

#include "common/ToolHelpers.h"

// The identity of an existing file or folder, opened for no access at all so
// that neither sharing nor permissions stand in the way.
static int GetIdentity(const char* path, BY_HANDLE_FILE_INFORMATION* info) {
    HANDLE handle = CreateFileA(path, 0, FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE,
                                0, OPEN_EXISTING, FILE_FLAG_BACKUP_SEMANTICS, 0);
    if (handle == INVALID_HANDLE_VALUE) return 0;
    int ok = GetFileInformationByHandle(handle, info) ? 1 : 0;
    CloseHandle(handle);
    return ok;
}

int IsSameFile(const char* a, const char* b) {
    BY_HANDLE_FILE_INFORMATION first;
    BY_HANDLE_FILE_INFORMATION second;
    if (!GetIdentity(a, &first) || !GetIdentity(b, &second)) return 0;
    return first.dwVolumeSerialNumber == second.dwVolumeSerialNumber &&
                   first.nFileIndexHigh == second.nFileIndexHigh &&
                   first.nFileIndexLow == second.nFileIndexLow
               ? 1
               : 0;
}

int IsAbsolutePath(const char* path) {
    if (path[0] == '\\' || path[0] == '/') return 1;
    char letter = path[0];
    int isLetter = (letter >= 'A' && letter <= 'Z') || (letter >= 'a' && letter <= 'z');
    return isLetter && path[1] == ':' ? 1 : 0;
}

void UseBinaryMode(FILE* stream) {
    (void)_setmode(_fileno(stream), _O_BINARY);  // fails only for a closed stream
}

#endif  // _WIN32
