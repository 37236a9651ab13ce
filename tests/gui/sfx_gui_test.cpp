// The self-extractor end to end under the real programs: Kiln driven
// through its dialog, the executables it makes driven through the stub's
// dialog, the installer hand-off, damaged files, and libraries planted
// beside the programs.
#include <windows.h>
#include <shlobj.h>
#include <commctrl.h>
#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

#include "tests/gui/GuiDriver.h"
#include "tests/sfx_fixture.h"

using namespace sfxtest;

namespace {

// Build paths come from macros written with forward slashes. Each '/' becomes '\\' so the paths
// can be compared with what the programs show and passed on Windows command lines. For example,
// "x/builder/Kiln.exe" becomes "x\\builder\\Kiln.exe".
std::string Win(std::string path) {
    for (char& c : path) {
        if (c == '/') c = '\\';
    }
    return path;
}

// These are computed once, at static initialisation, from compile-time macros. The recorder stands
// in for an installer, and the canary DLL is planted under system library names.
const std::string kKiln = Win(ZS_BUILD_DIR "/builder/Kiln.exe");
const std::string kHatch = Win(ZS_BUILD_DIR "/stub/Hatch.exe");
const std::string kRecorder = Win(SFX_RECORD_EXE);
const std::string kCanary = Win(SFX_CANARY_DLL);

// Stub dialog controls.
const int kAbout = 102, kFolder = 104, kBrowse = 105, kStatus = 107, kDecompress = 108;
// Builder dialog controls.
const int kPath = 104, kCreate = 106;

const char kKilnCaption[] = "ZTK Self-Extractor Creator";
const char kSummaryCaption[] = "ZTK Self-Extractor";

// Two distinct 64-bit last-write times, in the same form Stat returns. Files given different times
// can then be told apart after extraction.
const uint64_t kTime1 = 132000000000000000ull;
const uint64_t kTime2 = 131500000010000000ull;

// Failure is ignored, so an existing folder is fine. The path is returned so a call can sit inside
// a declaration.
std::string MakeFolder(const std::string& path) {
    CreateDirectoryA(path.c_str(), nullptr);
    return path;
}

// A self-extractor made of the built stub, an archive and a trailer.
std::string WriteSfx(const std::string& path, const std::string& archive, const std::string& trailer) {
    // EXPECT rather than ASSERT lets the caller go on with the path even if the write failed.
    EXPECT_TRUE(gui::WriteFile(path, gui::ReadFile(kHatch) + archive + trailer));
    return path;
}

// Stays all zero and false when the file cannot be queried.
struct Info {
    bool exists = false;
    DWORD attributes = 0;
    uint64_t time = 0;
};

Info Stat(const std::string& path) {
    Info info;
    WIN32_FILE_ATTRIBUTE_DATA data;
    if (GetFileAttributesExA(path.c_str(), GetFileExInfoStandard, &data)) {
        info.exists = true;
        info.attributes = data.dwFileAttributes;
        // Joins the two 32-bit halves of the last-write FILETIME into one value, comparable with
        // kTime1 and kTime2.
        info.time = ((uint64_t)data.ftLastWriteTime.dwHighDateTime << 32) | data.ftLastWriteTime.dwLowDateTime;
    }
    return info;
}

// Lists the folder's entries without "." and "..", in the order FindFirstFile gives them. Callers
// sort the list where they compare against a fixed list.
std::vector<std::string> Names(const std::string& folder) {
    std::vector<std::string> names;
    WIN32_FIND_DATAA found;
    HANDLE search = FindFirstFileA((folder + "\\*").c_str(), &found);
    // A missing or unreadable folder yields an empty list, which callers read as "nothing there".
    if (search == INVALID_HANDLE_VALUE) return names;
    do {
        std::string name = found.cFileName;
        if (name != "." && name != "..") names.push_back(name);
    } while (FindNextFileA(search, &found));
    FindClose(search);
    return names;
}

// One running stub and its dialog.
struct Stub {
    gui::Process process;
    HWND dialog = nullptr;
};

// The dialog caption is built from the exe name the stub was started as. The wait keys on that
// caption and on the Decompress control. A nullptr dialog means it never showed, and callers
// assert on that.
Stub StartStub(const std::string& commandLine, const std::string& folder, const std::string& exeName) {
    Stub stub;
    stub.process = gui::Launch(commandLine, folder.c_str());
    stub.dialog = gui::WaitDialog(("ZTK Self-extracting file - " + exeName).c_str(), kDecompress);
    return stub;
}

// Answers the summary and waits for the end; returns the summary's text.
std::string Summary(Stub& stub) {
    // When no summary appears, a placeholder text is returned so the caller's comparison fails
    // readably. In that case the process exit is not awaited.
    HWND box = gui::WaitMessageBox(kSummaryCaption);
    if (box == nullptr) return "<no summary>";
    std::string text = gui::MessageText(box);
    gui::Answer(box, IDOK);
    // The stub must end with code 0 after the summary is acknowledged.
    EXPECT_EQ(gui::WaitExit(stub.process), 0);
    return text;
}

std::string Pattern(size_t n) {
    std::string s(n, '\0');
    // Gives deterministic, varied bytes so b.bin is not one repeated value. For example, i=1 gives
    // 13, and i=241 gives 241*13+1=3134, which truncates to 62.
    for (size_t i = 0; i < n; i++) s[i] = (char)(i * 13 + i / 241);
    return s;
}

// Runs Kiln on an archive through its dialog; returns the message shown.
std::string RunKiln(const std::string& kiln, const std::string& archivePath) {
    // The archive path goes on the command line unquoted. Kiln is expected to echo it into its
    // path box, which is checked below.
    gui::Process kilnProcess = gui::Launch("\"" + kiln + "\" " + archivePath);
    HWND dialog = gui::WaitDialog(kKilnCaption, kCreate);
    // Without a dialog there is nothing to press, so the process is killed rather than left
    // running.
    if (dialog == nullptr) {
        gui::Kill(kilnProcess);
        return "<no dialog>";
    }
    EXPECT_EQ(gui::GetItemText(dialog, kPath), archivePath);
    gui::Click(dialog, kCreate);
    // The message box is Kiln's answer to Create: success or a warning. Its text is returned for
    // the caller to compare.
    HWND box = gui::WaitMessageBox(kKilnCaption, gui::kWaitMs, kCreate);
    std::string text = box ? gui::MessageText(box) : "<no message>";
    if (box) gui::Answer(box, IDOK);
    EXPECT_EQ(gui::WaitExit(kilnProcess), 0);
    // Called after the wait so no Kiln process outlives this helper.
    gui::Kill(kilnProcess);
    return text;
}

}  // namespace

