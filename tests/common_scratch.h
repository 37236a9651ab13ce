// A fresh, empty folder per test under the platform's temporary folder,
// removed with everything in it when the test ends. Paths use the platform's
// separator.
#pragma once
#include <stdio.h>
#include <string.h>
#include <time.h>
#include <unistd.h>
#ifdef _WIN32
#include <windows.h>
#endif

#include <string>
#include <vector>

#include "common/FileHelpers.h"

#ifdef _WIN32
// Runs the host's `program` (an absolute host path) under Wine with `option`
// and the host's names of `paths`, and waits for it. Returns false where it
// cannot (Windows itself). Wine reports no exit code for a host program: the
// caller looks at the result.
inline bool RunOnHost(const char* program, const char* option, std::vector<std::string> paths) {
    typedef char*(CDECL * UnixName)(const WCHAR*);
    typedef WCHAR*(CDECL * DosName)(const char*);
    HMODULE kernel = GetModuleHandleA("kernel32.dll");
    UnixName unixName = (UnixName)(void*)GetProcAddress(kernel, "wine_get_unix_file_name");
    DosName dosName = (DosName)(void*)GetProcAddress(kernel, "wine_get_dos_file_name");
    if (unixName == nullptr || dosName == nullptr) return false;
    WCHAR* dosProgram = dosName(program);
    if (dosProgram == nullptr) return false;
    std::wstring command = L"\"" + std::wstring(dosProgram) + L"\" ";
    HeapFree(GetProcessHeap(), 0, dosProgram);
    command += std::wstring(option, option + strlen(option));
    for (const std::string& path : paths) {
        WCHAR wide[kPathRoom];
        MultiByteToWideChar(CP_ACP, 0, path.c_str(), -1, wide, kPathRoom);
        char* host = unixName(wide);
        if (host == nullptr) return false;
        command += L" \"" + std::wstring(host, host + strlen(host)) + L"\"";
        HeapFree(GetProcessHeap(), 0, host);
    }
    STARTUPINFOW startup = {};
    startup.cb = sizeof startup;
    PROCESS_INFORMATION process;
    if (!CreateProcessW(nullptr, &command[0], nullptr, nullptr, FALSE, 0, nullptr, nullptr, &startup,
                        &process)) {
        return false;
    }
    WaitForSingleObject(process.hProcess, 10000);
    CloseHandle(process.hThread);
    CloseHandle(process.hProcess);
    return true;
}
#endif

// Makes `link` a symbolic link to `target`, which must exist (a link made
// dangling is made to a file that is then removed). Wine's
// CreateSymbolicLink makes nothing, so under Wine the host's ln makes it.
// Returns false where no link can be made (Windows itself): a test then
// skips.
inline bool MakeLink(const std::string& target, const std::string& link) {
#ifdef _WIN32
    if (!RunOnHost("/bin/ln", "-s", {target, link})) return false;
    for (int tries = 0; tries < 100 && !PathExists(link.c_str()); ++tries) Sleep(50);
    return PathExists(link.c_str()) != 0;
#else
    return symlink(target.c_str(), link.c_str()) == 0;
#endif
}

class ScratchFolder {
public:
    ScratchFolder() {
        static int counter = 0;
        // The system's temporary folder as the process found it: a scratch
        // folder may point TEMP into itself while it lives.
        static const std::string base = BaseFolder();
        char name[kPathRoom];
        // The process id keeps test processes that run side by side apart.
        snprintf(name, sizeof name, "%szs_test_%u_%u_%d", base.c_str(), ProcessId(),
                 (unsigned)Clock(), ++counter);
        path_ = name;
        RemoveTree(path_);
        char buffer[kPathRoom];
        snprintf(buffer, sizeof buffer, "%s", path_.c_str());
        CreateDirectoryPath(buffer);
    }
    ~ScratchFolder() { RemoveTree(path_); }

    const std::string& path() const { return path_; }

    // folder/name with the platform's separator; name may use '/' for
    // subfolders (a backslash stays: on POSIX it is a name's character).
    std::string operator/(const std::string& name) const {
        std::string joined = path_ + kPathSeparator + name;
        for (char& c : joined) {
            if (c == '/') c = kPathSeparator;
        }
        return joined;
    }

    // Writes bytes into folder/name, making its folders.
    std::string Write(const std::string& name, const std::string& bytes) const {
        std::string full = *this / name;
        std::string folder = full.substr(0, full.rfind(kPathSeparator));
        char buffer[kPathRoom];
        snprintf(buffer, sizeof buffer, "%s", folder.c_str());
        CreateDirectoryPath(buffer);
        FILE* file = fopen(full.c_str(), "wb");
        if (file != nullptr) {
            fwrite(bytes.data(), 1, bytes.size(), file);
            fclose(file);
        }
        return full;
    }

    static std::string Read(const std::string& path) {
        std::string bytes;
        FILE* file = fopen(path.c_str(), "rb");
        if (file == nullptr) return "<missing>";
        char piece[4096];
        size_t got;
        while ((got = fread(piece, 1, sizeof piece, file)) > 0) bytes.append(piece, got);
        fclose(file);
        return bytes;
    }

    static void RemoveTree(const std::string& path) {
        FoundFile info;
        if (!GetFileInfo(path.c_str(), &info)) return;
        if (IsDirectoryAttributes(info.attributes & 0x37) && !IsLinkOrReparsePoint(path.c_str())) {
            FindFiles(path.c_str(), "*", VisitRemove, (void*)&path);
        }
        SetAttributes(path.c_str(), kAttrArchive | (info.attributes & kAttrDirectory));
#ifdef _WIN32
        // Wine removes no link to a folder: the host's rm does.
        if (!DeletePath(path.c_str()) && IsLinkOrReparsePoint(path.c_str())) {
            RunOnHost("/bin/rm", "-f", {path});
        }
#else
        DeletePath(path.c_str());
#endif
    }

private:
    static std::string BaseFolder() {
        char temp[kPathRoom];
        GetTempFolder(temp);
        return temp;
    }
    static unsigned ProcessId() { return (unsigned)getpid(); }
    static unsigned Clock() {
        static unsigned seed = (unsigned)(size_t)&seed ^ (unsigned)time(nullptr);
        return seed;
    }
    static int VisitRemove(void* context, const FoundFile* item) {
        const std::string& folder = *(const std::string*)context;
        RemoveTree(folder + kPathSeparator + item->name);
        return 0;
    }
    std::string path_;
};
