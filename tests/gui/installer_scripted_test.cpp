// The installer run by scripts: /S with every default and /D=, the exit
// codes, /LOG=, the Apps & features entry (also as Wine's own uninstaller
// lists it), the user's PATH, "-uninstall /S"; and what such runs must never
// do: load a library from the setup folder, write through a link planted at
// a target, or freeze on a wrong count.
#include <gtest/gtest.h>

#include <stdlib.h>

#include <string>
#include <vector>

#include "tests/gui/installer_fixture.h"

namespace {

// kApp names the record key and program group. kEntryKey is the per-user uninstall entry, and
// kValuesKey is the key that line1 merges into.
const char kApp[] = "ZsScripted";
const char kEntryKey[] = "Software\\Microsoft\\Windows\\CurrentVersion\\Uninstall\\ZsScripted";
const char kValuesKey[] = "Software\\ZsScripted";

std::string Description(const std::string& location, const std::string& extra = "") {
    // version and publisher reappear as DisplayVersion and Publisher in the uninstall entry.
    // setup.exe and setup.ini are listed as files but come from MakeSetupFolder.
    return "[APPNAME]\r\nname=ZsScripted\r\nversion=2.1\r\npublisher=Zs Makers\r\n"
           "[DEFAULT_LOCATION]\r\nlocation=" + location + "\r\n"
           "[NUMBER_OF_FILES]\r\nfiles=4\r\nshortcuts=2\r\nreg_lines=2\r\n"
           "[AUTOEXEC]\r\nChangeAutoexec=1\r\n" + extra +
           "[FILES]\r\nfile1=a.txt\r\norgfile1=a.txt\r\nshortcut1=Read A\r\n"
           "file2=setup.exe\r\norgfile2=setup.exe\r\nshortcut2=Uninstall ZsScripted\r\n"
           "file3=lzsample.txt_\r\norgfile3=sample.txt\r\n"
           "file4=setup.ini\r\norgfile4=setup.ini\r\n"
           "[REGISTRY]\r\nline1=[HKEY_CURRENT_USER\\Software\\ZsScripted]\r\n"
           "line2=\"Folder\"=\"SETUP_LOCATION\"\r\n";
}

inst::SetupFiles Files(const std::string& location) {
    inst::SetupFiles files;
    files.ini = Description(location);
    // With setup.exe and setup.ini added by the fixture, all four listed files exist. ztkreg.exe
    // is also copied but not listed.
    files.files = {{"a.txt", "file a"}, {"lzsample.txt_", inst::SampleCompressed()}};
    return files;
}

// Waits for the end of a run that must show nothing; returns its exit code
// and notes in *shown whether a window of it was ever visible.
int WaitUnattended(gui::Process& process, bool* shown, int timeoutMs = 30000) {
    *shown = false;
    // Each step waits up to 20 ms for the process to end, then looks for any window owned by its
    // id. Only the wait time is counted, so real time may exceed timeoutMs.
    for (int waited = 0; waited < timeoutMs; waited += 20) {
        if (WaitForSingleObject(process.handle, 20) == WAIT_OBJECT_0) break;
        if (!gui::WindowsOf(process.id).empty()) *shown = true;
    }
    return gui::WaitExit(process, 1000);
}

std::string UserPath() {
    std::string value;
    // An absent value and an empty one both give "", and AutoexecGuard treats both as no PATH.
    return inst::ReadRegString(HKEY_CURRENT_USER, "Environment", "Path", &value) ? value : "";
}

DWORD Number(const char* name) {
    // The preset is returned when the entry key cannot be opened. The query's result and type are
    // not checked.
    DWORD value = 0xFFFFFFFF;
    DWORD size = sizeof value;
    HKEY key;
    if (RegOpenKeyExA(HKEY_CURRENT_USER, kEntryKey, 0, KEY_READ, &key) == ERROR_SUCCESS) {
        RegQueryValueExA(key, name, nullptr, nullptr, (BYTE*)&value, &size);
        RegCloseKey(key);
    }
    return value;
}

std::string Text(const char* name) {
    std::string value;
    return inst::ReadRegString(HKEY_CURRENT_USER, kEntryKey, name, &value) ? value : "<none>";
}

// What Wine's own uninstaller lists: one "{key}|||name" line per entry.
std::string UninstallerList(const std::string& scratch) {
    std::string out = scratch + "\\list.txt";
    // The uninstaller's output is redirected into list.txt in scratch, and ">" replaces the file
    // on each call. The process is killed after at most 20 s in case it is still running.
    gui::Process list = gui::Launch("cmd /c uninstaller --list > \"" + out + "\"");
    gui::WaitExit(list, 20000);
    gui::Kill(list);
    return gui::ReadFile(out);
}

void Forget(const std::string& target) {
    // Undoes the registry, program group and target. PATH and Autoexec.bat are left to
    // AutoexecGuard.
    inst::DeleteKeyTree(HKEY_CURRENT_USER, kEntryKey);
    inst::DeleteKeyTree(HKEY_CURRENT_USER, kValuesKey);
    inst::DeleteKeyTree(HKEY_CLASSES_ROOT, kApp);
    gui::RemoveTree(inst::ShellFolder("Programs") + "\\" + kApp);
    gui::RemoveTree(target);
}

// C:\Autoexec.bat and its backup as they were before the test.
struct AutoexecGuard {
    bool hadFile, hadBackup;
    // path holds the user's PATH as it was before the test.
    std::string file, backup, path;
    AutoexecGuard() {
        hadFile = gui::FileExists("C:\\Autoexec.bat");
        hadBackup = gui::FileExists("C:\\Autoexec.opu");
        if (hadFile) file = gui::ReadFile("C:\\Autoexec.bat");
        if (hadBackup) backup = gui::ReadFile("C:\\Autoexec.opu");
        // Saved because /PATH in the first test changes the user's PATH.
        path = UserPath();
    }
    ~AutoexecGuard() {
        if (hadFile) gui::WriteFile("C:\\Autoexec.bat", file);
        else DeleteFileA("C:\\Autoexec.bat");
        if (hadBackup) gui::WriteFile("C:\\Autoexec.opu", backup);
        else DeleteFileA("C:\\Autoexec.opu");
        HKEY key;
        if (RegOpenKeyExA(HKEY_CURRENT_USER, "Environment", 0, KEY_SET_VALUE, &key) == ERROR_SUCCESS) {
            // An empty snapshot deletes the value, so a present but empty PATH is restored as
            // absent. Otherwise it is written as REG_EXPAND_SZ including its terminator.
            if (path.empty()) RegDeleteValueA(key, "Path");
            else RegSetValueExA(key, "Path", 0, REG_EXPAND_SZ, (const BYTE*)path.c_str(),
                                (DWORD)path.size() + 1);
            RegCloseKey(key);
        }
    }
};

TEST(InstallerScripted, UnattendedInstallEntryLogAndUninstall) {
    AutoexecGuard guard;
    std::string scratch = gui::ScratchFolder("inst_scripted");
    std::string target = scratch + "\\Some Folder";
    Forget(target);
    // The default "C:\Not Used" differs from the target, so files found under target prove /D=
    // took effect.
    std::string folder = inst::MakeSetupFolder("scripted", Files("C:\\Not Used"));
    std::string log = scratch + "\\install.log";

    // /PATH makes the offered PATH change; ChangeAutoexec=1 then asks for a
    // restart, which an unattended run reports as exit code 3.
    gui::Process setup = inst::StartSetup(folder, "/S /PATH /LOG=" + log + " /D=" + target);
    bool shown = false;
    EXPECT_EQ(WaitUnattended(setup, &shown), 3);
    EXPECT_FALSE(shown) << "an unattended run showed a window";

    EXPECT_EQ(gui::ReadFile(target + "\\a.txt"), "file a");
    EXPECT_EQ(gui::ReadFile(target + "\\sample.txt"), inst::SampleText());
    // The merged registry value uses the short path, while the uninstall entry below uses the long
    // target.
    std::string shortTarget = inst::ShortPath(target);
    std::string value;
    EXPECT_TRUE(inst::ReadRegString(HKEY_CURRENT_USER, kValuesKey, "Folder", &value));
    EXPECT_EQ(value, shortTarget);
    inst::LinkInfo link;
    EXPECT_TRUE(inst::ReadLink(inst::ShellFolder("Programs") + "\\ZsScripted\\Read A.lnk", &link));
    // The unattended run makes the group shortcut but none on the desktop.
    EXPECT_FALSE(gui::FileExists(inst::ShellFolder("Desktop") + "\\Read A.lnk"));

    // The Apps & features entry.
    EXPECT_EQ(Text("DisplayName"), "ZsScripted");
    EXPECT_EQ(Text("DisplayVersion"), "2.1");
    EXPECT_EQ(Text("Publisher"), "Zs Makers");
    EXPECT_EQ(Text("InstallLocation"), target);
    EXPECT_EQ(Text("UninstallString"), "\"" + target + "\\setup.exe\" -uninstall");
    EXPECT_EQ(Text("QuietUninstallString"), "\"" + target + "\\setup.exe\" -uninstall /S");
    // EstimatedSize is the four installed files' total in KB, rounded up. For example, 2600 bytes
    // gives (2600 + 1023) / 1024 = 3.
    DWORD bytes = 0;
    for (const char* name : {"a.txt", "setup.exe", "sample.txt", "setup.ini"})
        bytes += (DWORD)gui::ReadFile(target + "\\" + name).size();
    EXPECT_EQ(Number("EstimatedSize"), (bytes + 1023) / 1024);
    EXPECT_EQ(Number("NoModify"), 1u);
    EXPECT_EQ(Number("NoRepair"), 1u);
    std::string listed = UninstallerList(scratch);
    // Wine's uninstaller must list the entry under its display name.
    EXPECT_NE(listed.find("|||ZsScripted"), std::string::npos) << listed;

    // The user's PATH holds the folder once.
    std::string path = UserPath();
    EXPECT_NE(path.find(target), std::string::npos) << path;

    std::string text = gui::ReadFile(log);
    // Each expected text must appear followed by CRLF. The copy line uses the long source and
    // target paths.
    for (std::string expected :
         {"copied: " + folder + "\\a.txt -> " + target + "\\a.txt",
          "shortcut: " + inst::ShellFolder("Programs") + "\\ZsScripted\\Read A.lnk",
          std::string("registry: merged"), "uninstall entry: HKEY_CURRENT_USER\\" + std::string(kEntryKey),
          "PATH: " + target + " added to HKEY_CURRENT_USER\\Environment",
          std::string("result: exit code 3")})
        EXPECT_NE(text.find(expected + "\r\n"), std::string::npos) << expected << "\n" << text;

    // "-uninstall /S", started from another folder, as Apps & features may.
    std::string uninstallLog = scratch + "\\uninstall.log";
    // Started from scratch as its working folder, so the uninstall cannot rely on its current
    // folder to find the installation.
    gui::Process uninstall = gui::Launch("\"" + target + "\\setup.exe\" -uninstall /S /LOG=" + uninstallLog,
                                         scratch.c_str());
    // Exit code 0: removing the PATH entry does not ask for a restart.
    EXPECT_EQ(WaitUnattended(uninstall, &shown), 0);
    EXPECT_FALSE(shown);
    EXPECT_EQ(Text("DisplayName"), "<none>");
    EXPECT_FALSE(inst::KeyExists(HKEY_CURRENT_USER, kValuesKey));
    EXPECT_FALSE(inst::KeyExists(HKEY_CLASSES_ROOT, kApp));
    EXPECT_FALSE(gui::FileExists(target + "\\a.txt"));
    EXPECT_FALSE(gui::FileExists(target + "\\sample.txt"));
    EXPECT_FALSE(gui::FileExists(inst::ShellFolder("Programs") + "\\ZsScripted"));
    EXPECT_EQ(UserPath().find(target), std::string::npos) << UserPath();
    EXPECT_EQ(UninstallerList(scratch).find("|||ZsScripted"), std::string::npos);
    text = gui::ReadFile(uninstallLog);
    // Removal lines name files by the short target path, unlike the install log's copy lines.
    EXPECT_NE(text.find("removed: " + shortTarget + "\\a.txt\r\n"), std::string::npos) << text;
    EXPECT_NE(text.find("result: exit code 0\r\n"), std::string::npos) << text;
    // The setup folder is outside Forget and is removed separately.
    Forget(target);
    gui::RemoveTree(folder);
}

// Unattended failures and nothing-done runs say so in the exit code.
TEST(InstallerScripted, ExitCodesOfRunsThatDoNotInstall) {
    std::string scratch = gui::ScratchFolder("inst_codes");
    std::string target = scratch + "\\target";
    // Without lzsample.txt_, the listed file3 cannot be found.
    inst::SetupFiles missing = Files(target);
    missing.files = {{"a.txt", "file a"}};  // no lzsample.txt_
    inst::SetupFiles corrupt;
    // Only [APPNAME] is present, with no counts, location or files.
    corrupt.ini = "[APPNAME]\r\nname=ZsScripted\r\n";
    // An unknown hive after two good lines.
    inst::SetupFiles badHive = Files(target);
    // "reg_lines=2" is 11 characters. The new line3 is appended at the end of the text, which is
    // inside [REGISTRY] because Description ends with that section.
    badHive.ini.replace(badHive.ini.find("reg_lines=2"), 11, "reg_lines=3");
    badHive.ini += "line3=[HKEY_NOWHERE\\x]\r\n";
    struct Case {
        const char* what;
        inst::SetupFiles files;
        int exitCode;
    } cases[] = {
        {"missing file", missing, 2},
        {"corrupt description", corrupt, 2},
        {"registry merge refused", badHive, 2},
    };
    // Forget runs before each case, not after, so the checks after the loop see what the last case
    // (the refused merge) left behind.
    for (const Case& c : cases) {
        Forget(target);
        std::string folder = inst::MakeSetupFolder("codes", c.files);
        gui::Process setup = inst::StartSetup(folder, "/S");
        bool shown = false;
        // Each failing unattended run must exit with 2 and show no window.
        EXPECT_EQ(WaitUnattended(setup, &shown), c.exitCode) << c.what;
        EXPECT_FALSE(shown) << c.what;
        gui::RemoveTree(folder);
    }
    // The refused merge wrote nothing of the lines before the bad one, and
    // the record says the merge failed.
    EXPECT_FALSE(inst::KeyExists(HKEY_CURRENT_USER, kValuesKey));
    std::string note;
    // The record key holds a RegistryMerge note even though the merge was refused.
    EXPECT_TRUE(inst::ReadRegString(HKEY_CLASSES_ROOT, kApp, "RegistryMerge", &note));
    EXPECT_EQ(note, "failed: the registry settings were not applied");
    Forget(target);
}

// A wrong count cannot freeze the installer: the copy stops at the last
// entry really listed, at once, also for the largest count.
TEST(InstallerScripted, ACountPastTheListEndsAtOnce) {
    // 4294967295 is the largest value a 32-bit unsigned count holds. Both counts are far beyond
    // the single listed file.
    for (const char* count : {"20000", "4294967295"}) {
        std::string target = gui::ScratchFolder("inst_count_target");
        inst::SetupFiles files;
        // Only file1 is listed, and the shortcuts count has no shortcut entries at all.
        files.ini = "[APPNAME]\r\nname=ZsCount\r\n[DEFAULT_LOCATION]\r\nlocation=" + target +
                    "\r\n[NUMBER_OF_FILES]\r\nfiles=" + count +
                    "\r\nshortcuts=" + count + "\r\n[FILES]\r\nfile1=a.txt\r\norgfile1=a.txt\r\n";
        files.files = {{"a.txt", "a"}};
        std::string folder = inst::MakeSetupFolder("count", files);
        gui::Process setup = inst::StartSetup(folder, "");
        inst::AnswerLicense(true);
        HWND main = inst::WaitMainDialog("ZsCount");
        ASSERT_NE(main, nullptr);
        gui::Click(main, IDOK);
        // The installer reports the missing entries instead of searching on. The message must
        // appear and be answered.
        EXPECT_TRUE(inst::ExpectMessage("Setup Error",
                                        "One or more Setup files are missing.  Setup cannot continue.",
                                        IDOK))
            << count;
        // An interactive run ends with 0 after this error, unlike the unattended failures above.
        EXPECT_EQ(gui::WaitExit(setup), 0) << count;
        // The one real entry was still copied before the error.
        EXPECT_EQ(gui::ReadFile(target + "\\a.txt"), "a");
        // Ends the process if it is still running, before its folders are removed for the next
        // count.
        gui::Kill(setup);
        gui::RemoveTree(folder);
        gui::RemoveTree(target);
    }
}

// While files are copied and the registry tool runs, the dialog answers
// messages, and its status line moves from file to file.
TEST(InstallerScripted, TheWindowAnswersWhileFilesAreCopied) {
    // 300 files let the copy span many 50 ms polls.
    const int kFiles = 300;
    std::string target = gui::ScratchFolder("inst_busy_target");
    inst::SetupFiles files;
    files.ini = "[APPNAME]\r\nname=ZsBusy\r\n[DEFAULT_LOCATION]\r\nlocation=" + target +
                "\r\n[NUMBER_OF_FILES]\r\nfiles=" + std::to_string(kFiles) + "\r\n[FILES]\r\n";
    for (int i = 1; i <= kFiles; i++) {
        std::string name = "f" + std::to_string(i) + ".txt";
        files.ini += "file" + std::to_string(i) + "=" + name + "\r\norgfile" + std::to_string(i) + "=" +
                     name + "\r\n";
        // Each file's content is its own name; for example, f7.txt holds "f7.txt".
        files.files.push_back({name, name});
    }
    std::string folder = inst::MakeSetupFolder("busy", files);
    gui::Process setup = inst::StartSetup(folder, "");
    inst::AnswerLicense(true);
    HWND main = inst::WaitMainDialog("ZsBusy");
    ASSERT_NE(main, nullptr);
    gui::Click(main, IDOK);
    std::vector<std::string> seen;
    int answered = 0, asked = 0;
    HWND done = nullptr;
    // Polls every 50 ms for up to about 60 s, until the "Setup Complete" dialog appears.
    for (int waited = 0; waited < 60000 && done == nullptr; waited += 50) {
        DWORD_PTR result;
        // Asked only while files are being copied, the last one not yet.
        std::string status = gui::GetItemText(main, 1005);
        // rfind(..., 0) == 0 tests for the prefix. Statuses naming the last file are excluded, so
        // probes after the copying phase are not counted.
        bool copying = status.rfind("Copying:", 0) == 0 && status.find("\\f300.txt") == std::string::npos;
        if (copying) {
            asked++;
            // Succeeds only when the dialog's thread handles WM_NULL within 200 ms and is not
            // hung, which shows it keeps pumping messages while copying.
            if (SendMessageTimeoutA(main, WM_NULL, 0, 0, SMTO_ABORTIFHUNG | SMTO_BLOCK, 200, &result))
                answered++;
        }
        // Only changes are recorded, so seen holds the distinct consecutive status texts.
        if (!status.empty() && (seen.empty() || seen.back() != status)) seen.push_back(status);
        // "#32770" is the window class of standard dialogs.
        done = FindWindowA("#32770", "Setup Complete");
        Sleep(50);
    }
    ASSERT_NE(done, nullptr);
    gui::Answer(done, IDOK);
    EXPECT_EQ(gui::WaitExit(setup), 0);
    // At least three probes are required so that answered == asked cannot hold vacuously.
    EXPECT_GE(asked, 3);
    EXPECT_EQ(answered, asked) << "the dialog did not answer while copying";
    EXPECT_GE(seen.size(), 3u) << "the status line did not move";
    EXPECT_EQ(gui::ReadFile(target + "\\f300.txt"), "f300.txt");
    inst::DeleteKeyTree(HKEY_CLASSES_ROOT, "ZsBusy");
    gui::RemoveTree(inst::ShellFolder("Programs") + "\\ZsBusy");
    gui::RemoveTree(folder);
    gui::RemoveTree(target);
}

// The licence opens at its top with nothing selected.
TEST(InstallerScripted, LicenceOpensAtItsTop) {
    std::string text;
    // 200 lines are more than the box shows, so a scrolled or end-placed view would be visible.
    for (int i = 1; i <= 200; i++) text += "Licence line " + std::to_string(i) + "\r\n";
    inst::SetupFiles files;
    files.ini = "[APPNAME]\r\nname=ZsLicence\r\n[DEFAULT_LOCATION]\r\nlocation=C:\\x\r\n";
    files.files = {{"license.txt", text}};
    std::string folder = inst::MakeSetupFolder("licence", files);
    gui::Process setup = inst::StartSetup(folder, "");
    HWND dialog = gui::WaitDialog("License Agreement", 1006);
    ASSERT_NE(dialog, nullptr);
    HWND edit = GetDlgItem(dialog, 1006);
    // Starting at 1 makes 0..0 come only from the control's answer.
    DWORD start = 1, end = 1;
    // Waits, rather than checking once, for the selection to settle at an empty one at position 0.
    EXPECT_TRUE(gui::WaitUntil([&] {
        SendMessageA(edit, EM_GETSEL, (WPARAM)&start, (LPARAM)&end);
        return start == 0 && end == 0;
    })) << start << ".." << end;
    // A first visible line of 0 means the view is at the top.
    EXPECT_EQ(SendMessageA(edit, EM_GETFIRSTVISIBLELINE, 0, 0), 0);
    gui::Click(dialog, IDCANCEL);
    // Cancelling leads to this box; its text is not checked.
    inst::ExpectMessage("Setup was Canceled", "", IDOK);
    EXPECT_EQ(gui::WaitExit(setup), 0);
    gui::RemoveTree(folder);
}

// Libraries planted beside setup.exe under system names are never loaded,
// through an install (LZ expansion, shortcuts) and an uninstall.
TEST(InstallerScripted, NoLibraryIsLoadedFromTheSetupFolder) {
    std::string scratch = gui::ScratchFolder("inst_canary");
    std::string target = scratch + "\\target";
    Forget(target);
    std::string folder = inst::MakeSetupFolder("canary", Files(target));
    const char* planted[] = {"lz32", "ole32", "oleaut32", "shell32", "comctl32", "shlwapi",
                             "uxtheme", "comdlg32", "propsys", "userenv", "msimg32"};
    // Builds something like "mscoree,mshtml=;lz32,...,msimg32=n,b". The planted names are set to
    // native first, so a copy in the setup folder would be taken if that folder were searched.
    std::string overrides = "mscoree,mshtml=;";
    for (const char* name : planted) {
        // A canary that is loaded is detected by the *.loaded files searched for below.
        ASSERT_TRUE(CopyFileA(SFX_CANARY_DLL, (folder + "\\" + name + ".dll").c_str(), FALSE)) << name;
        overrides += std::string(name) + ",";
    }
    // Replaces the trailing comma left by the loop.
    overrides.back() = '=';
    overrides += "n,b";
    char saved[1024] = "";
    // The variable is set only while both runs start, because launched processes inherit it. It is
    // restored afterwards, or removed when it was empty.
    GetEnvironmentVariableA("WINEDLLOVERRIDES", saved, sizeof saved);
    SetEnvironmentVariableA("WINEDLLOVERRIDES", overrides.c_str());
    gui::Process setup = inst::StartSetup(folder, "/S");
    bool shown = false;
    int code = WaitUnattended(setup, &shown);
    // The setup folder is also the working folder, so the canaries sit in the current directory
    // too.
    gui::Process uninstall = gui::Launch("\"" + target + "\\setup.exe\" -uninstall /S", folder.c_str());
    int uninstallCode = WaitUnattended(uninstall, &shown);
    SetEnvironmentVariableA("WINEDLLOVERRIDES", saved[0] ? saved : nullptr);
    EXPECT_EQ(code, 0);  // without /PATH the PATH is not changed and no restart is needed
    EXPECT_EQ(uninstallCode, 0);
    std::vector<std::string> loaded;
    WIN32_FIND_DATAA found;
    // Collects the name of every *.loaded file in the setup folder.
    HANDLE search = FindFirstFileA((folder + "\\*.loaded").c_str(), &found);
    if (search != INVALID_HANDLE_VALUE) {
        do loaded.push_back(found.cFileName);
        while (FindNextFileA(search, &found));
        FindClose(search);
    }
    EXPECT_TRUE(loaded.empty()) << "loaded from the setup folder: " << loaded.front();
    Forget(target);
    gui::RemoveTree(folder);
}


// Run by installer_link.sh with INSTALL_LINK_DIR naming a folder whose
// target\a.txt is a link to victim.txt beside it.
TEST(InstallerLink, APlantedLinkIsReplaced) {
    const char* dir = getenv("INSTALL_LINK_DIR");
    if (dir == nullptr) GTEST_SKIP() << "run by installer_link.sh";
    std::string work = dir;
    // Converts the shell script's slashes so the path works as a Windows path.
    for (char& c : work) {
        if (c == '/') c = '\\';
    }
    std::string target = work + "\\target";
    inst::SetupFiles files;
    files.ini = "[APPNAME]\r\nname=ZsLink\r\n[DEFAULT_LOCATION]\r\nlocation=C:\\x\r\n"
                "[NUMBER_OF_FILES]\r\nfiles=1\r\n[FILES]\r\nfile1=a.txt\r\norgfile1=a.txt\r\n";
    files.files = {{"a.txt", "file a"}};
    std::string folder = inst::MakeSetupFolder("link", files);
    // Installs into the folder whose a.txt is the planted link.
    gui::Process setup = inst::StartSetup(folder, "/S /D=" + target);
    bool shown = false;
    EXPECT_EQ(WaitUnattended(setup, &shown), 0);
    // The victim's text is unchanged while a.txt holds the new bytes, so the link was replaced
    // rather than written through.
    EXPECT_EQ(gui::ReadFile(work + "\\victim.txt"), "the victim");
    EXPECT_EQ(gui::ReadFile(target + "\\a.txt"), "file a");
    inst::DeleteKeyTree(HKEY_CLASSES_ROOT, "ZsLink");
    gui::RemoveTree(inst::ShellFolder("Programs") + "\\ZsLink");
    gui::RemoveTree(folder);
}

}  // namespace