// The built file must equal stub + archive + a 14-byte trailer, byte for byte. The stub must then
// put each entry back with its data, time and attributes.
TEST(SfxGui, KilnAndToolBuildTheSameFileWhichExtractsEverything) {
    std::string scratch = gui::ScratchFolder("sfx_build");
    Entry a{"a.txt", "hello", 0x20, kTime1};
    Entry b{"dir\\sub\\b.bin", Pattern(70000), 0x21, kTime2};
    Entry c{"dir\\c.txt", "see", 0x22, kTime1};
    std::string archive = Archive({a, b, c});
    std::string archivePath = scratch + "\\pack.qsp";
    ASSERT_TRUE(gui::WriteFile(archivePath, archive));

    std::string output = scratch + "\\pack.exe";
    EXPECT_EQ(RunKiln(kKiln, archivePath), "The self-extracting file\n" + output + " was created.");
    std::string built = gui::ReadFile(output);
    // Together with the next check, this pins the stub image at 45056 bytes. The size is asserted
    // first so a mismatch stops before comparing the contents.
    ASSERT_EQ(built.size(), 45056 + archive.size() + 14);
    // EXPECT_TRUE on the comparison, rather than EXPECT_EQ, keeps a failure from printing two
    // binary strings of more than 100 KB.
    EXPECT_TRUE(built == gui::ReadFile(kHatch) + archive + Trailer("none", 0, 0));
    EXPECT_EQ(built.substr(built.size() - 14), std::string("none\0\0\0\x04\0\0\0\0\xB0\0", 14));

#ifdef SFX_QSP_EXE
    std::string toolOutput = scratch + "\\tool.exe";
    // The command-line tool's sfx output must be identical to Kiln's. The check is only compiled
    // when that tool was built.
    gui::Process tool = gui::Launch("\"" + Win(SFX_QSP_EXE) + "\" sfx " + archivePath + " -o " + toolOutput);
    EXPECT_EQ(gui::WaitExit(tool), 0);
    EXPECT_TRUE(gui::ReadFile(toolOutput) == built) << "qsp sfx and Kiln differ";
#endif

    // Started unquoted from another folder: the folder box offers that folder.
    std::string other = MakeFolder(scratch + "\\other");
    std::string chosen = MakeFolder(scratch + "\\chosen");
    // Started with "other" as its working folder. That folder must appear in the folder box and
    // stay empty after extraction.
    Stub stub = StartStub(output, other, "pack.exe");
    ASSERT_NE(stub.dialog, nullptr);
    EXPECT_EQ(gui::GetItemText(stub.dialog, kFolder), other);

    // Cancel in the browser keeps the folder; OK takes the chosen one.
    gui::Click(stub.dialog, kBrowse);
    HWND browser = gui::WaitDialog("Browse for Folder", IDOK);
    ASSERT_NE(browser, nullptr);
    // Cancel must leave the folder box as it was. OK, further down, must replace it with the
    // selection.
    gui::Answer(browser, IDCANCEL);
    EXPECT_TRUE(gui::WaitGone(browser));
    EXPECT_EQ(gui::GetItemText(stub.dialog, kFolder), other);
    gui::Click(stub.dialog, kBrowse);
    browser = gui::WaitDialog("Browse for Folder", IDOK);
    ASSERT_NE(browser, nullptr);
    EXPECT_TRUE(gui::SelectInBrowser(browser, chosen))
        << "the browser shows " << gui::BrowserSelection(browser);
    gui::Answer(browser, IDOK);
    EXPECT_TRUE(gui::WaitGone(browser));
    EXPECT_EQ(gui::GetItemText(stub.dialog, kFolder), chosen);

    gui::Click(stub.dialog, kDecompress);
    EXPECT_EQ(Summary(stub), "3 files decompressed to " + chosen);
    EXPECT_EQ(gui::ReadFile(chosen + "\\a.txt"), a.data);
    EXPECT_TRUE(gui::ReadFile(chosen + "\\dir\\sub\\b.bin") == b.data);
    EXPECT_EQ(gui::ReadFile(chosen + "\\dir\\c.txt"), c.data);
    Info info = Stat(chosen + "\\dir\\sub\\b.bin");
    EXPECT_EQ(info.time, kTime2);
    // 0x27 masks read-only, hidden, system and archive. b.bin was packed as 0x21 (archive +
    // read-only) and c.txt as 0x22 (archive + hidden), so each must come back with exactly those
    // bits.
    EXPECT_EQ(info.attributes & 0x27, 0x21u);
    info = Stat(chosen + "\\dir\\c.txt");
    EXPECT_EQ(info.time, kTime1);
    EXPECT_EQ(info.attributes & 0x27, 0x22u);
    EXPECT_TRUE(Names(other).empty());
    // Clears read-only so the file can be deleted when the scratch folder is reused.
    SetFileAttributesA((chosen + "\\dir\\sub\\b.bin").c_str(), FILE_ATTRIBUTE_NORMAL);
}

