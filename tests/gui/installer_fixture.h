// Shared set-up for the installer's GUI tests: a setup folder with the
// freshly built "setup.exe" and "ztkreg.exe", a description file and the
// listed files; starting setup in it; and reading back what an installation
// leaves (links, registry values, files).
#pragma once
#include <windows.h>

#include <string>
#include <vector>

#include "tests/gui/GuiDriver.h"

namespace inst {

// The test's "setup.ini" and files; the fixture adds setup.exe and ztkreg.exe.
struct SetupFiles {
    std::string ini;
    std::vector<std::pair<std::string, std::string>> files;  // name, bytes
    bool withTool = true;                                    // copy ztkreg.exe too
};

// A fresh setup folder named after tag, filled with files. Returns its path.
std::string MakeSetupFolder(const std::string& tag, const SetupFiles& files);

// Starts setup.exe in folder with the argument text (may be empty).
gui::Process StartSetup(const std::string& folder, const std::string& argument);

// Waits for the licence dialog and accepts (true) or refuses it.
HWND AnswerLicense(bool accept);

// The main dialog of the application named name ("Setup - name").
HWND WaitMainDialog(const std::string& name);

// Waits for a message box by caption, checks its text when expected is not
// empty, answers it with buttonId. Returns false (and records a failure)
// when it did not come.
bool ExpectMessage(const char* caption, const std::string& expected, int buttonId);

// The bytes of sample.txt and its LZ-compressed form lzsample.txt_ (made by
// mscompress), kept beside the tests.
std::string SampleText();
std::string SampleCompressed();

std::string BuiltSetup();  // path of the freshly built setup.exe
std::string BuiltTool();   // and of ztkreg.exe

// Registry helpers: a string value (empty name: the default), and whether a
// key exists. hive is a predefined root.
bool ReadRegString(HKEY hive, const std::string& key, const char* name, std::string* value);
bool KeyExists(HKEY hive, const std::string& key);
void DeleteKeyTree(HKEY hive, const std::string& key);

// The current user's folder for "Programs" or "Desktop".
std::string ShellFolder(const char* role);
std::string ShortPath(const std::string& path);

// What a link file holds. Returns false when it cannot be loaded.
struct LinkInfo {
    std::string path;
    std::string arguments;
    std::string workingFolder;
};
bool ReadLink(const std::string& linkPath, LinkInfo* info);

// The temporary folder's clean-up batch files and the RunOnce value, which
// every clean-up touches; tests that look at them start from nothing.
std::string TempFolder();
void ForgetCleanUps();

}  // namespace inst
