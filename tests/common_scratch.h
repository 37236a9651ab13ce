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

#include "common/FileHelpers.h"

// Makes `link` a symbolic link to `target`, which must exist (a link made
// dangling is made to a file that is then removed). Wine's
// CreateSymbolicLink makes nothing, so under Wine the host's ln makes it on
// the host's names of both paths. Returns false where no link can be made
// (Windows itself): a test then skips.
inline bool MakeLink(const std::string& target, const std::string& link) {
#ifdef _WIN32
    typedef char*(CDECL * UnixName)(const WCHAR*);
    typedef WCHAR*(CDECL * DosName)(const char*);
    HMODULE kernel = GetModuleHandleA("kernel32.dll");
    UnixName unixName = (UnixName)(void*)GetProcAddress(kernel, "wine_get_unix_file_name");
    DosName dosName = (DosName)(void*)GetProcAddress(kernel, "wine_get_dos_file_name");
    if (unixName == nullptr || dosName == nullptr) return false;
    std::string names[2] = {target, link};
    for (std::string& name : names) {
        WCHAR wide[kPathRoom];
        MultiByteToWideChar(CP_ACP, 0, name.c_str(), -1, wide, kPathRoom);
        char* host = unixName(wide);
        if (host == nullptr) return false;
        name = host;
        HeapFree(GetProcessHeap(), 0, host);
    }
    WCHAR* ln = dosName("/bin/ln");
    if (ln == nullptr) return false;
    std::wstring command = L"\"" + std::wstring(ln) + L"\" -s \"";
    HeapFree(GetProcessHeap(), 0, ln);
    for (const std::string& name : names) {
        command += std::wstring(name.begin(), name.end()) + (&name == &names[0] ? L"\" \"" : L"\"");
    }
    STARTUPINFOW startup = {};
    startup.cb = sizeof startup;
    PROCESS_INFORMATION process;
    if (!CreateProcessW(nullptr, &command[0], nullptr, nullptr, FALSE, 0, nullptr, nullptr, &startup,
                        &process)) {
        return false;
    }
    // Wine reports no exit code for a host program: the link's name tells.
    WaitForSingleObject(process.hProcess, 10000);
    CloseHandle(process.hThread);
    CloseHandle(process.hProcess);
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
        char temp[kPathRoom];
        GetTempFolder(temp);
        char name[kPathRoom];
        // The process id keeps test processes that run side by side apart.
        snprintf(name, sizeof name, "%szs_test_%u_%u_%d", temp, ProcessId(), (unsigned)Clock(),
                 ++counter);
        path_ = name;
        RemoveTree(path_);
        char buffer[kPathRoom];
        snprintf(buffer, sizeof buffer, "%s", path_.c_str());
        CreateDirectoryPath(buffer);
    }
    ~ScratchFolder() { RemoveTree(path_); }

    const std::string& path() const { return path_; }

    // folder/name with the platform's separator; name may use '/' for
    // subfolders.
    std::string operator/(const std::string& name) const {
        std::string joined = path_ + kPathSeparator + name;
        for (char& c : joined) {
            if (c == '/' || c == '\\') c = kPathSeparator;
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
        DeletePath(path.c_str());
    }

private:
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