// Starts Kiln on an archive and presses Create; returns the dialog.
HWND StartKilnCreate(gui::Process* process, const std::string& commandLine, const char* folder = nullptr) {
    *process = gui::Launch(commandLine, folder);
    HWND dialog = gui::WaitDialog(kKilnCaption, kCreate);
    if (dialog) gui::Click(dialog, kCreate);
    return dialog;
}

TEST(SfxGui, KilnReportsWhatItCouldNotDo) {
    std::string scratch = gui::ScratchFolder("sfx_kiln_fail");
    std::string archive = Archive({{"a.txt", "a"}});
    std::string archivePath = scratch + "\\pack.qsp";
    ASSERT_TRUE(gui::WriteFile(archivePath, archive));
    std::string output = scratch + "\\pack.exe";

    // Started unquoted from another folder, it still finds the stub in its
    // own file; No to the overwrite question keeps the old output and the
    // dialog.
    std::string elsewhere = MakeFolder(scratch + "\\elsewhere");
    ASSERT_TRUE(gui::WriteFile(output, "old output"));
    gui::Process process;
    // Kiln is started by an unquoted path from an unrelated working folder. It still has to read
    // the stub from its own file and write the output beside the archive.
    HWND dialog = StartKilnCreate(&process, kKiln + " " + archivePath, elsewhere.c_str());
    ASSERT_NE(dialog, nullptr);
    HWND question = gui::WaitMessageBox("Overwrite?");
    ASSERT_NE(question, nullptr);
    EXPECT_EQ(gui::MessageText(question), "The file " + output +
              " already exists.\nDo you want to overwrite it with the new file?");
    gui::Answer(question, IDNO);
    EXPECT_TRUE(gui::WaitGone(question));
    // Answering No must leave the old file's content and keep the dialog open for another try.
    EXPECT_EQ(gui::ReadFile(output), "old output");
    EXPECT_TRUE(IsWindowVisible(dialog));
    gui::Click(dialog, kCreate);
    question = gui::WaitMessageBox("Overwrite?");
    ASSERT_NE(question, nullptr);
    gui::Answer(question, IDYES);
    HWND box = gui::WaitMessageBox(kKilnCaption, gui::kWaitMs, kCreate);
    ASSERT_NE(box, nullptr);
    EXPECT_EQ(gui::MessageText(box), "The self-extracting file\n" + output + " was created.");
    gui::Answer(box, IDOK);
    EXPECT_EQ(gui::WaitExit(process), 0);
    EXPECT_TRUE(gui::ReadFile(output) == gui::ReadFile(kHatch) + archive + Trailer("none", 0, 0));
    // Kiln wrote nothing into its working folder.
    EXPECT_TRUE(Names(elsewhere).empty());

    // Failures are reported, the dialog stays, and no output appears.
    ASSERT_TRUE(DeleteFileA(output.c_str()));
    std::string cutKiln = scratch + "\\cut\\Kiln.exe";
    MakeFolder(scratch + "\\cut");
    // A truncated copy of Kiln in a folder of its own. Reading the stub image from it must fail.
    ASSERT_TRUE(gui::WriteFile(cutKiln, gui::ReadFile(kKiln).substr(0, 53248 + 1000)));
    std::string blocked = scratch + "\\blocked.qsp";
    ASSERT_TRUE(gui::WriteFile(blocked, archive));
    MakeFolder(scratch + "\\blocked.exe");   // the output name is taken by a folder
    struct Case {
        const char* what;
        std::string commandLine;
        std::string message;
    } cases[] = {
        {"missing archive", "\"" + kKiln + "\" " + scratch + "\\missing.qsp",
         "Could not read the archive\n" + scratch + "\\missing.qsp"},
        {"stub cut short", "\"" + cutKiln + "\" " + archivePath,
         "Could not read the self-extractor image from\n" + cutKiln},
        {"output not writable", "\"" + kKiln + "\" " + blocked,
         "Could not write the self-extracting file\n" + scratch + "\\blocked.exe"},
    };
    // Each case snapshots the scratch folder. A failed Create may neither add nor remove anything
    // there.
    for (const Case& c : cases) {
        std::vector<std::string> before = Names(scratch);
        dialog = StartKilnCreate(&process, c.commandLine);
        ASSERT_NE(dialog, nullptr) << c.what;
        // Only this case meets an existing output name, the folder made above, so only here is
        // there an overwrite question to answer before the warning.
        if (std::string(c.what) == "output not writable") {
            question = gui::WaitMessageBox("Overwrite?");
            ASSERT_NE(question, nullptr) << c.what;
            gui::Answer(question, IDYES);
        }
        HWND warning = gui::WaitMessageBox("WARNING");
        ASSERT_NE(warning, nullptr) << c.what;
        EXPECT_EQ(gui::MessageText(warning), c.message) << c.what;
        gui::Answer(warning, IDOK);
        EXPECT_TRUE(gui::WaitGone(warning));
        EXPECT_TRUE(IsWindowVisible(dialog)) << c.what;
        gui::Click(dialog, 103);   // Close
        EXPECT_EQ(gui::WaitExit(process), 0) << c.what;
        // Makes sure no Kiln process is left before the folder is listed again.
        gui::Kill(process);
        std::vector<std::string> after = Names(scratch);
        EXPECT_EQ(after, before) << c.what << ": files appeared or vanished";
    }
}

