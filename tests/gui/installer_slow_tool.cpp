// Stands in for the registry tool in a test: notes how it was started (its
// command line and process id, in "toolrun.txt" beside itself) and then
// takes far longer than the installer waits for it.
#include <windows.h>

int main() {
    char path[MAX_PATH];
    DWORD n = GetModuleFileNameA(nullptr, path, MAX_PATH);
    while (n > 0 && path[n - 1] != '\\') n--;
    lstrcpynA(path + n, "toolrun.txt", MAX_PATH - (int)n);
    char text[1024];
    wsprintfA(text, "%lu\n%s", GetCurrentProcessId(), GetCommandLineA());
    HANDLE file = CreateFileA(path, GENERIC_WRITE, FILE_SHARE_READ, nullptr, CREATE_ALWAYS, 0, nullptr);
    DWORD written = 0;
    WriteFile(file, text, (DWORD)lstrlenA(text), &written, nullptr);
    CloseHandle(file);
    Sleep(120000);
    return 0;
}
