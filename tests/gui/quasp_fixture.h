// Shared setup of the Quasp GUI tests: starting the program, hand-made
// archives (stored blocks, so that every byte is known), and the registry
// key that holds the program's settings.
#pragma once
#include <windows.h>
#include <commctrl.h>
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "tests/gui/GuiDriver.h"

namespace quasp {

const int kListId = 999;
const int kStatusId = 311;
const char kSettingsKey[] = "Software\\Zentrik\\Quasp";

inline std::string Backslashes(std::string path) {
    for (char& c : path) {
        if (c == '/') c = '\\';
    }
    return path;
}

inline std::string ProgramPath() { return Backslashes(ZS_BUILD_DIR "/manager/Quasp.exe"); }

// One running Quasp and its main controls.
struct App {
    gui::Process process;
    HWND window = nullptr;
    HWND list = nullptr;
    HWND status = nullptr;

    std::string Caption() const { return gui::GetText(window); }
    std::string Status(int part) const { return gui::StatusText(status, part); }
    std::vector<std::vector<std::string>> Rows() const { return gui::ListRows(list, 4); }
    std::vector<std::string> Names() const {
        std::vector<std::string> names;
        for (int i = 0, n = gui::ListCount(list); i < n; ++i) names.push_back(gui::ListText(list, i, 0));
        return names;
    }
};

// Starts Quasp with the command-line tail, without waiting for a window
// (for starts that end by themselves or ask first).
inline App Launch(const std::string& tail, const char* folder = nullptr) {
    App app;
    std::string line = "\"" + ProgramPath() + "\"";
    if (!tail.empty()) line += " " + tail;
    app.process = gui::Launch(line, folder);
    return app;
}

// Starts Quasp with the command-line tail and waits for its main window.
inline App Start(const std::string& tail, const char* folder = nullptr) {
    App app = Launch(tail, folder);
    app.window = gui::WaitWindow("Quasp", nullptr, gui::kWaitMs, app.process.id);
    if (!app.window) return app;
    // The window shows itself while it is being created, before its
    // children exist: wait until the list has its four columns.
    gui::WaitUntil([&] {
        HWND list = GetDlgItem(app.window, kListId);
        HWND header = list ? reinterpret_cast<HWND>(SendMessageA(list, LVM_GETHEADER, 0, 0)) : nullptr;
        return header && SendMessageA(header, HDM_GETITEMCOUNT, 0, 0) == 4 &&
               GetDlgItem(app.window, kStatusId) != nullptr;
    });
    app.list = GetDlgItem(app.window, kListId);
    app.status = GetDlgItem(app.window, kStatusId);
    return app;
}

// Asks the program to close and returns its exit code (-1: it did not end).
inline int Close(App& app, int timeoutMs = gui::kWaitMs) {
    if (app.window) PostMessageA(app.window, WM_CLOSE, 0, 0);
    int code = gui::WaitExit(app.process, timeoutMs);
    gui::Kill(app.process);
    return code;
}

// Ends the program whatever state it is in (test clean-up).
struct Guard {
    App& app;
    ~Guard() { gui::Kill(app.process); }
};

// ---- Registry

inline void DeleteClassesKey(const char* key) { RegDeleteTreeA(HKEY_CLASSES_ROOT, key); RegDeleteKeyA(HKEY_CLASSES_ROOT, key); }

// Forgets every setting and the file association, as on a first start.
inline void ResetRegistry() {
    DeleteClassesKey(kSettingsKey);
    DeleteClassesKey(".qsp");
    DeleteClassesKey("Quasp");
}

inline std::string ReadClassesValue(const char* key, const char* name) {
    HKEY handle;
    if (RegOpenKeyExA(HKEY_CLASSES_ROOT, key, 0, KEY_READ, &handle) != ERROR_SUCCESS) return "<none>";
    char text[1024] = "";
    DWORD size = sizeof text - 1;
    LONG result = RegQueryValueExA(handle, name, nullptr, nullptr, reinterpret_cast<BYTE*>(text), &size);
    RegCloseKey(handle);
    return result == ERROR_SUCCESS ? std::string(text) : std::string("<none>");
}

inline std::string Setting(const char* name) { return ReadClassesValue(kSettingsKey, name); }

inline void WriteClassesValue(const char* key, const char* name, const std::string& text) {
    HKEY handle;
    if (RegCreateKeyExA(HKEY_CLASSES_ROOT, key, 0, nullptr, 0, KEY_ALL_ACCESS, nullptr, &handle,
                        nullptr) != ERROR_SUCCESS) {
        return;
    }
    RegSetValueExA(handle, name, 0, REG_SZ, reinterpret_cast<const BYTE*>(text.c_str()),
                   static_cast<DWORD>(text.size() + 1));
    RegCloseKey(handle);
}

// ---- Archives by hand

inline void PutBE32(std::string& out, uint32_t value) {
    out += static_cast<char>(value >> 24);
    out += static_cast<char>(value >> 16);
    out += static_cast<char>(value >> 8);
    out += static_cast<char>(value);
}

// A compressed file stream made of stored blocks.
inline std::string StoredStream(const std::string& data) {
    std::string out = "KLZC";
    for (size_t at = 0; at < data.size(); at += 16384) {
        std::string piece = data.substr(at, 16384);
        uint16_t length = static_cast<uint16_t>(piece.size() + 1);
        out += static_cast<char>(length & 0xFF);
        out += static_cast<char>(length >> 8);
        out += '\x80';
        out += piece;
    }
    return out;
}

struct Entry {
    std::string name;
    std::string data;          // the file's bytes; stored as a stream unless raw
    uint32_t attributes = 0x20;
    uint64_t time = 0;         // file time (UTC)
    bool raw = false;          // data is written as the entry's data as it is
};

// The whole archive: magic, entries, and the total of the files' sizes.
inline std::string ArchiveBytes(const std::vector<Entry>& entries) {
    std::string out = "KQSP";
    uint32_t total = 0;
    for (const Entry& entry : entries) {
        std::string data = entry.raw ? entry.data : StoredStream(entry.data);
        PutBE32(out, entry.attributes);
        PutBE32(out, static_cast<uint32_t>(entry.time >> 32));
        PutBE32(out, static_cast<uint32_t>(entry.time));
        PutBE32(out, static_cast<uint32_t>(entry.name.size()));
        out += entry.name;
        PutBE32(out, static_cast<uint32_t>(data.size()));
        out += data;
        total += static_cast<uint32_t>(entry.data.size());
    }
    PutBE32(out, total);
    return out;
}

// A file time for a local wall-clock time.
inline uint64_t LocalTime(int year, int month, int day, int hour, int minute) {
    SYSTEMTIME local = {};
    local.wYear = static_cast<WORD>(year);
    local.wMonth = static_cast<WORD>(month);
    local.wDay = static_cast<WORD>(day);
    local.wHour = static_cast<WORD>(hour);
    local.wMinute = static_cast<WORD>(minute);
    FILETIME localTime, utc;
    SystemTimeToFileTime(&local, &localTime);
    LocalFileTimeToFileTime(&localTime, &utc);
    return (static_cast<uint64_t>(utc.dwHighDateTime) << 32) | utc.dwLowDateTime;
}

inline uint64_t WriteTimeOf(const std::string& path) {
    WIN32_FILE_ATTRIBUTE_DATA data;
    if (!GetFileAttributesExA(path.c_str(), GetFileExInfoStandard, &data)) return 0;
    return (static_cast<uint64_t>(data.ftLastWriteTime.dwHighDateTime) << 32) |
           data.ftLastWriteTime.dwLowDateTime;
}

inline void SetWriteTime(const std::string& path, uint64_t time) {
    HANDLE file = CreateFileA(path.c_str(), FILE_WRITE_ATTRIBUTES, 0, nullptr, OPEN_EXISTING, 0, nullptr);
    FILETIME when = {static_cast<DWORD>(time), static_cast<DWORD>(time >> 32)};
    SetFileTime(file, nullptr, nullptr, &when);
    CloseHandle(file);
}

// Selects exactly the given rows of the list.
inline void SelectOnly(HWND list, const std::vector<int>& rows) {
    for (int i = 0, n = gui::ListCount(list); i < n; ++i) gui::ListSelect(list, i, false);
    for (int row : rows) gui::ListSelect(list, row, true);
}

// Clicks a column header with the mouse messages the header control gets,
// so the list reports the click to the program itself (a WM_NOTIFY sent
// from another process is not delivered under Wine).
inline void ClickColumn(HWND list, int column) {
    HWND header = reinterpret_cast<HWND>(SendMessageA(list, LVM_GETHEADER, 0, 0));
    int x = 0;
    for (int i = 0; i < column; ++i) x += static_cast<int>(SendMessageA(list, LVM_GETCOLUMNWIDTH, i, 0));
    x += static_cast<int>(SendMessageA(list, LVM_GETCOLUMNWIDTH, column, 0)) / 2;
    LPARAM at = MAKELPARAM(x, 6);
    SendMessageA(header, WM_MOUSEMOVE, 0, at);
    SendMessageA(header, WM_LBUTTONDOWN, MK_LBUTTON, at);
    SendMessageA(header, WM_LBUTTONUP, 0, at);
}

}  // namespace quasp