TEST(SfxGui, NoKeepsTheExistingFileAndReadOnlyStaysReadOnly) {
    std::string scratch = gui::ScratchFolder("sfx_overwrite");
    std::string dest = MakeFolder(scratch + "\\dest");
    ASSERT_TRUE(gui::WriteFile(dest + "\\keep.txt", "old"));
    // ro.txt is packed read-only (0x21) with time kTime1. keep.txt collides with the file already
    // in dest.
    std::string sfx = WriteSfx(scratch + "\\two.exe",
                               Archive({{"keep.txt", "new"}, {"ro.txt", "read only", 0x21, kTime1}}),
                               Trailer("none", 0, 0));
    // Quoted, with an argument after it, from the destination.
    Stub stub = StartStub("\"" + sfx + "\" /ignored", dest, "two.exe");
    ASSERT_NE(stub.dialog, nullptr);
    EXPECT_EQ(gui::GetItemText(stub.dialog, kFolder), dest);
    gui::Click(stub.dialog, kDecompress);
    HWND question = gui::WaitMessageBox("Overwrite?");
    ASSERT_NE(question, nullptr);
    EXPECT_EQ(gui::MessageText(question),
              "The file " + dest + "\\keep.txt already exists.\nDo you want to overwrite it?");
    gui::Answer(question, IDNO);
    // "1 files", because keep.txt was refused and only ro.txt was written.
    EXPECT_EQ(Summary(stub), "1 files decompressed to " + dest);
    EXPECT_EQ(gui::ReadFile(dest + "\\keep.txt"), "old");
    Info info = Stat(dest + "\\ro.txt");
    EXPECT_TRUE(info.attributes & FILE_ATTRIBUTE_READONLY);
    EXPECT_EQ(info.time, kTime1);
    EXPECT_EQ(gui::GetItemText(stub.dialog, kStatus), "");

    // Run again with Yes: the read-only file is replaced and stays read-only.
    stub = StartStub("\"" + sfx + "\"", dest, "two.exe");
    ASSERT_NE(stub.dialog, nullptr);
    gui::Click(stub.dialog, kDecompress);
    // On the second run both files exist, so two overwrite questions come, one after the other.
    for (int i = 0; i < 2; i++) {
        question = gui::WaitMessageBox("Overwrite?");
        ASSERT_NE(question, nullptr);
        gui::Answer(question, IDYES);
        EXPECT_TRUE(gui::WaitGone(question));
    }
    EXPECT_EQ(Summary(stub), "2 files decompressed to " + dest);
    EXPECT_EQ(gui::ReadFile(dest + "\\keep.txt"), "new");
    // The replacement takes the packed attributes again, read-only included.
    EXPECT_TRUE(Stat(dest + "\\ro.txt").attributes & FILE_ATTRIBUTE_READONLY);
    // Cleared so the scratch folder can be removed or reused.
    SetFileAttributesA((dest + "\\ro.txt").c_str(), FILE_ATTRIBUTE_NORMAL);
}

std::string TempFolder() {
    char path[MAX_PATH];
    // GetTempPathA's result ends in a backslash, which is why callers append "ZTKSetup" directly.
    // On failure n is 0 and the result is empty.
    DWORD n = GetTempPathA(MAX_PATH, path);
    return std::string(path, n);
}

// Only text followed by '\n' becomes a line, and a trailing fragment without one is dropped. For
// example, "a\nb" gives {"a"}.
std::vector<std::string> Lines(const std::string& text) {
    std::vector<std::string> lines;
    size_t start = 0;
    for (size_t end; (end = text.find('\n', start)) != std::string::npos; start = end + 1)
        lines.push_back(text.substr(start, end - start));
    return lines;
}

// What the stand-in installer recorded: its command line, its folder, the
// files it found there.
struct Record {
    std::string commandLine;
    std::string folder;
    std::vector<std::string> files;
};

Record ReadRecord(const std::string& path) {
    Record record;
    std::vector<std::string> lines = Lines(gui::ReadFile(path));
    if (lines.size() >= 2) {
        record.commandLine = lines[0];
        record.folder = lines[1];
        record.files.assign(lines.begin() + 2, lines.end());
        std::sort(record.files.begin(), record.files.end());
    }
    return record;
}

// Sets an environment variable for the programs the test starts, and
// takes it away again.
struct EnvironmentValue {
    std::string name;
    // Set in the test's own environment, from which programs started afterwards take theirs.
    EnvironmentValue(const char* n, const std::string& value) : name(n) {
        SetEnvironmentVariableA(n, value.c_str());
    }
    // The variable is removed, not restored to an earlier value.
    ~EnvironmentValue() { SetEnvironmentVariableA(name.c_str(), nullptr); }
};

