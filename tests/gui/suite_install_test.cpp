// The suite installs itself, end to end, with the programs the build ships:
// ZentsuiteSetup.exe unpacks the setup files into a new folder of its own
// and hands off to setup.exe, which installs the suite, merges its registry
// line through ztkreg.exe and puts the folder on the user's PATH; the installed Quasp.exe takes over the ".qsp" files and
// starts the installed Kiln.exe from the folder the registry names; Kiln's
// executable unpacks again; and the uninstall shortcut takes it all away.
//
// The shipped files come from dist/ (scripts/build.sh makes them), or from
// the folder named by SUITE_DIST. With SUITE_SHOTS set to a folder, pictures
// of the screen at each step are kept there as BMP files (the demo does
// this); each step is also told on standard output.
#include <windows.h>
#include <shlobj.h>
#include <commctrl.h>
#include <gtest/gtest.h>
#include <stdio.h>
#include <stdlib.h>

#include <algorithm>
#include <deque>
#include <set>
#include <string>
#include <vector>

#include "installer/RemovalBatch.h"
#include "tests/gui/GuiDriver.h"
#include "tests/gui/installer_fixture.h"

namespace {

const char kApp[] = "Zentsuite";
const char kSettingsKey[] = "Software\\Zentrik\\Quasp";
// What setup.ini lists, and the two files that come with it.
const char* const kInstalled[] = {"Quasp.exe", "setup.exe", "Kiln.exe", "ztkreg.exe",
                                  "Zentpak.html", "setup.ini", "qsp.exe"};
const char* const kPacked[] = {"Quasp.exe", "setup.exe", "Kiln.exe", "ztkreg.exe",
                               "Zentpak.html", "setup.ini", "qsp.exe", "license.txt"};
const char kEntryKey[] = "Software\\Microsoft\\Windows\\CurrentVersion\\Uninstall\\Zentsuite";
const size_t kStubSize = 45056;
const size_t kTrailerSize = 14;

std::string Win(std::string path) {
    for (char& c : path) {
        if (c == '/') c = '\\';
    }
    return path;
}

std::string Dist() {
    const char* given = getenv("SUITE_DIST");
    return Win(given && *given ? given : ZS_SOURCE_DIR "/dist");
}

void Say(const std::string& text) {
    printf("== %s\n", text.c_str());
    fflush(stdout);
}

// A picture of the whole screen as a 24-bit BMP in SUITE_SHOTS, when set.
void Shot(const char* name) {
    const char* folder = getenv("SUITE_SHOTS");
    if (folder == nullptr || *folder == 0) return;
    Sleep(400);  // let the newest window paint itself
    int width = GetSystemMetrics(SM_CXSCREEN), height = GetSystemMetrics(SM_CYSCREEN);
    HDC screen = GetDC(nullptr);
    HDC memory = CreateCompatibleDC(screen);
    HBITMAP bitmap = CreateCompatibleBitmap(screen, width, height);
    HGDIOBJ old = SelectObject(memory, bitmap);
    BitBlt(memory, 0, 0, width, height, screen, 0, 0, SRCCOPY);
    SelectObject(memory, old);
    BITMAPINFOHEADER info = {};
    info.biSize = sizeof info;
    info.biWidth = width;
    info.biHeight = height;
    info.biPlanes = 1;
    info.biBitCount = 24;
    info.biCompression = BI_RGB;
    size_t stride = (static_cast<size_t>(width) * 3 + 3) & ~static_cast<size_t>(3);
    std::string pixels(stride * height, '\0');
    GetDIBits(memory, bitmap, 0, height, &pixels[0], reinterpret_cast<BITMAPINFO*>(&info),
              DIB_RGB_COLORS);
    DeleteObject(bitmap);
    DeleteDC(memory);
    ReleaseDC(nullptr, screen);
    BITMAPFILEHEADER file = {};
    file.bfType = 0x4D42;
    file.bfOffBits = sizeof file + sizeof info;
    file.bfSize = static_cast<DWORD>(file.bfOffBits + pixels.size());
    std::string bytes(reinterpret_cast<const char*>(&file), sizeof file);
    bytes.append(reinterpret_cast<const char*>(&info), sizeof info);
    bytes += pixels;
    gui::WriteFile(std::string(folder) + "\\" + name + ".bmp", bytes);
}

// The process that owns a window, so that a program started by another
// one can be waited for.
gui::Process OwnerOf(HWND window) {
    gui::Process process;
    if (window == nullptr) return process;
    GetWindowThreadProcessId(window, &process.id);
    process.handle = OpenProcess(SYNCHRONIZE | PROCESS_QUERY_INFORMATION | PROCESS_TERMINATE,
                                 FALSE, process.id);
    return process;
}

std::string LongPath(const std::string& path) {
    char out[MAX_PATH];
    DWORD n = GetLongPathNameA(path.c_str(), out, sizeof out);
    return (n > 0 && n < sizeof out) ? std::string(out) : path;
}

std::string ImageOf(const gui::Process& process) {
    char path[MAX_PATH] = "";
    DWORD size = sizeof path;
    if (!QueryFullProcessImageNameA(process.handle, 0, path, &size)) return "";
    return LongPath(path);
}

std::string MakeFolder(const std::string& path) {
    CreateDirectoryA(path.c_str(), nullptr);
    return path;
}

// ---- what an installation leaves, forgotten before and after

std::string ProgramGroup() { return inst::ShellFolder("Programs") + "\\" + kApp; }

void ForgetSuite() {
    inst::DeleteKeyTree(HKEY_CURRENT_USER, kEntryKey);
    inst::DeleteKeyTree(HKEY_CLASSES_ROOT, kApp);
    inst::DeleteKeyTree(HKEY_CLASSES_ROOT, kSettingsKey);
    inst::DeleteKeyTree(HKEY_CLASSES_ROOT, ".qsp");
    inst::DeleteKeyTree(HKEY_CLASSES_ROOT, "Quasp");
    gui::RemoveTree(ProgramGroup());
    inst::ForgetCleanUps();
}

// Folders under the temporary folder whose names the self-extractor's
// unpacking uses.
std::vector<std::string> PrivateFolders() {
    std::vector<std::string> names;
    WIN32_FIND_DATAA found;
    HANDLE search = FindFirstFileA((inst::TempFolder() + "ZTKSetup*").c_str(), &found);
    if (search == INVALID_HANDLE_VALUE) return names;
    do names.push_back(inst::TempFolder() + found.cFileName);
    while (FindNextFileA(search, &found));
    FindClose(search);
    return names;
}

std::string UserPath() {
    std::string value;
    return inst::ReadRegString(HKEY_CURRENT_USER, "Environment", "Path", &value) ? value : "";
}

// What Wine's own uninstaller lists: one "{key}|||name" line per entry.
std::string UninstallerList(const std::string& scratch) {
    std::string out = scratch + "\\list.txt";
    gui::Process list = gui::Launch("cmd /c uninstaller --list > \"" + out + "\"");
    gui::WaitExit(list, 20000);
    gui::Kill(list);
    return gui::ReadFile(out);
}

std::string EntryText(const char* name) {
    std::string value;
    return inst::ReadRegString(HKEY_CURRENT_USER, kEntryKey, name, &value) ? value : "<none>";
}

// Ends whatever the test started that still runs, and forgets the suite;
// the user's PATH and the boot batch file are put back as they were.
struct Cleanup {
    std::deque<gui::Process> processes;  // references stay valid as it grows
    std::string scratch;
    std::string path = UserPath();
    bool hadAutoexec = gui::FileExists("C:\\Autoexec.bat");
    std::string autoexec = gui::ReadFile("C:\\Autoexec.bat");
    ~Cleanup() {
        HKEY key;
        if (RegOpenKeyExA(HKEY_CURRENT_USER, "Environment", 0, KEY_SET_VALUE, &key) == ERROR_SUCCESS) {
            if (path.empty()) RegDeleteValueA(key, "Path");
            else RegSetValueExA(key, "Path", 0, REG_EXPAND_SZ, (const BYTE*)path.c_str(),
                                (DWORD)path.size() + 1);
            RegCloseKey(key);
        }
        if (hadAutoexec) gui::WriteFile("C:\\Autoexec.bat", autoexec);
        else DeleteFileA("C:\\Autoexec.bat");
        for (gui::Process& process : processes) gui::Kill(process);
        ForgetSuite();
        if (!scratch.empty()) gui::RemoveTree(scratch);
    }
    gui::Process& Keep(gui::Process process) {
        processes.push_back(process);
        return processes.back();
    }
};

std::string Value(const char* key, const char* name = "") {
    std::string value;
    return inst::ReadRegString(HKEY_CLASSES_ROOT, key, name, &value) ? value : "<none>";
}

void ExpectSameFiles(const std::string& folder, const std::string& dist,
                     const std::vector<std::string>& names) {
    for (const std::string& name : names) {
        EXPECT_TRUE(gui::FileExists(folder + "\\" + name)) << folder << "\\" << name;
        EXPECT_TRUE(gui::ReadFile(folder + "\\" + name) == gui::ReadFile(dist + "\\" + name))
            << name << " differs from the shipped file";
    }
}

TEST(SuiteInstall, TheSuiteInstallsItselfWorksAndGoesAway) {
    const std::string dist = Dist();
    const std::string setupExe = gui::ReadFile(dist + "\\ZentsuiteSetup.exe");
    ASSERT_GT(setupExe.size(), kStubSize + kTrailerSize)
        << dist << "\\ZentsuiteSetup.exe is missing: scripts/build.sh makes it";
    const std::vector<std::string> installed(std::begin(kInstalled), std::end(kInstalled));
    const std::vector<std::string> packed(std::begin(kPacked), std::end(kPacked));

    Cleanup cleanup;
    ForgetSuite();
    const std::string scratch = gui::ScratchFolder("suite_install");
    cleanup.scratch = scratch;
    const std::string media = MakeFolder(scratch + "\\media");
    const std::string target = scratch + "\\Zent Suite";  // made by the installer
    ASSERT_TRUE(gui::WriteFile(media + "\\ZentsuiteSetup.exe", setupExe));
    // A file of the user's with a name the installer lists, where it starts.
    ASSERT_TRUE(gui::WriteFile(media + "\\setup.ini", "the user's own"));
    const std::vector<std::string> privateBefore = PrivateFolders();

    // 1. The self-extractor: confirmation, About, then its dialog.
    Say("ZentsuiteSetup.exe (" + std::to_string(setupExe.size()) + " bytes) from " + media);
    gui::Process& stub = cleanup.Keep(
        gui::Launch("\"" + media + "\\ZentsuiteSetup.exe\"", media.c_str()));
    ASSERT_NE(stub.handle, nullptr);
    HWND confirm = gui::WaitMessageBox("ZKT Self-Extractor");
    ASSERT_NE(confirm, nullptr);
    EXPECT_EQ(gui::MessageText(confirm),
              "This will decompress all the files in ZentsuiteSetup.exe and begin the setup "
              "program.\nPress OK to continue, or Cancel to exit.");
    gui::Answer(confirm, IDOK);
    HWND about = gui::WaitDialog("About", IDOK);
    ASSERT_NE(about, nullptr);
    gui::Click(about, IDOK);
    EXPECT_TRUE(gui::WaitGone(about));
    HWND hatch = gui::WaitDialog("ZTK Self-extracting file - ZentsuiteSetup.exe", 108);
    ASSERT_NE(hatch, nullptr);
    // No folder to choose: the setup files go to a new folder of their own.
    EXPECT_EQ(gui::GetItemText(hatch, 104), inst::TempFolder());
    EXPECT_FALSE(IsWindowEnabled(GetDlgItem(hatch, 105)));
    Shot("suite-hatch");
    gui::Click(hatch, 108);

    // 2. The installer: licence, folder, the questions.
    HWND license = gui::WaitDialog("License Agreement", 1006, 20000);
    ASSERT_NE(license, nullptr);
    gui::Process& setup = cleanup.Keep(OwnerOf(license));
    std::vector<std::string> privateNow = PrivateFolders();
    ASSERT_EQ(privateNow.size(), privateBefore.size() + 1);
    std::string unpacked;
    for (const std::string& folder : privateNow) {
        if (std::find(privateBefore.begin(), privateBefore.end(), folder) == privateBefore.end())
            unpacked = folder;
    }
    EXPECT_EQ(lstrcmpiA(LongPath(ImageOf(setup)).c_str(), (unpacked + "\\setup.exe").c_str()), 0)
        << ImageOf(setup);
    Say("unpacked into " + unpacked + "; setup.exe -delete runs there");
    EXPECT_EQ(gui::GetItemText(license, 1006), gui::ReadFile(dist + "\\license.txt"));
    Shot("suite-license");
    gui::Click(license, IDOK);
    HWND mainDialog = inst::WaitMainDialog(kApp);
    ASSERT_NE(mainDialog, nullptr);
    EXPECT_EQ(gui::GetItemText(mainDialog, 1000), "C:\\Program Files\\Zentsuite");
    gui::SetItemText(mainDialog, 1000, target);
    Shot("suite-setup");
    gui::Click(mainDialog, IDOK);
    ASSERT_TRUE(inst::ExpectMessage("Create Directory?", "Directory does not exist.  Create?", IDOK));
    ASSERT_TRUE(inst::ExpectMessage("Setup", "", IDOK));  // the PATH change, for qsp.exe
    HWND done = gui::WaitMessageBox("Setup Complete", 30000);
    ASSERT_NE(done, nullptr) << "no completion message (a restart question is never answered OK here)";
    const std::string shortTarget = inst::ShortPath(target);  // the folder exists now
    EXPECT_EQ(gui::MessageText(done),
              "Zentsuite was succesfully installed to: \n\r" + shortTarget +
                  "  \n\r\n\rShortcuts to Zentsuite have been created \n\rin the Zentsuite "
                  "program group.");
    Shot("suite-installed");
    gui::Answer(done, IDOK);
    ASSERT_EQ(gui::WaitExit(setup, 20000), 0);
    EXPECT_EQ(gui::WaitExit(stub, 30000), 0);
    Say("installed into " + target + " (" + shortTarget + ")");

    // The files, byte for byte; the unpack folder gone with everything in
    // it; the user's file where the installer started untouched.
    ExpectSameFiles(target, dist, installed);
    EXPECT_EQ(PrivateFolders(), privateBefore);
    EXPECT_EQ(gui::ReadFile(media + "\\setup.ini"), "the user's own");
    // The Apps & features entry, also as Wine's own uninstaller lists it,
    // and the folder on the user's PATH.
    EXPECT_EQ(EntryText("DisplayName"), "Zentsuite");
    EXPECT_EQ(EntryText("DisplayVersion"), "4.5");
    EXPECT_EQ(EntryText("Publisher"), "Zentrik");
    EXPECT_EQ(EntryText("UninstallString"), "\"" + target + "\\setup.exe\" -uninstall");
    EXPECT_NE(UninstallerList(scratch).find("|||Zentsuite"), std::string::npos);
    EXPECT_NE(UserPath().find(target), std::string::npos) << UserPath();
    // The record, and the registry line merged through ztkreg.exe, which
    // runs on its own after setup has paused for it.
    EXPECT_EQ(Value(kApp), shortTarget);
    EXPECT_TRUE(gui::WaitUntil([&] { return Value(kSettingsKey) == shortTarget; }))
        << Value(kSettingsKey);
    inst::LinkInfo link;
    ASSERT_TRUE(inst::ReadLink(ProgramGroup() + "\\Quasp.lnk", &link));
    EXPECT_EQ(lstrcmpiA(LongPath(link.path).c_str(), (target + "\\Quasp.exe").c_str()), 0) << link.path;
    inst::LinkInfo uninstallLink;
    ASSERT_TRUE(inst::ReadLink(ProgramGroup() + "\\Uninstall Zentsuite.lnk", &uninstallLink));
    EXPECT_EQ(lstrcmpiA(LongPath(uninstallLink.path).c_str(), (target + "\\setup.exe").c_str()), 0);
    EXPECT_EQ(uninstallLink.arguments, " -uninstall");

    // 3. The installed Quasp on the archive inside ZentsuiteSetup.exe: it
    // registers itself for ".qsp" files from the folder the registry names.
    const std::string work = MakeFolder(scratch + "\\work");
    const std::string archivePath = work + "\\suite.qsp";
    const std::string archive =
        setupExe.substr(kStubSize, setupExe.size() - kStubSize - kTrailerSize);
    ASSERT_TRUE(gui::WriteFile(archivePath, archive));
    gui::Process& quasp = cleanup.Keep(
        gui::Launch("\"" + target + "\\Quasp.exe\" " + archivePath, target.c_str()));
    HWND window = gui::WaitWindow("Quasp", nullptr, gui::kWaitMs, quasp.id);
    ASSERT_NE(window, nullptr);
    HWND list = nullptr;
    EXPECT_TRUE(gui::WaitUntil([&] {
        list = GetDlgItem(window, 999);
        return list != nullptr && gui::ListCount(list) == (int)packed.size();
    }));
    ASSERT_NE(list, nullptr);
    std::set<std::string> listed, expected(packed.begin(), packed.end());
    for (int i = 0, n = gui::ListCount(list); i < n; ++i) listed.insert(gui::ListText(list, i, 0));
    EXPECT_EQ(listed, expected);
    EXPECT_EQ(Value("Quasp"), "Quasp File");
    EXPECT_EQ(Value(".qsp"), "Quasp");
    EXPECT_EQ(Value("Quasp\\DefaultIcon"), shortTarget + "\\Quasp.exe,0");
    EXPECT_EQ(Value("Quasp\\shell\\open\\command"), shortTarget + "\\Quasp.exe %1");
    EXPECT_EQ(Value("Quasp\\shell\\expand"), "E&xpand");
    EXPECT_EQ(Value("Quasp\\shell\\expand\\command"), shortTarget + "\\Quasp.exe /e %1");
    Shot("suite-quasp");
    Say("Quasp.exe lists " + std::to_string(listed.size()) + " entries of " + archivePath);

    // Create Self-Extractor: Kiln from the installed folder, on this archive.
    gui::Command(window, 40009);
    HWND kilnDialog = gui::WaitDialog("ZTK Self-Extractor Creator", 106);
    ASSERT_NE(kilnDialog, nullptr);
    gui::Process& kiln = cleanup.Keep(OwnerOf(kilnDialog));
    EXPECT_EQ(lstrcmpiA(ImageOf(kiln).c_str(), (target + "\\Kiln.exe").c_str()), 0) << ImageOf(kiln);
    EXPECT_EQ(gui::GetItemText(kilnDialog, 104), archivePath);
    Shot("suite-kiln");
    gui::Click(kilnDialog, 106);
    HWND created = gui::WaitMessageBox("ZTK Self-Extractor Creator", gui::kWaitMs, 106);
    ASSERT_NE(created, nullptr);
    const std::string built = work + "\\suite.exe";
    EXPECT_EQ(gui::MessageText(created), "The self-extracting file\n" + built + " was created.");
    gui::Answer(created, IDOK);
    EXPECT_EQ(gui::WaitExit(kiln), 0);
    PostMessageA(window, WM_CLOSE, 0, 0);
    EXPECT_EQ(gui::WaitExit(quasp), 0);
    // The same stub and archive as the setup executable; the builder's own
    // trailer: folder "none", no flags.
    const std::string builtBytes = gui::ReadFile(built);
    ASSERT_EQ(builtBytes.size(), setupExe.size());
    EXPECT_TRUE(builtBytes.compare(0, kStubSize + archive.size(), setupExe, 0,
                                   kStubSize + archive.size()) == 0);
    EXPECT_EQ(builtBytes.substr(builtBytes.size() - kTrailerSize),
              std::string("none\0\0\0\x04\0\0\0\0\xB0\0", kTrailerSize));
    Say("Kiln.exe made " + built + " (" + std::to_string(builtBytes.size()) + " bytes)");

    // 4. That executable unpacks everything where it is started.
    const std::string again = MakeFolder(scratch + "\\again");
    ASSERT_TRUE(CopyFileA(built.c_str(), (again + "\\suite.exe").c_str(), FALSE));
    gui::Process& second = cleanup.Keep(gui::Launch("\"" + again + "\\suite.exe\"", again.c_str()));
    HWND secondDialog = gui::WaitDialog("ZTK Self-extracting file - suite.exe", 108);
    ASSERT_NE(secondDialog, nullptr);
    EXPECT_EQ(gui::GetItemText(secondDialog, 104), again);
    gui::Click(secondDialog, 108);
    HWND summary = gui::WaitMessageBox("ZTK Self-Extractor", 30000);
    ASSERT_NE(summary, nullptr);
    EXPECT_EQ(gui::MessageText(summary), std::to_string(packed.size()) + " files decompressed to " + again);
    gui::Answer(summary, IDOK);
    EXPECT_EQ(gui::WaitExit(second), 0);
    ExpectSameFiles(again, dist, packed);
    Say("suite.exe unpacked " + std::to_string(packed.size()) + " files into " + again);

    // 5. The uninstall, as its shortcut starts it; never restart.
    gui::Process& uninstall = cleanup.Keep(gui::Launch(
        "\"" + uninstallLink.path + "\"" + uninstallLink.arguments,
        uninstallLink.workingFolder.c_str()));
    HWND confirmUninstall = gui::WaitDialog("UnInstalling Zentsuite", 1009);
    ASSERT_NE(confirmUninstall, nullptr);
    EXPECT_EQ(gui::GetItemText(confirmUninstall, 1009), "This will uninstall Zentsuite");
    gui::Click(confirmUninstall, IDOK);
    HWND uninstalled = gui::WaitMessageBox("UnInstall complete", 30000);
    ASSERT_NE(uninstalled, nullptr);
    Shot("suite-uninstalled");
    gui::Answer(uninstalled, IDCANCEL);
    EXPECT_EQ(gui::WaitExit(uninstall, 20000), 0);

    EXPECT_FALSE(gui::FileExists(ProgramGroup()));
    EXPECT_EQ(Value(kApp), "<none>");
    EXPECT_EQ(EntryText("DisplayName"), "<none>");
    EXPECT_EQ(UserPath().find(target), std::string::npos) << UserPath();
    EXPECT_TRUE(gui::WaitUntil([&] { return Value(kSettingsKey) == "<none>"; }))
        << Value(kSettingsKey);
    for (const std::string& name : installed) {
        if (name != "setup.exe") {
            EXPECT_FALSE(gui::FileExists(target + "\\" + name)) << name;
        }
    }
    EXPECT_FALSE(gui::FileExists(target + "\\Setup.reg"));
    // What the running setup.exe could not remove is left to the next
    // logon: both clean-ups, the uninstall's first.
    char first[2048];
    int n = BuildRemovalBatch(unpacked.c_str(), first, sizeof first);
    ASSERT_GT(n, 0);
    size_t length = 0;
    char* both = UpdateRemovalBatch(first, (size_t)n, uninstallLink.workingFolder.c_str(), &length);
    ASSERT_NE(both, nullptr);
    EXPECT_EQ(gui::ReadFile(inst::TempFolder() + "delztksu.bat"), std::string(both, length));
    free(both);
    n = BuildStartBatch(inst::TempFolder().c_str(), first, sizeof first);
    ASSERT_GT(n, 0);
    EXPECT_EQ(gui::ReadFile(inst::TempFolder() + "deltmp.bat"), std::string(first, n));
    std::string runOnce;
    EXPECT_TRUE(inst::ReadRegString(HKEY_CURRENT_USER,
                                    "Software\\Microsoft\\Windows\\CurrentVersion\\RunOnce", "",
                                    &runOnce));
    EXPECT_EQ(runOnce, inst::TempFolder() + "deltmp.bat");
    Say("uninstalled: files, shortcuts and registry record gone; setup.exe and its "
        "folders left to the next logon");
}

// Scripted: the suite installs with every default into the folder /D=
// names, without a window, and goes away again through the quiet
// uninstall its Apps & features entry gives.
TEST(SuiteInstall, UnattendedInstallAndUninstall) {
    const std::string dist = Dist();
    const std::string setupExe = dist + "\\ZentsuiteSetup.exe";
    ASSERT_TRUE(gui::FileExists(setupExe)) << "scripts/build.sh makes it";
    const std::vector<std::string> installed(std::begin(kInstalled), std::end(kInstalled));
    Cleanup cleanup;
    ForgetSuite();
    const std::string scratch = gui::ScratchFolder("suite_unattended");
    cleanup.scratch = scratch;
    const std::string target = "C:\\Some Folder";
    gui::RemoveTree(target);
    const std::vector<std::string> privateBefore = PrivateFolders();

    gui::Process& run = cleanup.Keep(gui::Launch("\"" + setupExe + "\" /S /D=" + target, scratch.c_str()));
    ASSERT_NE(run.handle, nullptr);
    bool shown = false;
    for (int waited = 0; waited < 60000; waited += 20) {
        if (WaitForSingleObject(run.handle, 20) == WAIT_OBJECT_0) break;
        for (HWND window : gui::WindowsOf(0)) {
            char caption[256] = "";
            GetWindowTextA(window, caption, sizeof caption);
            // Nothing of the self-extractor or the installer may show.
            if (strstr(caption, "Setup") || strstr(caption, "Self-") || strstr(caption, "ZKT"))
                shown = true;
        }
    }
    EXPECT_EQ(gui::WaitExit(run, 1000), 0);
    EXPECT_FALSE(shown) << "a window was shown";
    ExpectSameFiles(target, dist, installed);
    EXPECT_EQ(PrivateFolders(), privateBefore);
    const std::string shortTarget = inst::ShortPath(target);
    EXPECT_EQ(Value(kApp), shortTarget);
    EXPECT_EQ(Value(kSettingsKey), shortTarget);
    EXPECT_TRUE(gui::FileExists(ProgramGroup() + "\\Quasp.lnk"));
    EXPECT_EQ(UserPath().find(target), std::string::npos) << "PATH changed without /PATH";
    EXPECT_EQ(EntryText("InstallLocation"), target);
    const std::string quiet = EntryText("QuietUninstallString");
    EXPECT_EQ(quiet, "\"" + target + "\\setup.exe\" -uninstall /S");
    EXPECT_NE(UninstallerList(scratch).find("|||Zentsuite"), std::string::npos);
    Say("ZentsuiteSetup.exe /S /D=" + target + " installed the suite without a window");

    const std::string log = scratch + "\\uninstall.log";
    gui::Process& uninstall = cleanup.Keep(gui::Launch(quiet + " /LOG=" + log, scratch.c_str()));
    EXPECT_EQ(gui::WaitExit(uninstall, 30000), 0);
    EXPECT_EQ(EntryText("DisplayName"), "<none>");
    EXPECT_EQ(Value(kApp), "<none>");
    EXPECT_TRUE(gui::WaitUntil([&] { return Value(kSettingsKey) == "<none>"; }));
    EXPECT_FALSE(gui::FileExists(ProgramGroup()));
    for (const std::string& name : installed) {
        if (name != "setup.exe") {
            EXPECT_FALSE(gui::FileExists(target + "\\" + name)) << name;
        }
    }
    EXPECT_EQ(UninstallerList(scratch).find("|||Zentsuite"), std::string::npos);
    const std::string text = gui::ReadFile(log);
    EXPECT_NE(text.find("removed: " + shortTarget + "\\Quasp.exe\r\n"), std::string::npos) << text;
    EXPECT_NE(text.find("uninstall entry removed: HKEY_CURRENT_USER\\" + std::string(kEntryKey)),
              std::string::npos) << text;
    EXPECT_NE(text.find("result: exit code 0\r\n"), std::string::npos) << text;
    gui::RemoveTree(target);
}

}  // namespace
