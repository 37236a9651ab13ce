// A whole installation driven through the dialogs, then its removal from the
// uninstall shortcut's own command line.
#include <gtest/gtest.h>

#include <string>

#include "installer/RemovalBatch.h"
#include "tests/gui/installer_fixture.h"

namespace {

// This name must match name= in FullIni. It appears in the main dialog caption, the program group
// folder and the HKEY_CLASSES_ROOT record key.
const char kName[] = "ZsTest Full";

// Doubles each backslash the way the .reg file escapes them, so C:\A\B becomes C:\\A\\B. It is
// used to predict the written Setup.reg.
std::string Doubled(const std::string& path) {
    std::string out;
    for (char c : path) {
        out += c;
        if (c == '\\') out += c;
    }
    return out;
}

// The counts must match the entries: six fileN, two shortcutN and five lineN. The placeholder is
// written as SETUP_LOCATION and as setup_location, and both must come out as the short target.
// "\\\\" in the source puts an escaped backslash into the .reg line. file3 names the compressed
// file and orgfile3 the name it is expanded to.
std::string FullIni(const std::string& location) {
    return "[APPNAME]\r\nname=" + std::string(kName) +
           "\r\n[DEFAULT_LOCATION]\r\nlocation=" + location +
           "\r\n[NUMBER_OF_FILES]\r\nfiles=6\r\nshortcuts=2\r\nreg_lines=5\r\n"
           "[RESTART]\r\nRecommendRestart=0\r\n[AUTOEXEC]\r\nChangeAutoexec=1\r\n"
           "[FILES]\r\n"
           "file1=setup.exe\r\norgfile1=setup.exe\r\nshortcut1=Uninstall ZsTest\r\n"
           "file2=readme.txt\r\norgfile2=readme.txt\r\nshortcut2=Read Me\r\n"
           "file3=lzsample.txt_\r\norgfile3=sample.txt\r\n"
           "file4=setup.ini\r\norgfile4=setup.ini\r\n"
           "file5=ztkreg.exe\r\norgfile5=ztkreg.exe\r\n"
           "file6=empty.dat\r\norgfile6=empty.dat\r\n"
           "[REGISTRY]\r\n"
           "line1=[HKEY_CURRENT_USER\\Software\\ZsTest\\Full]\r\n"
           "line2=\"Path\"=\"SETUP_LOCATION\"\r\n"
           "line3=@=\"setup_location\\\\help\"\r\n"
           "line4=[HKEY_CLASSES_ROOT\\Software\\ZsTestFull]\r\n"
           "line5=@=\"SETUP_LOCATION\"\r\n";
}

// Keeps the prefix's boot batch file and its backup as they were.
struct AutoexecGuard {
    // Whether each file existed, and its bytes if so.
    bool hadFile, hadBackup;
    std::string file, backup;
    // Takes a snapshot before the test overwrites C:\Autoexec.bat. The destructor also runs when
    // an ASSERT ends the test early, so it restores or deletes each file in every case.
    AutoexecGuard() {
        hadFile = gui::FileExists("C:\\Autoexec.bat");
        hadBackup = gui::FileExists("C:\\Autoexec.opu");
        if (hadFile) file = gui::ReadFile("C:\\Autoexec.bat");
        if (hadBackup) backup = gui::ReadFile("C:\\Autoexec.opu");
    }
    ~AutoexecGuard() {
        if (hadFile) gui::WriteFile("C:\\Autoexec.bat", file);
        else DeleteFileA("C:\\Autoexec.bat");
        if (hadBackup) gui::WriteFile("C:\\Autoexec.opu", backup);
        else DeleteFileA("C:\\Autoexec.opu");
    }
};

// Removes whatever an earlier, possibly aborted, run left behind: the target folder, program
// group, desktop links, record key and merged keys.
void ForgetInstallation(const std::string& target) {
    gui::RemoveTree(target);
    gui::RemoveTree(inst::ShellFolder("Programs") + "\\" + kName);
    DeleteFileA((inst::ShellFolder("Desktop") + "\\Uninstall ZsTest.lnk").c_str());
    DeleteFileA((inst::ShellFolder("Desktop") + "\\Read Me.lnk").c_str());
    inst::DeleteKeyTree(HKEY_CLASSES_ROOT, kName);
    inst::DeleteKeyTree(HKEY_CLASSES_ROOT, "Software\\ZsTestFull");
    inst::DeleteKeyTree(HKEY_CURRENT_USER, "Software\\ZsTest");
}

TEST(InstallerGui, FullInstallThenUninstallFromItsShortcut) {
    AutoexecGuard autoexecGuard;
    // Known contents make the appended PATH line and the .opu backup exactly predictable. The old
    // backup is removed so that its presence later proves the installer wrote it.
    ASSERT_TRUE(gui::WriteFile("C:\\Autoexec.bat", "REM original\r\n"));
    DeleteFileA("C:\\Autoexec.opu");
    // Ensures the batch files and RunOnce value checked after uninstall can only come from this
    // run.
    inst::ForgetCleanUps();

    std::string work = gui::ScratchFolder("inst_full_target");
    // Two missing levels make the installer ask "Create Directory?" and require it to create both.
    std::string target = work + "\\Zent App\\Sub";  // neither level exists yet
    ForgetInstallation(target);
    inst::SetupFiles files;
    files.ini = FullIni("C:\\Default Place");
    files.files = {{"readme.txt", "read me\r\n"},
                   {"lzsample.txt_", inst::SampleCompressed()},
                   {"empty.dat", ""}};
    std::string folder = inst::MakeSetupFolder("full", files);
    // An empty sample would let the expansion check pass with nothing to compare.
    ASSERT_FALSE(inst::SampleCompressed().empty());

    gui::Process setup = inst::StartSetup(folder, "");
    inst::AnswerLicense(true);
    HWND main = inst::WaitMainDialog(kName);
    ASSERT_NE(main, nullptr);
    EXPECT_EQ(gui::GetItemText(main, 1001), "Welcome to ZsTest Full setup!");
    EXPECT_EQ(gui::GetItemText(main, 1002), "ZsTest Full will be installed to: ");
    EXPECT_EQ(gui::GetItemText(main, 1000), "C:\\Default Place");
    gui::SetItemText(main, 1000, target);
    gui::SetChecked(main, 1008, true);
    gui::Click(main, IDOK);

    // The three boxes come in this order, and each is answered so the installer moves on. The
    // texts are compared byte for byte, including every \n\r pair.
    inst::ExpectMessage("Create Directory?", "Directory does not exist.  Create?", IDOK);
    inst::ExpectMessage(
        "Setup",
        "It is recommended that you add the intallation path to your 'Autoexec.bat' file now.\n"
        "Your old 'Autoexec.bat' file will be saved as 'Autoexec.opu'\n"
        "Press OK to continue or CANCEL to bypass.",
        IDOK);
    // Taken after installation because GetShortPathNameA needs an existing path. Before that it
    // would return the long path unchanged.
    std::string shortTarget = inst::ShortPath(target);
    inst::ExpectMessage(
        "Setup Complete: Restart Computer?",
        "ZsTest Full was succesfully installed to: \n\r" + shortTarget +
            "  \n\r\n\rShortcuts to ZsTest Full have been created \n\rin the ZsTest Full "
            "program group.\n\nIt is recommended that you restart you computer now.\nThis is "
            "allow the registry to apply any updated information\nand/or for the system to load "
            "the new 'autoexec.bat' file.\nClick OK to continue, or CANCEL to return to Windows.",
        IDCANCEL);  // never restart here
    ASSERT_EQ(gui::WaitExit(setup), 0);

    // Files: plain ones as they were, the compressed one expanded.
    EXPECT_EQ(gui::ReadFile(target + "\\readme.txt"), "read me\r\n");
    // sample.txt exists only as the expanded lzsample.txt_, named after orgfile3.
    EXPECT_EQ(gui::ReadFile(target + "\\sample.txt"), inst::SampleText());
    EXPECT_TRUE(gui::FileExists(target + "\\empty.dat"));
    // setup.exe copied itself into the target, which the uninstall shortcut then runs.
    EXPECT_EQ(gui::ReadFile(target + "\\setup.exe"), gui::ReadFile(inst::BuiltSetup()));
    EXPECT_EQ(gui::ReadFile(target + "\\setup.ini"), files.ini);
    EXPECT_EQ(gui::ReadFile(target + "\\ztkreg.exe"), gui::ReadFile(inst::BuiltTool()));

    // Shortcuts in the program group and on the desktop.
    std::string group = inst::ShellFolder("Programs") + "\\" + kName;
    std::string desktop = inst::ShellFolder("Desktop");
    for (const std::string& place : {group, desktop}) {
        inst::LinkInfo link;
        ASSERT_TRUE(inst::ReadLink(place + "\\Read Me.lnk", &link)) << place;
        // Paths are compared without regard to case.
        EXPECT_EQ(lstrcmpiA(link.path.c_str(), (target + "\\readme.txt").c_str()), 0) << link.path;
        EXPECT_EQ(link.arguments, "");
        ASSERT_TRUE(inst::ReadLink(place + "\\Uninstall ZsTest.lnk", &link)) << place;
        EXPECT_EQ(lstrcmpiA(link.path.c_str(), (target + "\\setup.exe").c_str()), 0) << link.path;
        // The arguments are stored with a leading space. The uninstall launch below appends them
        // directly after the quoted path.
        EXPECT_EQ(link.arguments, " -uninstall");
        EXPECT_EQ(lstrcmpiA(link.workingFolder.c_str(), target.c_str()), 0) << link.workingFolder;
    }

    // The installation record, "Setup.reg" and the merged values.
    std::string value;
    // The record's default value holds the short target path.
    EXPECT_TRUE(inst::ReadRegString(HKEY_CLASSES_ROOT, kName, "", &value));
    EXPECT_EQ(value, shortTarget);
    // The record lasts across restarts: a lasting subkey cannot be made
    // below a volatile key.
    HKEY lasting;
    DWORD disposition;
    // The probe subkey is deleted right away so the check that uninstall removes the record key is
    // not affected.
    ASSERT_EQ(RegCreateKeyExA(HKEY_CLASSES_ROOT, (std::string(kName) + "\\Lasting").c_str(), 0,
                              nullptr, REG_OPTION_NON_VOLATILE, KEY_ALL_ACCESS, nullptr, &lasting,
                              &disposition),
              ERROR_SUCCESS);
    RegCloseKey(lasting);
    RegDeleteKeyA(HKEY_CLASSES_ROOT, (std::string(kName) + "\\Lasting").c_str());
    // Setup.reg holds the placeholders replaced by the doubled short path. For example, C:\A\B
    // gives "C:\\A\\B" and "C:\\A\\B\\help".
    std::string d = Doubled(shortTarget);
    EXPECT_EQ(gui::ReadFile(target + "\\Setup.reg"),
              "REGEDIT4\r\n\r\n"
              "[HKEY_CURRENT_USER\\Software\\ZsTest\\Full]\r\n"
              "\"Path\"=\"" + d + "\"\r\n"
              "@=\"" + d + "\\\\help\"\r\n"
              "[HKEY_CLASSES_ROOT\\Software\\ZsTestFull]\r\n"
              "@=\"" + d + "\"\r\n");
    // The merged values hold single backslashes, as regedit reads the escaped file.
    EXPECT_TRUE(inst::ReadRegString(HKEY_CURRENT_USER, "Software\\ZsTest\\Full", "Path", &value));
    EXPECT_EQ(value, shortTarget);
    EXPECT_TRUE(inst::ReadRegString(HKEY_CURRENT_USER, "Software\\ZsTest\\Full", "", &value));
    EXPECT_EQ(value, shortTarget + "\\help");
    EXPECT_TRUE(inst::ReadRegString(HKEY_CLASSES_ROOT, "Software\\ZsTestFull", "", &value));
    EXPECT_EQ(value, shortTarget);

    // The PATH line, and the old file kept as the backup.
    EXPECT_EQ(gui::ReadFile("C:\\Autoexec.bat"),
              "REM original\r\n\r\n@PATH=%PATH%;\"" + shortTarget + "\"\r\n");
    EXPECT_EQ(gui::ReadFile("C:\\Autoexec.opu"), "REM original\r\n");

    // Uninstall, started as the shortcut starts it.
    inst::LinkInfo uninstallLink;
    ASSERT_TRUE(inst::ReadLink(group + "\\Uninstall ZsTest.lnk", &uninstallLink));
    // Started exactly as the shortcut would start it: the quoted path, the stored " -uninstall"
    // and the link's working folder.
    gui::Process uninstall = gui::Launch("\"" + uninstallLink.path + "\"" + uninstallLink.arguments,
                                         uninstallLink.workingFolder.c_str());
    HWND dialog = gui::WaitDialog("UnInstalling ZsTest Full", 1009);
    ASSERT_NE(dialog, nullptr);
    EXPECT_EQ(gui::GetItemText(dialog, 1009), "This will uninstall ZsTest Full");
    gui::Click(dialog, IDOK);
    inst::ExpectMessage("UnInstall complete",
                        "Uninstallation is complete. Some items could not be\nremoved, but will be "
                        "removed the next time you start\nWindows. You should not install any new "
                        "software until\nafter you have restarted your computer or Windows.\n\n    "
                        "Would you like to restart your computer now?",
                        IDCANCEL);  // never restart here
    ASSERT_EQ(gui::WaitExit(uninstall), 0);

    for (const std::string& place : {group, desktop}) {
        EXPECT_FALSE(gui::FileExists(place + "\\Read Me.lnk")) << place;
        EXPECT_FALSE(gui::FileExists(place + "\\Uninstall ZsTest.lnk")) << place;
    }
    EXPECT_FALSE(gui::FileExists(group));
    EXPECT_FALSE(inst::KeyExists(HKEY_CLASSES_ROOT, kName));
    EXPECT_FALSE(inst::KeyExists(HKEY_CURRENT_USER, "Software\\ZsTest\\Full"));
    EXPECT_FALSE(inst::KeyExists(HKEY_CLASSES_ROOT, "Software\\ZsTestFull"));
    for (const char* name : {"readme.txt", "sample.txt", "empty.dat", "setup.ini", "ztkreg.exe",
                             "Setup.reg"})
        EXPECT_FALSE(gui::FileExists(target + "\\" + name)) << name;
    // The running setup.exe and its folder are left to the next logon.
    EXPECT_TRUE(gui::FileExists(target + "\\setup.exe"));
    // The expected batch texts come from the same functions declared in RemovalBatch.h, fed with
    // the link's working folder and the temp folder. n > 0 means the text fit in 2048 bytes.
    char expected[2048];
    int n = BuildRemovalBatch(uninstallLink.workingFolder.c_str(), expected, sizeof expected);
    ASSERT_GT(n, 0);
    EXPECT_EQ(gui::ReadFile(inst::TempFolder() + "delztksu.bat"), std::string(expected, n));
    n = BuildStartBatch(inst::TempFolder().c_str(), expected, sizeof expected);
    EXPECT_EQ(gui::ReadFile(inst::TempFolder() + "deltmp.bat"), std::string(expected, n));
    EXPECT_TRUE(inst::ReadRegString(HKEY_CURRENT_USER,
                                    "Software\\Microsoft\\Windows\\CurrentVersion\\RunOnce", "",
                                    &value));
    // This RunOnce value makes deltmp.bat run at the next logon.
    EXPECT_EQ(value, inst::TempFolder() + "deltmp.bat");

    // The installation is forgotten even after a passing run, so the next test starts from
    // nothing.
    ForgetInstallation(target);
    inst::ForgetCleanUps();
    gui::RemoveTree(folder);
    gui::RemoveTree(work);
}

}  // namespace