// A setup-mode self-extractor never unpacks where it is started: a file of
// the user's with a listed name stays untouched and is never asked about;
// the installer runs from a new folder under the temporary folder, which is
// gone once the installer has ended.
TEST(SfxGui, SetupModeUnpacksIntoAFolderOfItsOwn) {
    std::string scratch = gui::ScratchFolder("sfx_setup");
    std::string downloads = MakeFolder(scratch + "\\downloads");
    ASSERT_TRUE(gui::WriteFile(downloads + "\\data.bin", "the user's own"));
    std::string recorder = gui::ReadFile(kRecorder);
    ASSERT_FALSE(recorder.empty());
    // Trailer's last argument 1 marks setup mode. data.bin is listed twice, and downloads already
    // holds a data.bin of the user's.
    std::string sfx = WriteSfx(downloads + "\\inst.exe",
                               Archive({{"data.bin", "installer data"}, {"setup.exe", recorder},
                                        {"data.bin", "listed twice"}}),
                               Trailer("none", 0, 1));
    std::string recordPath = scratch + "\\record.txt";
    // The recorder writes what it saw to the file this variable names.
    EnvironmentValue recordTo("ZS_RECORD_FILE", recordPath);

    Stub stub;
    stub.process = gui::Launch("\"" + sfx + "\"", downloads.c_str());
    // Setup mode asks first, then shows About, and only then the main dialog. The confirmation
    // caption is matched as the stub shows it.
    HWND confirm = gui::WaitMessageBox("ZKT Self-Extractor");
    ASSERT_NE(confirm, nullptr);
    EXPECT_EQ(gui::MessageText(confirm),
              "This will decompress all the files in inst.exe and begin the setup program.\n"
              "Press OK to continue, or Cancel to exit.");
    gui::Answer(confirm, IDOK);
    HWND about = gui::WaitDialog("About", IDOK);
    ASSERT_NE(about, nullptr);
    gui::Click(about, IDOK);
    EXPECT_TRUE(gui::WaitGone(about));
    stub.dialog = gui::WaitDialog("ZTK Self-extracting file - inst.exe", kDecompress);
    ASSERT_NE(stub.dialog, nullptr);
    // There is no folder to choose: box and Browse are greyed.
    EXPECT_EQ(gui::GetItemText(stub.dialog, kFolder), TempFolder());
    EXPECT_FALSE(IsWindowEnabled(GetDlgItem(stub.dialog, kFolder)));
    EXPECT_FALSE(IsWindowEnabled(GetDlgItem(stub.dialog, kBrowse)));
    gui::Click(stub.dialog, kDecompress);
    // No question and no summary: the stub waits for the installer, then
    // removes the folder.
    EXPECT_EQ(gui::WaitExit(stub.process, 20000), 0);
    // A short 200 ms look that no overwrite question came up.
    EXPECT_EQ(gui::WaitMessageBox("Overwrite?", 200), nullptr);
    Record record = ReadRecord(recordPath);
    // rfind(prefix, 0) == 0 is a starts-with test. The installer ran in a new folder named
    // TEMP\ZTKSetup...
    ASSERT_EQ(record.folder.rfind(TempFolder() + "ZTKSetup", 0), 0u) << record.folder;
    EXPECT_EQ(record.commandLine, "\"" + record.folder + "\\setup.exe\" -delete");
    // The twice-listed data.bin appears once in the private folder.
    EXPECT_EQ(record.files, (std::vector<std::string>{"data.bin", "setup.exe"}));
    EXPECT_FALSE(gui::FileExists(record.folder)) << "the private folder is left";
    EXPECT_EQ(gui::ReadFile(downloads + "\\data.bin"), "the user's own");
    std::vector<std::string> left = Names(downloads);
    std::sort(left.begin(), left.end());
    EXPECT_EQ(left, (std::vector<std::string>{"data.bin", "inst.exe"}));

    // Unattended, /S and /D= go on to the installer and its exit code comes
    // back; nothing is shown.
    EnvironmentValue exitWith("ZS_RECORD_EXIT", "3");
    gui::Process process = gui::Launch("\"" + sfx + "\" /S /D=C:\\Some Folder", downloads.c_str());
    EXPECT_EQ(gui::WaitExit(process, 20000), 3);
    // An unattended run shows no window at all.
    EXPECT_TRUE(gui::WindowsOf(process.id).empty());
    record = ReadRecord(recordPath);
    // /S and /D= follow the stub's own "-delete" argument, unchanged, spaces included.
    EXPECT_EQ(record.commandLine, "\"" + record.folder + "\\setup.exe\" -delete /S /D=C:\\Some Folder");
    EXPECT_FALSE(gui::FileExists(record.folder));
    EXPECT_EQ(gui::ReadFile(downloads + "\\data.bin"), "the user's own");
}

// Folders under the temporary folder whose names setup-mode unpacking uses.
std::vector<std::string> PrivateFolders() {
    // The pattern matches files as well as folders. Comparing the list before and after shows
    // whether a run left anything behind.
    std::vector<std::string> names;
    WIN32_FIND_DATAA found;
    HANDLE search = FindFirstFileA((TempFolder() + "ZTKSetup*").c_str(), &found);
    if (search == INVALID_HANDLE_VALUE) return names;
    do names.push_back(found.cFileName);
    while (FindNextFileA(search, &found));
    FindClose(search);
    return names;
}

void DeleteKeyTree(HKEY root, const char* path) {
    typedef LONG(WINAPI * DeleteTree)(HKEY, LPCSTR);
    // RegDeleteTreeA is looked up at run time and used only if present. RegDeleteKeyA then deletes
    // the key itself, which it can only do once no subkeys remain.
    DeleteTree deleteTree = (DeleteTree)(void*)GetProcAddress(GetModuleHandleA("advapi32.dll"), "RegDeleteTreeA");
    if (deleteTree) deleteTree(root, path);
    RegDeleteKeyA(root, path);
}

