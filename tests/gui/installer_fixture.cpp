// Set-up and read-back helpers of the installer's GUI tests.
#include "tests/gui/installer_fixture.h"

#include <objbase.h>
#include <shlobj.h>

#include <gtest/gtest.h>

namespace inst {

// Both paths are ZS_BUILD_DIR plus a fixed relative part. MakeSetupFolder copies from them, and
// the install test compares the installed copies byte for byte against the same files.
std::string BuiltSetup() { return std::string(ZS_BUILD_DIR) + "\\installer\\setup.exe"; }
std::string BuiltTool() { return std::string(ZS_BUILD_DIR) + "\\tools\\ztkreg\\ztkreg.exe"; }

// Reads from the source tree (ZS_SOURCE_DIR), not the build tree. Tests compare the file the
// installer expands against these bytes.
std::string SampleText() {
    return gui::ReadFile(std::string(ZS_SOURCE_DIR) + "\\tests\\gui\\installer_data\\sample.txt");
}

// Only passes the compressed bytes on. The installer must expand them to exactly what SampleText()
// returns.
std::string SampleCompressed() {
    return gui::ReadFile(std::string(ZS_SOURCE_DIR) +
                         "\\tests\\gui\\installer_data\\lzsample.txt_");
}

// Fills the folder in this order: setup.exe, the tool when withTool is set, setup.ini, then each
// listed file. Failures are recorded with EXPECT rather than ASSERT, so the path is still returned
// and the test goes on. The FALSE argument lets CopyFileA overwrite a copy left by an earlier run,
// and the build path is printed so a missing build output is easy to see.
std::string MakeSetupFolder(const std::string& tag, const SetupFiles& files) {
    std::string folder = gui::ScratchFolder("inst_" + tag);
    EXPECT_TRUE(CopyFileA(BuiltSetup().c_str(), (folder + "\\setup.exe").c_str(), FALSE))
        << BuiltSetup();
    if (files.withTool) {
        EXPECT_TRUE(CopyFileA(BuiltTool().c_str(), (folder + "\\ztkreg.exe").c_str(), FALSE));
    }
    EXPECT_TRUE(gui::WriteFile(folder + "\\setup.ini", files.ini));
    for (const auto& file : files.files)
        EXPECT_TRUE(gui::WriteFile(folder + "\\" + file.first, file.second));
    return folder;
}

gui::Process StartSetup(const std::string& folder, const std::string& argument) {
    // The setup path is quoted so a folder with spaces stays one token. The argument follows one
    // space only when it is non-empty; for example, folder C:\t and "/S" give "C:\t\setup.exe" /S,
    // with the path in quotes.
    std::string command = "\"" + folder + "\\setup.exe\"";
    if (!argument.empty()) command += " " + argument;
    gui::Process process = gui::Launch(command, folder.c_str());
    EXPECT_NE(process.handle, nullptr) << command;
    return process;
}

HWND AnswerLicense(bool accept) {
    // 1006 is the same control the licence test reads as the licence edit box.
    HWND dialog = gui::WaitDialog("License Agreement", 1006);
    EXPECT_NE(dialog, nullptr) << "no licence dialog";
    // Nothing is clicked when the dialog never came. The dialog is returned either way, so callers
    // can tell.
    if (dialog != nullptr) gui::Click(dialog, accept ? IDOK : IDCANCEL);
    return dialog;
}

HWND WaitMainDialog(const std::string& name) {
    // For example, name "ZsTest Full" waits for the caption "Setup - ZsTest Full". The install
    // test reads control 1000 as the location field.
    HWND dialog = gui::WaitDialog(("Setup - " + name).c_str(), 1000);
    EXPECT_NE(dialog, nullptr) << "no main dialog";
    return dialog;
}

bool ExpectMessage(const char* caption, const std::string& expected, int buttonId) {
    HWND box = gui::WaitMessageBox(caption);
    EXPECT_NE(box, nullptr) << "no message box \"" << caption << "\"";
    // Returns false only when no box appeared. A text mismatch is recorded, but the box is still
    // answered so the installer is not left waiting.
    if (box == nullptr) return false;
    if (!expected.empty()) {
        EXPECT_EQ(gui::MessageText(box), expected) << caption;
    }
    gui::Answer(box, buttonId);
    return true;
}

bool ReadRegString(HKEY hive, const std::string& key, const char* name, std::string* value) {
    HKEY opened;
    // Opens the key read-only. On any failure, including a missing key or value or data larger
    // than the buffer, it returns false and leaves *value unchanged.
    if (RegOpenKeyExA(hive, key.c_str(), 0, KEY_READ, &opened) != ERROR_SUCCESS) return false;
    char data[1024] = "";
    // One byte is kept back so the terminator below always fits, even for data stored without one.
    DWORD size = sizeof data - 1;
    DWORD type = 0;
    LONG status = RegQueryValueExA(opened, name, nullptr, &type, (BYTE*)data, &size);
    RegCloseKey(opened);
    if (status != ERROR_SUCCESS) return false;
    // size counts a stored terminator, so for "ab" stored as 3 bytes this rewrites the zero
    // already at data[3]. Data stored without a terminator gets one here.
    data[size] = '\0';
    *value = data;
    return true;
}

bool KeyExists(HKEY hive, const std::string& key) {
    HKEY opened;
    // Existence is judged by opening for reading, so a key that cannot be opened with KEY_READ
    // counts as absent.
    if (RegOpenKeyExA(hive, key.c_str(), 0, KEY_READ, &opened) != ERROR_SUCCESS) return false;
    RegCloseKey(opened);
    return true;
}

void DeleteKeyTree(HKEY hive, const std::string& key) {
    HKEY opened;
    // Children go first because RegDeleteKeyA removes only keys without subkeys. Index 0 is always
    // read because each deletion moves the remaining children down.
    if (RegOpenKeyExA(hive, key.c_str(), 0, KEY_ALL_ACCESS, &opened) == ERROR_SUCCESS) {
        char child[256];
        for (;;) {
            DWORD n = sizeof child;
            if (RegEnumKeyExA(opened, 0, child, &n, nullptr, nullptr, nullptr, nullptr) !=
                ERROR_SUCCESS)
                break;
            // The open handle is passed as the hive, so the child name stays relative to this key.
            DeleteKeyTree(opened, child);
            HKEY still;
            // A child that is still present would come back at index 0 forever. When that happens,
            // the parent delete below fails and the key stays.
            if (RegOpenKeyExA(opened, child, 0, KEY_READ, &still) == ERROR_SUCCESS) {
                RegCloseKey(still);
                break;  // could not be removed: stop instead of looping
            }
        }
        RegCloseKey(opened);
    }
    RegDeleteKeyA(hive, key.c_str());
}

std::string ShellFolder(const char* role) {
    std::string value;
    // Returns the named per-user Shell Folders value, such as "Programs" or "Desktop". The read's
    // result is ignored, so a missing value gives an empty string.
    ReadRegString(HKEY_CURRENT_USER,
                  "Software\\Microsoft\\Windows\\CurrentVersion\\Explorer\\Shell Folders", role,
                  &value);
    return value;
}

std::string ShortPath(const std::string& path) {
    char out[MAX_PATH];
    DWORD n = GetShortPathNameA(path.c_str(), out, sizeof out);
    // n is 0 on error (for example, a path that does not exist) and is the needed size when the
    // buffer is too small. Both cases return the path unchanged. The tests expect the installer's
    // registry values and messages in this short form.
    return (n > 0 && n < sizeof out) ? std::string(out) : path;
}

bool ReadLink(const std::string& linkPath, LinkInfo* info) {
    // COM is initialised and released around each call. The link is loaded through IPersistFile
    // from a path converted to UTF-16 with the ANSI code page, and info is written only after a
    // successful load.
    CoInitialize(nullptr);
    IShellLinkA* link = nullptr;
    IPersistFile* file = nullptr;
    bool ok = false;
    if (SUCCEEDED(CoCreateInstance(CLSID_ShellLink, nullptr, CLSCTX_INPROC_SERVER,
                                   IID_IShellLinkA, (void**)&link))) {
        if (SUCCEEDED(link->QueryInterface(IID_IPersistFile, (void**)&file))) {
            WCHAR wide[MAX_PATH];
            MultiByteToWideChar(CP_ACP, 0, linkPath.c_str(), -1, wide, MAX_PATH);
            if (SUCCEEDED(file->Load(wide, STGM_READ))) {
                char text[MAX_PATH];
                link->GetPath(text, sizeof text, nullptr, 0);
                info->path = text;
                // Each buffer is cleared before the next getter, so a getter that writes nothing
                // gives an empty field rather than the previous one.
                text[0] = '\0';
                link->GetArguments(text, sizeof text);
                info->arguments = text;
                text[0] = '\0';
                link->GetWorkingDirectory(text, sizeof text);
                info->workingFolder = text;
                ok = true;
            }
            file->Release();
        }
        link->Release();
    }
    CoUninitialize();
    return ok;
}

std::string TempFolder() {
    char temp[MAX_PATH];
    // GetTempPathA returns the path with a trailing backslash, so callers append names directly,
    // as in TempFolder() + "deltmp.bat".
    GetTempPathA(sizeof temp, temp);
    return temp;
}

void ForgetCleanUps() {
    // Removes both batch files and the default value of the user's RunOnce key. The install test
    // expects uninstall to set that value to deltmp.bat. Missing items are ignored.
    DeleteFileA((TempFolder() + "delztksu.bat").c_str());
    DeleteFileA((TempFolder() + "deltmp.bat").c_str());
    HKEY key;
    if (RegOpenKeyExA(HKEY_CURRENT_USER, "Software\\Microsoft\\Windows\\CurrentVersion\\RunOnce", 0,
                      KEY_ALL_ACCESS, &key) == ERROR_SUCCESS) {
        RegDeleteValueA(key, "");
        RegCloseKey(key);
    }
}

}  // namespace inst
