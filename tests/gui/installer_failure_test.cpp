// The installer's other endings, driven through the dialogs: the licence
// refused, Cancel before and after copying, missing and newer files, an
// unusable folder, unsafe names, a corrupt description, and the clean-up of
// a setup folder in "-delete" mode.
#include <gtest/gtest.h>

#include <stdlib.h>

#include <string>

#include "installer/RemovalBatch.h"
#include "tests/gui/installer_fixture.h"

namespace {

// Shown for a missing file in the middle of the list, for a newer installed file and for a name
// that leaves its folder.
const char kAllNotCopied[] =
    "All files were not copied!  Some of the files necessary to complete the installation are "
    "not present, or you are installing an earlier version.  Please contact you software vendor "
    "for a complete set of setup files.  Setup cannot continue.";

// Builds the text of setup.ini with its sections in a fixed order, and extra goes just before
// [FILES]. For example, Ini("A", "C:\\A", 1, "file1=x\r\n") gives
// "[APPNAME]\r\nname=A\r\n[DEFAULT_LOCATION]\r\nlocation=C:\\A\r\n[NUMBER_OF_FILES]\r\nfiles=1\r\n[FILES]\r\nfile1=x\r\n".
std::string Ini(const std::string& name, const std::string& location, int files,
                const std::string& fileLines, const std::string& extra = "") {
    return "[APPNAME]\r\nname=" + name + "\r\n[DEFAULT_LOCATION]\r\nlocation=" + location +
           "\r\n[NUMBER_OF_FILES]\r\nfiles=" + std::to_string(files) + "\r\n" + extra +
           "[FILES]\r\n" + fileLines;
}

// The three files a.txt, b.txt, c.txt listed under their own names.
std::string ThreeFiles() {
    // As the escape cases show, fileN names the source in the setup folder and orgfileN names the
    // file written into the target.
    return "file1=a.txt\r\norgfile1=a.txt\r\nfile2=b.txt\r\norgfile2=b.txt\r\n"
           "file3=c.txt\r\norgfile3=c.txt\r\n";
}

// An install run up to pressing OK in the main dialog with target typed in.
struct SetupRun {
    std::string folder;
    std::string target;
    gui::Process process;
    // Null when the main dialog never appeared. Callers assert on it before going on.
    HWND main = nullptr;
};

// Steps run in order: make the setup folder, make an empty target, start setup, accept the
// licence, wait for the main dialog, type the target into control 1000 and press OK. The run is
// returned even when the dialog is missing, so the caller can assert and clean up.
SetupRun StartAndConfirm(const std::string& tag, const std::string& name, const inst::SetupFiles& files,
                    const std::string& argument = "") {
    SetupRun run;
    run.folder = inst::MakeSetupFolder(tag, files);
    run.target = gui::ScratchFolder("inst_" + tag + "_target");
    run.process = inst::StartSetup(run.folder, argument);
    inst::AnswerLicense(true);
    run.main = inst::WaitMainDialog(name);
    if (run.main != nullptr) {
        gui::SetItemText(run.main, 1000, run.target);
        // Posted, so this returns at once. The caller waits for whatever box follows.
        gui::Click(run.main, IDOK);
    }
    return run;
}

// The whole text of a control (the driver's reader stops at 4 KB).
std::string LongText(HWND control) {
    // Asks for the length first. The extra byte gives room for the terminator that WM_GETTEXT
    // writes, and the resize to the count copied drops it.
    LRESULT n = SendMessageA(control, WM_GETTEXTLENGTH, 0, 0);
    std::string text((size_t)n + 1, '\0');
    LRESULT got = SendMessageA(control, WM_GETTEXT, (WPARAM)text.size(), (LPARAM)&text[0]);
    text.resize((size_t)got);
    return text;
}

void Forget(SetupRun& run, const std::string& name) {
    // The process is ended first, so it has stopped before its folders are removed.
    gui::Kill(run.process);
    gui::RemoveTree(run.folder);
    gui::RemoveTree(run.target);
    // The program group and the HKEY_CLASSES_ROOT key named after the program are what a completed
    // install leaves behind.
    gui::RemoveTree(inst::ShellFolder("Programs") + "\\" + name);
    inst::DeleteKeyTree(HKEY_CLASSES_ROOT, name);
}

TEST(InstallerGuiFailure, LicenceRefusedInCleanUpModeShowsTheLicenceAndCleansUp) {
    inst::ForgetCleanUps();
    std::string licence;
    // At least 10000 bytes, more than the 8192 shown, made of numbered lines so any cut shows
    // where it fell.
    for (int i = 0; licence.size() < 10000; i++) licence += "Licence line " + std::to_string(i) + "\r\n";
    inst::SetupFiles files;
    files.ini = Ini("ZsTest Refused", "C:\\Refused", 2,
                    "file1=a.txt\r\norgfile1=a.txt\r\nfile2=setup.ini\r\norgfile2=setup.ini\r\n");
    files.files = {{"a.txt", "a"}, {"license.txt", licence}, {"oembmp.bmp", "not a picture"},
                   {"keep.txt", "not listed"}};
    std::string folder = inst::MakeSetupFolder("refused", files);
    // Upper case here and lower case in the later test: both select the clean-up mode.
    gui::Process setup = inst::StartSetup(folder, "-DELETE");
    HWND licenceDialog = gui::WaitDialog("License Agreement", 1006);
    ASSERT_NE(licenceDialog, nullptr);
    // A licence of 8192 bytes or more shows exactly its first 8192.
    EXPECT_EQ(LongText(GetDlgItem(licenceDialog, 1006)), licence.substr(0, 8192));
    gui::Click(licenceDialog, IDCANCEL);
    inst::ExpectMessage("Setup was Canceled",
                        "The application was not completely setup!  To try \nagain later just "
                        "double click on the Setep.exe icon.",
                        IDOK);
    ASSERT_EQ(gui::WaitExit(setup), 0);

    // Listed files, the registry tool and the bitmap leave the setup folder. The unlisted keep.txt
    // and setup.exe stay.
    for (const char* gone : {"a.txt", "setup.ini", "ztkreg.exe", "oembmp.bmp"})
        EXPECT_FALSE(gui::FileExists(folder + "\\" + gone)) << gone;
    EXPECT_TRUE(gui::FileExists(folder + "\\keep.txt"));
    EXPECT_TRUE(gui::FileExists(folder + "\\setup.exe"));
    char expected[2048];
    // The expected batch comes from the same builder for this folder and must match byte for byte.
    int n = BuildRemovalBatch(folder.c_str(), expected, sizeof expected);
    ASSERT_GT(n, 0);
    EXPECT_EQ(gui::ReadFile(inst::TempFolder() + "delztksu.bat"), std::string(expected, n));
    std::string value;
    // The empty value name reads RunOnce's default value, which must point at deltmp.bat.
    EXPECT_TRUE(inst::ReadRegString(HKEY_CURRENT_USER,
                                    "Software\\Microsoft\\Windows\\CurrentVersion\\RunOnce", "",
                                    &value));
    EXPECT_EQ(value, inst::TempFolder() + "deltmp.bat");
    // Cleared again so the pending clean-up does not run into later tests.
    inst::ForgetCleanUps();
    gui::RemoveTree(folder);
}

TEST(InstallerGuiFailure, CancelBeforeCopyingEndsWithoutCopying) {
    inst::SetupFiles files;
    files.ini = Ini("ZsTest Cancel", "C:\\Cancel", 3, ThreeFiles());
    files.files = {{"a.txt", "a"}, {"b.txt", "b"}, {"c.txt", "c"}};
    std::string folder = inst::MakeSetupFolder("cancel", files);
    gui::Process setup = inst::StartSetup(folder, "");
    inst::AnswerLicense(true);
    HWND main = inst::WaitMainDialog("ZsTest Cancel");
    ASSERT_NE(main, nullptr);
    // A subfolder that does not exist yet. Cancel comes before OK, so it is never created.
    std::string target = gui::ScratchFolder("inst_cancel_target") + "\\New";
    gui::SetItemText(main, 1000, target);
    gui::Click(main, IDCANCEL);
    inst::ExpectMessage("Setup was Cancelled",
                        "The application was not completely setup.  You can \ntry again later by "
                        "double clicking the Setup.exe icon.",
                        IDOK);
    ASSERT_EQ(gui::WaitExit(setup), 0);
    EXPECT_FALSE(gui::FileExists(target));
    EXPECT_TRUE(gui::FileExists(folder + "\\setup.ini"));  // no clean-up without -delete
    gui::RemoveTree(folder);
}

TEST(InstallerGuiFailure, CancelAfterCopyingAsksAndTheBackdropStaysOpen) {
    const char* name = "ZsTest Late";
    inst::SetupFiles files;
    files.ini = Ini(name, "C:\\Late", 1, "file1=a.txt\r\norgfile1=a.txt\r\n",
                    "[AUTOEXEC]\r\nChangeAutoexec=1\r\n");
    files.files = {{"a.txt", "a"}};
    SetupRun run = StartAndConfirm("late", name, files);
    ASSERT_NE(run.main, nullptr);
    // Copying is done and the PATH offer waits: the backdrop ignores a close
    // request, and Cancel asks first.
    HWND offer = gui::WaitMessageBox("Setup");
    ASSERT_NE(offer, nullptr);
    HWND backdrop = gui::WaitWindow("Setup", "Setup - ZsTest Late");
    ASSERT_NE(backdrop, nullptr);
    // Posted, not sent. That the backdrop still exists afterwards shows the close request was
    // ignored.
    PostMessageA(backdrop, WM_CLOSE, 0, 0);
    // Cancel reaches the main dialog while the offer is up. Answering No to the confirmation keeps
    // setup going.
    gui::Command(run.main, IDCANCEL);
    inst::ExpectMessage("Cancel Seteup?", "Are you sure you want to cancel Setup?", IDNO);
    EXPECT_TRUE(IsWindow(backdrop));
    gui::Answer(offer, IDCANCEL);  // decline the PATH line
    inst::ExpectMessage("Setup Complete", "", IDOK);
    ASSERT_EQ(gui::WaitExit(run.process), 0);
    EXPECT_EQ(gui::ReadFile(run.target + "\\a.txt"), "a");
    Forget(run, name);
}

TEST(InstallerGuiFailure, MissingFilesStopTheInstallation) {
    struct Case {
        const char* tag;
        const char* missing;
        const char* caption;
        std::string message;
        std::vector<const char*> copied;
    } cases[] = {
        {"lastmissing", "c.txt", "Setup Error",
         "One or more Setup files are missing.  Setup cannot continue.", {"a.txt", "b.txt"}},
        {"midmissing", "b.txt", "Setup Error", kAllNotCopied, {"a.txt", "c.txt"}},
    };
    // Each case leaves out one file. With the last one missing, setup reports missing files once
    // the others are in. With the middle one missing, c.txt is still copied before the general
    // message.
    for (const Case& c : cases) {
        const char* name = "ZsTest Missing";
        inst::SetupFiles files;
        files.ini = Ini(name, "C:\\Missing", 3, ThreeFiles(),
                        "shortcuts=1\r\n[FILES]\r\nshortcut1=A\r\n");
        // Each file's content is its own name.
        for (const char* f : {"a.txt", "b.txt", "c.txt"})
            if (std::string(f) != c.missing) files.files.push_back({f, f});
        SetupRun run = StartAndConfirm(c.tag, name, files);
        ASSERT_NE(run.main, nullptr) << c.tag;
        inst::ExpectMessage(c.caption, c.message, IDOK);
        EXPECT_EQ(gui::WaitExit(run.process), 0) << c.tag;
        for (const char* f : c.copied) EXPECT_TRUE(gui::FileExists(run.target + "\\" + f)) << f;
        EXPECT_FALSE(gui::FileExists(run.target + "\\" + c.missing));
        // Nothing past the copying: no program group, no record.
        EXPECT_FALSE(gui::FileExists(inst::ShellFolder("Programs") + "\\" + name)) << c.tag;
        EXPECT_FALSE(inst::KeyExists(HKEY_CLASSES_ROOT, name)) << c.tag;
        Forget(run, name);
    }
}

TEST(InstallerGuiFailure, NewerInstalledFileIsKeptAndStopsTheInstallation) {
    const char* name = "ZsTest Newer";
    inst::SetupFiles files;
    files.ini = Ini(name, "C:\\Newer", 3, ThreeFiles());
    files.files = {{"a.txt", "a"}, {"b.txt", "old b"}, {"c.txt", "c"}};
    std::string folder = inst::MakeSetupFolder("newer", files);
    std::string target = gui::ScratchFolder("inst_newer_target");
    ASSERT_TRUE(gui::WriteFile(target + "\\b.txt", "newer b"));
    // Write-attribute access is enough for SetFileTime.
    HANDLE installed = CreateFileA((target + "\\b.txt").c_str(), FILE_WRITE_ATTRIBUTES, 0, nullptr,
                                   OPEN_EXISTING, 0, nullptr);
    ASSERT_NE(installed, INVALID_HANDLE_VALUE);
    FILETIME now;
    GetSystemTimeAsFileTime(&now);
    ULARGE_INTEGER later;
    later.LowPart = now.dwLowDateTime;
    later.HighPart = now.dwHighDateTime;
    // FILETIME counts 100 ns units: 3600 s × 10,000,000 = 36,000,000,000 units, one hour.
    later.QuadPart += 3600ull * 10000000ull;  // an hour ahead of the source
    FILETIME t = {later.LowPart, later.HighPart};
    // Only the last-write time, the third time argument, is moved ahead.
    SetFileTime(installed, nullptr, nullptr, &t);
    CloseHandle(installed);

    gui::Process setup = inst::StartSetup(folder, "");
    inst::AnswerLicense(true);
    HWND main = inst::WaitMainDialog(name);
    ASSERT_NE(main, nullptr);
    gui::SetItemText(main, 1000, target);
    gui::Click(main, IDOK);
    inst::ExpectMessage("Setup Error", kAllNotCopied, IDOK);
    ASSERT_EQ(gui::WaitExit(setup), 0);
    // The newer b.txt is kept, yet c.txt after it is still copied.
    EXPECT_EQ(gui::ReadFile(target + "\\b.txt"), "newer b");
    EXPECT_EQ(gui::ReadFile(target + "\\c.txt"), "c");
    gui::RemoveTree(folder);
    gui::RemoveTree(target);
}

TEST(InstallerGuiFailure, UnusableFolderKeepsTheDialogOpen) {
    const char* name = "ZsTest Folder";
    inst::SetupFiles files;
    files.ini = Ini(name, "C:\\Folder", 0, "");
    std::string folder = inst::MakeSetupFolder("badfolder", files);
    std::string work = gui::ScratchFolder("inst_badfolder_target");
    // A plain file in the place where the folder would be made.
    ASSERT_TRUE(gui::WriteFile(work + "\\plainfile", "x"));
    gui::Process setup = inst::StartSetup(folder, "");
    inst::AnswerLicense(true);
    HWND main = inst::WaitMainDialog(name);
    ASSERT_NE(main, nullptr);
    // A file where the folder should be: offered for creation, then refused.
    gui::SetItemText(main, 1000, work + "\\plainfile");
    gui::Click(main, IDOK);
    inst::ExpectMessage("Create Directory?", "Directory does not exist.  Create?", IDOK);
    inst::ExpectMessage("Directory Creation Error",
                        "Directory could not be created!\n\rPlease try again with valid directory "
                        "name.",
                        IDOK);
    // Control 1002 still shows the typed path, so the main dialog stayed up after the error.
    EXPECT_EQ(gui::GetItemText(main, 1002),
              "ZsTest Folder will be installed to " + work + "\\plainfile.");
    // Declining the creation keeps the dialog as well.
    gui::SetItemText(main, 1000, work + "\\NotYet");
    gui::Click(main, IDOK);
    inst::ExpectMessage("Create Directory?", "", IDCANCEL);
    EXPECT_FALSE(gui::FileExists(work + "\\NotYet"));
    ASSERT_TRUE(IsWindow(main));
    gui::Click(main, IDCANCEL);
    inst::ExpectMessage("Setup was Cancelled", "", IDOK);
    ASSERT_EQ(gui::WaitExit(setup), 0);
    gui::RemoveTree(folder);
    gui::RemoveTree(work);
}

// Four ways out: up with "..", the root with a leading backslash, a drive-relative "C:" name, and
// a source name that leaves the setup folder.
TEST(InstallerGuiFailure, NamesThatLeaveTheirFolderAreRefused) {
    const char* name = "ZsTest Escape";
    struct Case {
        const char* tag;
        std::string lines;
    } cases[] = {
        {"esc_up", "file1=a.txt\r\norgfile1=..\\escaped.txt\r\n"},
        {"esc_root", "file1=a.txt\r\norgfile1=\\escaped.txt\r\n"},
        {"esc_drive", "file1=a.txt\r\norgfile1=C:escaped.txt\r\n"},
        {"esc_source", "file1=..\\a.txt\r\norgfile1=escaped.txt\r\n"},
    };
    for (const Case& c : cases) {
        inst::SetupFiles files;
        files.ini = Ini(name, "C:\\Escape", 1, c.lines);
        files.files = {{"a.txt", "a"}};
        SetupRun run = StartAndConfirm(c.tag, name, files);
        ASSERT_NE(run.main, nullptr) << c.tag;
        inst::ExpectMessage("Setup Error", kAllNotCopied, IDOK);
        EXPECT_EQ(gui::WaitExit(run.process), 0) << c.tag;
        // The target's parent, cut at its last backslash, is where a "..\\" name would land.
        std::string parent = run.target.substr(0, run.target.rfind('\\'));
        EXPECT_FALSE(gui::FileExists(parent + "\\escaped.txt")) << c.tag;
        EXPECT_FALSE(gui::FileExists("C:\\escaped.txt")) << c.tag;
        EXPECT_FALSE(gui::FileExists(run.target + "\\escaped.txt")) << c.tag;
        Forget(run, name);
    }
}

// Empty name, name with a path in it, empty location, and uninstall mode, which uses a caption of
// its own.
TEST(InstallerGuiFailure, CorruptDescriptionStopsBeforeAnyDialog) {
    struct Case {
        const char* tag;
        std::string ini;
        const char* argument;
        const char* caption;
    } cases[] = {
        {"noname", Ini("", "C:\\X", 0, ""), "", "Install Error"},
        {"pathname", Ini("Zs\\..\\Evil", "C:\\X", 0, ""), "-delete", "Install Error"},
        {"nolocation", Ini("ZsTest", "", 0, ""), "", "Install Error"},
        {"uninstall", Ini("", "C:\\X", 0, ""), "-uninstall", "UnInstall Error"},
    };
    for (const Case& c : cases) {
        inst::SetupFiles files;
        files.ini = c.ini;
        std::string folder = inst::MakeSetupFolder(c.tag, files);
        gui::Process setup = inst::StartSetup(folder, c.argument);
        inst::ExpectMessage(c.caption, "Setup information is corrupt in the \"Setup.ini\" file!",
                            IDOK);
        EXPECT_EQ(gui::WaitExit(setup), 0) << c.tag;
        // No clean-up after a corrupt description, even with -delete.
        EXPECT_TRUE(gui::FileExists(folder + "\\setup.ini")) << c.tag;
        gui::RemoveTree(folder);
    }
}

TEST(InstallerGuiFailure, DeleteModeInstallCleansTheSetupFolderOnce) {
    const char* name = "ZsTest Sfx";
    inst::ForgetCleanUps();
    inst::SetupFiles files;
    files.ini = Ini(name, "C:\\Sfx", 3,
                    "file1=a.txt\r\norgfile1=a.txt\r\nfile2=setup.ini\r\norgfile2=setup.ini\r\n"
                    "file3=setup.exe\r\norgfile3=setup.exe\r\n",
                    "[RESTART]\r\nRecommendRestart=1\r\n");
    files.files = {{"a.txt", "a"}, {"oemsetup.bmp", "not a picture"}, {"help.gid", "g"}};
    // An earlier clean-up not yet carried out: its lines stay behind the new ones.
    char older[1024];
    // An older pending batch for a path with a space and a percent sign, written where setup keeps
    // its clean-up batch.
    int olderLen = BuildRemovalBatch("C:\\Older 100%", older, sizeof older);
    ASSERT_GT(olderLen, 0);
    ASSERT_TRUE(gui::WriteFile(inst::TempFolder() + "delztksu.bat", std::string(older, olderLen)));
    SetupRun run = StartAndConfirm("sfx", name, files, "-delete");
    ASSERT_NE(run.main, nullptr);
    // RecommendRestart=1 turns the final box into a restart question. Cancel declines it, and the
    // run still exits.
    inst::ExpectMessage("Setup Complete: Restart Computer?", "", IDCANCEL);
    ASSERT_EQ(gui::WaitExit(run.process), 0);
    EXPECT_EQ(gui::ReadFile(run.target + "\\a.txt"), "a");
    // setup.ini is copied into the target before it is removed from the setup folder.
    EXPECT_TRUE(gui::FileExists(run.target + "\\setup.ini"));
    for (const char* gone : {"a.txt", "setup.ini", "ztkreg.exe", "oemsetup.bmp", "help.gid"})
        EXPECT_FALSE(gui::FileExists(run.folder + "\\" + gone)) << gone;
    // setup.exe is listed and copied, yet it stays in the setup folder.
    EXPECT_TRUE(gui::FileExists(run.folder + "\\setup.exe"));
    size_t n = 0;
    // The batch must equal what UpdateRemovalBatch makes from the older text and this folder. Its
    // result is freed with free.
    char* expected = UpdateRemovalBatch(older, (size_t)olderLen, run.folder.c_str(), &n);
    ASSERT_NE(expected, nullptr);
    EXPECT_EQ(gui::ReadFile(inst::TempFolder() + "delztksu.bat"), std::string(expected, n));
    free(expected);
    inst::ForgetCleanUps();
    Forget(run, name);
}

// Both %s receive the program's name.
const char kRegistryFailed[] =
    "The registry settings of %s could not be applied.\nThe files are installed, but %s may not "
    "work as intended until they are.";

std::string RegistryFailedText(const std::string& name) {
    std::string text = kRegistryFailed;
    // Replaces each %s in turn, searching from the start. For "ZsTest Hive" this gives "The
    // registry settings of ZsTest Hive could not be applied.\nThe files are installed, but ZsTest
    // Hive may not work as intended until they are."
    for (size_t at; (at = text.find("%s")) != std::string::npos;) text.replace(at, 2, name);
    return text;
}

// An unknown hive late in the lines: the registry tool writes nothing, and
// setup says so before it completes; the record notes it.
TEST(InstallerGuiFailure, RefusedRegistryMergeIsReported) {
    const char* name = "ZsTest Hive";
    inst::SetupFiles files;
    files.ini = Ini(name, "C:\\Hive", 0, "",
                    "reg_lines=5\r\n[REGISTRY]\r\nline1=[HKEY_CURRENT_USER\\Software\\ZsHive]\r\n"
                    "line2=\"a\"=\"1\"\r\nline3=[HKEY_CURRENT_USER\\Software\\ZsHive\\sub]\r\n"
                    "line4=\"b\"=\"SETUP_LOCATION\"\r\nline5=[HKEY_NOWHERE\\Software]\r\n");
    // Removed first, so a key left by an earlier run cannot pass the absence check below.
    inst::DeleteKeyTree(HKEY_CURRENT_USER, "Software\\ZsHive");
    SetupRun run = StartAndConfirm("hive", name, files);
    ASSERT_NE(run.main, nullptr);
    EXPECT_TRUE(inst::ExpectMessage("Setup Error", RegistryFailedText(name), IDOK));
    EXPECT_TRUE(inst::ExpectMessage("Setup Complete", "", IDOK));
    EXPECT_EQ(gui::WaitExit(run.process), 0);
    EXPECT_FALSE(inst::KeyExists(HKEY_CURRENT_USER, "Software\\ZsHive"));
    std::string note;
    // The program's record key holds the merge outcome in its RegistryMerge value.
    EXPECT_TRUE(inst::ReadRegString(HKEY_CLASSES_ROOT, name, "RegistryMerge", &note));
    EXPECT_EQ(note, "failed: the registry settings were not applied");
    inst::DeleteKeyTree(HKEY_CURRENT_USER, "Software\\ZsHive");
    Forget(run, name);
}

// The registry tool is started with quoted paths and waited for a bounded
// time; one that takes too long is left running, setup says that the
// settings were not applied, and the installation completes without it.
TEST(InstallerGuiFailure, SlowRegistryToolIsWaitedForThenLeftRunning) {
    const char* name = "ZsTest Slow";
    inst::SetupFiles files;
    files.ini = Ini(name, "C:\\Slow", 0, "", "reg_lines=1\r\n[REGISTRY]\r\nline1=[HKCU\\Software\\ZsSlow]\r\n");
    // The fixture's own tool is not added. The slow program is shipped as ztkreg.exe in its place.
    files.withTool = false;
    files.files = {{"ztkreg.exe", gui::ReadFile(SLOW_TOOL_EXE)}};
    ASSERT_FALSE(files.files[0].second.empty());
    // Timed from before the start, so the bounds below cover setup's whole wait for the tool.
    DWORD started = GetTickCount();
    SetupRun run = StartAndConfirm("slow", name, files);
    ASSERT_NE(run.main, nullptr);
    // Longer than the default wait, since setup first waits for the tool.
    HWND failed = gui::WaitMessageBox("Setup Error", 40000);
    ASSERT_NE(failed, nullptr);
    EXPECT_EQ(gui::MessageText(failed), RegistryFailedText(name));
    gui::Answer(failed, IDOK);
    HWND done = gui::WaitMessageBox("Setup Complete", 40000);
    ASSERT_NE(done, nullptr);
    DWORD waited = GetTickCount() - started;
    // At least 9 s shows setup did wait. Under 40 s shows the wait was bounded.
    EXPECT_GE(waited, 9000u);
    EXPECT_LT(waited, 40000u);
    gui::Answer(done, IDOK);
    EXPECT_EQ(gui::WaitExit(run.process), 0);

    // The command line uses the target's short path, quoted.
    std::string location = inst::ShortPath(run.target);
    std::string note = gui::ReadFile(run.target + "\\toolrun.txt");
    // toolrun.txt holds the tool's process id on its first line and its command line after it.
    size_t newline = note.find('\n');
    ASSERT_NE(newline, std::string::npos) << note;
    EXPECT_EQ(note.substr(newline + 1),
              "\"" + location + "\\ztkreg.exe\" \"" + location + "\\setup.reg\"");
    HANDLE tool = OpenProcess(SYNCHRONIZE | PROCESS_TERMINATE, FALSE,
                              (DWORD)std::stoul(note.substr(0, newline)));
    ASSERT_NE(tool, nullptr);
    // A zero-timeout wait returns WAIT_TIMEOUT only while the process still runs.
    EXPECT_EQ(WaitForSingleObject(tool, 0), (DWORD)WAIT_TIMEOUT);  // still running
    // Ended and waited for up to 5 s, so it no longer runs when Forget removes the target.
    TerminateProcess(tool, 0);
    WaitForSingleObject(tool, 5000);
    CloseHandle(tool);
    Forget(run, name);
}

}  // namespace