// The chain that once lost a user's file: the installer is started from a
// folder that holds a file of a name it lists. With the real installer, the
// user's file stays as it was, the application gets the installer's file,
// and the uninstall removes only that.
TEST(SfxGui, AnInstallerLeavesTheUsersFilesAlone) {
    std::string scratch = gui::ScratchFolder("sfx_chain");
    std::string downloads = MakeFolder(scratch + "\\Downloads");
    std::string target = scratch + "\\App";
    ASSERT_TRUE(gui::WriteFile(downloads + "\\data.bin", "the user's own"));
    // The installer's setup.ini names the application and its target folder. It lists three files,
    // data.bin among them. license.txt and ztkreg.exe ride along in the archive without being
    // listed.
    std::string ini = "[APPNAME]\r\nname=ZsChain\r\n[DEFAULT_LOCATION]\r\nlocation=" + target +
                      "\r\n[NUMBER_OF_FILES]\r\nfiles=3\r\n[FILES]\r\nfile1=data.bin\r\norgfile1=data.bin\r\n"
                      "file2=setup.exe\r\norgfile2=setup.exe\r\nfile3=setup.ini\r\norgfile3=setup.ini\r\n";
    std::string sfx = WriteSfx(
        downloads + "\\chain.exe",
        Archive({{"setup.exe", gui::ReadFile(Win(ZS_BUILD_DIR "/installer/setup.exe"))},
                 {"ztkreg.exe", gui::ReadFile(Win(ZS_BUILD_DIR "/tools/ztkreg/ztkreg.exe"))},
                 {"setup.ini", ini}, {"license.txt", "terms"}, {"data.bin", "installer data"}}),
        Trailer("none", 0, 1));
    // Taken before the run so leftovers from other runs do not count against this one.
    std::vector<std::string> before = PrivateFolders();

    gui::Process stub = gui::Launch("\"" + sfx + "\"", downloads.c_str());
    HWND confirm = gui::WaitMessageBox("ZKT Self-Extractor");
    ASSERT_NE(confirm, nullptr);
    gui::Answer(confirm, IDOK);
    HWND about = gui::WaitDialog("About", IDOK);
    ASSERT_NE(about, nullptr);
    gui::Click(about, IDOK);
    HWND dialog = gui::WaitDialog("ZTK Self-extracting file - chain.exe", kDecompress);
    ASSERT_NE(dialog, nullptr);
    gui::Click(dialog, kDecompress);
    // The license dialog may take up to 20 seconds, since the stub first unpacks the installer.
    HWND license = gui::WaitDialog("License Agreement", 1006, 20000);
    ASSERT_NE(license, nullptr);
    gui::Click(license, IDOK);
    HWND setup = gui::WaitDialog("Setup - ZsChain", 1000);
    ASSERT_NE(setup, nullptr);
    gui::Click(setup, IDOK);
    HWND create = gui::WaitMessageBox("Create Directory?");
    ASSERT_NE(create, nullptr);
    gui::Answer(create, IDOK);
    HWND done = gui::WaitMessageBox("Setup Complete", 30000);
    ASSERT_NE(done, nullptr);
    gui::Answer(done, IDOK);
    EXPECT_EQ(gui::WaitExit(stub, 30000), 0);

    // The same-named file in the starting folder is untouched. The copy installed in target has
    // the archive's content.
    EXPECT_EQ(gui::ReadFile(downloads + "\\data.bin"), "the user's own");
    EXPECT_EQ(gui::ReadFile(target + "\\data.bin"), "installer data");
    std::vector<std::string> left = Names(downloads);
    std::sort(left.begin(), left.end());
    EXPECT_EQ(left, (std::vector<std::string>{"chain.exe", "data.bin"}));
    // The private folder is gone, and what is left for the next logon
    // names it alone.
    EXPECT_EQ(PrivateFolders(), before);
    std::string batch = gui::ReadFile(TempFolder() + "delztksu.bat");
    // The batch file left in the temp folder must remove a ZTKSetup folder. It must never name the
    // starting folder.
    EXPECT_NE(batch.find("rd \"" + TempFolder() + "ZTKSetup"), std::string::npos) << batch;
    EXPECT_EQ(batch.find(downloads), std::string::npos) << batch;

    // A silent uninstall from the installed copy. It must remove the installed data.bin and
    // nothing in downloads.
    gui::Process uninstall = gui::Launch("\"" + target + "\\setup.exe\" -uninstall /S", downloads.c_str());
    EXPECT_EQ(gui::WaitExit(uninstall, 30000), 0);
    EXPECT_FALSE(gui::FileExists(target + "\\data.bin"));
    EXPECT_EQ(gui::ReadFile(downloads + "\\data.bin"), "the user's own");
    // Removes registry keys named after the installed application, so later runs start from the
    // same state.
    DeleteKeyTree(HKEY_CLASSES_ROOT, "ZsChain");
    DeleteKeyTree(HKEY_CURRENT_USER, "Software\\Microsoft\\Windows\\CurrentVersion\\Uninstall\\ZsChain");
}

// A plain self-extractor with /S unpacks into /D= (or where the folder box
// would point) without a question, keeping files that are there.
TEST(SfxGui, PlainSelfExtractorUnpacksUnattended) {
    std::string scratch = gui::ScratchFolder("sfx_silent");
    // The folder name holds a space, and /D= below takes it unquoted.
    std::string dest = scratch + "\\dest folder";
    std::string sfx = WriteSfx(scratch + "\\plain.exe",
                               Archive({{"keep.txt", "new"}, {"sub\\b.txt", "bee"}}),
                               Trailer("none", 0, 0));
    MakeFolder(dest);
    ASSERT_TRUE(gui::WriteFile(dest + "\\keep.txt", "old"));
    struct Case {
        const char* what;
        std::string commandLine;
        const char* folder;
        int exitCode;
    } cases[] = {
        {"into /D=", "\"" + sfx + "\" /S /D=" + dest, nullptr, 0},
        {"again: everything there", "\"" + sfx + "\" /s /D=" + dest, nullptr, 1},
        {"no /D=: the current folder", "\"" + sfx + "\" /S", "cwd", 0},
    };
    // A non-null folder in a case selects this working folder. Otherwise the run starts in
    // scratch, so "cwd" only acts as a flag.
    std::string cwd = MakeFolder(scratch + "\\cwd");
    // The cases run in order. The second relies on the first having unpacked everything, and its
    // lowercase /s must work like /S. With every file already there it returns 1.
    for (const Case& c : cases) {
        gui::Process process = gui::Launch(c.commandLine, c.folder ? cwd.c_str() : scratch.c_str());
        EXPECT_EQ(gui::WaitExit(process), c.exitCode) << c.what;
        EXPECT_TRUE(gui::WindowsOf(process.id).empty()) << c.what;
        gui::Kill(process);
    }
    // keep.txt was already in dest, so it stays "old". In the empty cwd folder it is written as
    // "new".
    EXPECT_EQ(gui::ReadFile(dest + "\\keep.txt"), "old");
    EXPECT_EQ(gui::ReadFile(dest + "\\sub\\b.txt"), "bee");
    EXPECT_EQ(gui::ReadFile(cwd + "\\keep.txt"), "new");
    EXPECT_EQ(gui::ReadFile(cwd + "\\sub\\b.txt"), "bee");
    // A damaged file: nothing can be done.
    std::string bad = WriteSfx(scratch + "\\bad.exe", "", "");
    gui::Process process = gui::Launch("\"" + bad + "\" /S /D=" + dest);
    EXPECT_EQ(gui::WaitExit(process), 2);
}

TEST(SfxGui, SummaryWhenNothingIsHandedOff) {
    std::string scratch = gui::ScratchFolder("sfx_nosetup");
    std::string recorder = gui::ReadFile(kRecorder);
    struct Case {
        const char* what;
        std::string archive;
        int setup;
    } cases[] = {
        {"setup flag, no setup.exe", Archive({{"app\\readme.txt", "r"}}), 1},
        {"builder's flags, with setup.exe", Archive({{"setup.exe", recorder}}), 0},
    };
    // n numbers the destination folders and exe names per case, so the runs do not share files.
    int n = 0;
    for (const Case& c : cases) {
        std::string dest = MakeFolder(scratch + "\\dest" + std::to_string(++n));
        std::string sfx = WriteSfx(scratch + "\\case" + std::to_string(n) + ".exe", c.archive,
                                   Trailer("none", 0, c.setup));
        Stub stub;
        stub.process = gui::Launch("\"" + sfx + "\"", dest.c_str());
        // Only the setup-mode case shows the confirmation and About boxes before the main dialog.
        if (c.setup) {
            HWND confirm = gui::WaitMessageBox("ZKT Self-Extractor");
            ASSERT_NE(confirm, nullptr) << c.what;
            gui::Answer(confirm, IDOK);
            HWND about = gui::WaitDialog("About", IDOK);
            ASSERT_NE(about, nullptr) << c.what;
            gui::Click(about, IDOK);
        }
        stub.dialog = gui::WaitDialog(("ZTK Self-extracting file - case" + std::to_string(n) + ".exe").c_str(),
                                      kDecompress);
        ASSERT_NE(stub.dialog, nullptr) << c.what;
        gui::Click(stub.dialog, kDecompress);
        std::string summary = Summary(stub);
        if (c.setup) {
            // Unpacked into a folder of its own, which the summary names.
            std::string prefix = "1 files decompressed to " + TempFolder() + "ZTKSetup";
            ASSERT_EQ(summary.rfind(prefix, 0), 0u) << summary;
            // The prefix "1 files decompressed to " is 24 characters long, so the rest is the
            // unpacked folder. The test removes that folder itself.
            std::string unpacked = summary.substr(24);
            EXPECT_EQ(gui::ReadFile(unpacked + "\\app\\readme.txt"), "r");
            gui::RemoveTree(unpacked);
        } else {
            EXPECT_EQ(summary, "1 files decompressed to " + dest) << c.what;
        }
        // The recorder left no record in the destination, whichever case ran.
        EXPECT_FALSE(gui::FileExists(dest + "\\record.txt")) << c.what;
    }
    // Cancel in the confirmation ends the program before anything is written.
    std::string dest = MakeFolder(scratch + "\\cancelled");
    // The setup-mode archive again. Cancel at the first question must end the run with 0 and an
    // empty folder.
    std::string sfx = WriteSfx(scratch + "\\cancel.exe", cases[0].archive, Trailer("none", 0, 1));
    gui::Process process = gui::Launch("\"" + sfx + "\"", dest.c_str());
    HWND confirm = gui::WaitMessageBox("ZKT Self-Extractor");
    ASSERT_NE(confirm, nullptr);
    gui::Answer(confirm, IDCANCEL);
    EXPECT_EQ(gui::WaitExit(process), 0);
    EXPECT_TRUE(Names(dest).empty());
}

TEST(SfxGui, DamagedFilesAreRefusedWithAMessage) {
    std::string scratch = gui::ScratchFolder("sfx_damaged");
    std::string archive = Archive({{"a.txt", "a"}});
    std::string good = Trailer("none", 0, 0);
    std::string hugeLength = "none";
    // A trailer of the same shape as the good one, but whose length field after "none" is far
    // larger than the file.
    Put32(hugeLength, 0x7FFFFFF0u);
    hugeLength += std::string("\0\0\0\0\xB0\0", 6);
    struct Case {
        const char* what;
        std::string tail;
    } cases[] = {
        {"cut trailer", archive + good.substr(0, good.size() - 3)},
        {"wrong offset", archive + Trailer("none", 0, 0, 45060)},
        {"length past the end", archive + hugeLength},
        {"no payload", ""},
    };
    int n = 0;
    for (const Case& c : cases) {
        std::string folder = MakeFolder(scratch + "\\run" + std::to_string(++n));
        // The trailer, where there is one, is already part of tail, so none is appended.
        std::string sfx = WriteSfx(folder + "\\bad.exe", c.tail, "");
        gui::Process process = gui::Launch("\"" + sfx + "\"", folder.c_str());
        HWND box = gui::WaitMessageBox("Self-Extractor Error");
        ASSERT_NE(box, nullptr) << c.what;
        EXPECT_EQ(gui::MessageText(box), "Could not open the file!") << c.what;
        gui::Answer(box, IDOK);
        EXPECT_EQ(gui::WaitExit(process), 0) << c.what;
        // A refused file must not unpack anything next to itself.
        EXPECT_EQ((std::vector<std::string>{"bad.exe"}), Names(folder)) << c.what;
    }
}

TEST(SfxGui, NoLibraryIsLoadedFromTheProgramsFolder) {
    std::string scratch = gui::ScratchFolder("sfx_canary");
    std::string folder = MakeFolder(scratch + "\\downloads");
    std::string kiln = folder + "\\Kiln.exe";
    // Kiln runs from a copy in the folder where the libraries are planted, so that folder is the
    // program's folder.
    ASSERT_TRUE(CopyFileA(kKiln.c_str(), kiln.c_str(), FALSE));
    std::string archivePath = folder + "\\pack.qsp";
    ASSERT_TRUE(gui::WriteFile(archivePath, Archive({{"a.txt", "a"}})));
    const char* planted[] = {"comctl32", "uxtheme", "dwmapi",  "cryptbase", "profapi", "msimg32",
                             "riched20", "apphelp", "propsys", "userenv",   "shfolder", "cfgmgr32",
                             "setupapi", "oleaut32", "shlwapi", "ole32",    "shell32", "comdlg32",
                             "version"};
    std::string overrides = "mscoree,mshtml=;";
    for (const char* name : planted) {
        // The same canary DLL is copied under each of the 19 system library names.
        ASSERT_TRUE(CopyFileA(kCanary.c_str(), (folder + "\\" + name + ".dll").c_str(), FALSE)) << name;
        // Native copies first, so that a load that searches the program's
        // folder finds the canary. Not for version: Wine's own user32
        // imports it (Windows' does not), and resolves it before any code
        // of the program runs.
        if (strcmp(name, "version") != 0) overrides += std::string(name) + ",";
    }
    // Turns the last comma into '=' and ends with "n,b". For example, "...shell32,comdlg32,"
    // becomes "...shell32,comdlg32=n,b". The leading "mscoree,mshtml=" entry stays as it is.
    overrides.back() = '=';
    overrides += "n,b";
    // Saved so it can be restored after both programs have run. An empty buffer means it was
    // unset, and it is then deleted again.
    char saved[1024] = "";
    GetEnvironmentVariableA("WINEDLLOVERRIDES", saved, sizeof saved);
    SetEnvironmentVariableA("WINEDLLOVERRIDES", overrides.c_str());

    // The builder: its open-file dialog, then Create.
    gui::Process kilnProcess = gui::Launch("\"" + kiln + "\" " + archivePath);
    HWND dialog = gui::WaitDialog(kKilnCaption, kCreate);
    EXPECT_NE(dialog, nullptr);
    if (dialog) {
        // Control 105 on Kiln's dialog opens the open-file dialog. It is cancelled, so only its
        // loading is exercised.
        gui::Click(dialog, 105);
        HWND open = gui::WaitDialog("Open File:");
        EXPECT_NE(open, nullptr);
        if (open) gui::Answer(open, IDCANCEL);
        EXPECT_TRUE(gui::WaitGone(open));
        gui::Click(dialog, kCreate);
        HWND box = gui::WaitMessageBox(kKilnCaption, gui::kWaitMs, kCreate);
        EXPECT_NE(box, nullptr);
        if (box) gui::Answer(box, IDOK);
    }
    EXPECT_EQ(gui::WaitExit(kilnProcess), 0);
    gui::Kill(kilnProcess);

    // The stub: its folder browser, then Decompress with the progress bar.
    std::string out = MakeFolder(scratch + "\\out");
    // pack.exe was written by Kiln beside the archive in the planted folder. The stub is started
    // from there with out as its working folder.
    Stub stub = StartStub("\"" + folder + "\\pack.exe\"", out, "pack.exe");
    EXPECT_NE(stub.dialog, nullptr);
    if (stub.dialog) {
        gui::Click(stub.dialog, kBrowse);
        HWND browser = gui::WaitDialog("Browse for Folder", IDOK);
        EXPECT_NE(browser, nullptr);
        if (browser) gui::Answer(browser, IDCANCEL);
        EXPECT_TRUE(gui::WaitGone(browser));
        gui::Click(stub.dialog, kDecompress);
        EXPECT_EQ(Summary(stub), "1 files decompressed to " + out);
    }
    gui::Kill(stub.process);
    // Restored before the checks, so a failing assertion leaves no override behind.
    SetEnvironmentVariableA("WINEDLLOVERRIDES", saved[0] ? saved : nullptr);

    std::vector<std::string> loaded;
    for (const std::string& name : Names(folder)) {
        // Any file ending in ".loaded" in the planted folder is taken as a sign that a canary was
        // loaded from there.
        if (name.size() > 7 && name.substr(name.size() - 7) == ".loaded") loaded.push_back(name);
    }
    // The text after << is only evaluated when the check fails, so front() is only called on a
    // non-empty list.
    EXPECT_TRUE(loaded.empty()) << "loaded from the program's folder: " << loaded.front();
    EXPECT_EQ(gui::ReadFile(out + "\\a.txt"), "a");
}

// Run by sfx_signed.sh with SFX_SIGNED_EXE naming a self-extractor that a
// certificate has been added to (archive: notes\a.txt = "abc").
TEST(SfxSigned, SignedSelfExtractorExtracts) {
    const char* signedExe = getenv("SFX_SIGNED_EXE");
    // Without the variable the test is skipped rather than failed.
    if (signedExe == nullptr) GTEST_SKIP() << "run by sfx_signed.sh";
    std::string dest = gui::ScratchFolder("sfx_signed");
    std::string path = Win(signedExe);
    // The text after the last backslash. With no backslash, rfind gives npos, npos+1 is 0, and the
    // whole path is used.
    std::string name = path.substr(path.rfind('\\') + 1);
    // The dialog caption carries this file name, so the stub is waited for under it.
    Stub stub = StartStub("\"" + path + "\"", dest, name);
    ASSERT_NE(stub.dialog, nullptr);
    gui::Click(stub.dialog, kDecompress);
    EXPECT_EQ(Summary(stub), "1 files decompressed to " + dest);
    EXPECT_EQ(gui::ReadFile(dest + "\\notes\\a.txt"), "abc");
}
