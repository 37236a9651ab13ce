// Dragging files in and entries out of Quasp: paths dropped on the window
// (written into the program as the shell's drop block), and entries dragged
// with the mouse onto stand-ins for folder windows and the desktop, with the
// folder read from the caption or asked of a stand-in of the shell's list.
#include "tests/gui/quasp_fixture.h"

namespace {

using quasp::Entry;

// The default value under this class key names the in-process server that Quasp loads; SetUp saves
// it, UseShellServer points it at a test DLL, and TearDown writes the saved value back.
const char kShellServerKey[] =
    "CLSID\\{9BA05972-F6A8-11CF-A442-00A0C90A8F39}\\InprocServer32";
// ListInShell writes under this key: one value per listed window, named by the window handle as a
// decimal number and holding the folder shown. SetUp and TearDown both remove it so that no
// listing carries over between tests.
const char kShellListKey[] = "Software\\Zentsuite Tests\\Shell Windows";

// Drops the first three characters, the drive letter, colon and backslash, so that
// "C:\tmp\src\a.txt" becomes "tmp\src\a.txt". Quasp's list shows added paths in this form.
std::string Stored(const std::string& path) { return path.substr(3); }

// A stand-in window from folder_window_fixture.exe.
struct FolderWindow {
    // Kept so that the destructor can wait for the process and then kill it.
    gui::Process process;
    // Null when no top-level window of the launched process appeared within gui::kWaitMs; tests
    // assert on it before dragging.
    HWND window = nullptr;
    // At (600, 120), or `top` pixels down, 320 by 260.
    FolderWindow(const std::string& kind, const std::string& caption, int top = 120) {
        // The command line carries the kind, x 600, the top, width 320, height 260 and the quoted
        // caption. The window therefore spans x 600 to 920 and, at the default top, y 120 to 380.
        std::string line = "\"" + quasp::Backslashes(ZS_BUILD_DIR "/tests/folder_window_fixture.exe") +
                           "\" " + kind + " 600 " + std::to_string(top) + " 320 260 \"" + caption + "\"";
        process = gui::Launch(line);
        window = gui::WaitWindow(nullptr, nullptr, gui::kWaitMs, process.id);
    }
    ~FolderWindow() {
        if (window) PostMessageA(window, WM_CLOSE, 0, 0);
        gui::WaitExit(process, 3000);
        gui::Kill(process);
    }
};

const POINT kOverFolderWindow = {760, 260};

class QuaspDragDrop : public ::testing::Test {
protected:
    void SetUp() override {
        quasp::ResetRegistry();
        // Clears any shell window list left behind by an earlier run before a test can register
        // its own.
        RegDeleteTreeA(HKEY_CURRENT_USER, kShellListKey);
        shellServer = quasp::ReadClassesValue(kShellServerKey, "");
        folder = gui::ScratchFolder("quasp_dragdrop");
        src = folder + "\\src";
        CreateDirectoryA(src.c_str(), nullptr);
        CreateDirectoryA((src + "\\sub").c_str(), nullptr);
        ASSERT_TRUE(gui::WriteFile(src + "\\a.txt", "alpha"));
        ASSERT_TRUE(gui::WriteFile(src + "\\sub\\b.txt", "beta"));
        // Only the path is set here. WriteDragArchive or the test itself writes the file.
        archive = folder + "\\pack.qsp";
    }
    void TearDown() override {
        quasp::ResetRegistry();
        RegDeleteTreeA(HKEY_CURRENT_USER, kShellListKey);
        // The tree delete followed by the key delete leaves no list key behind for the next test.
        RegDeleteKeyA(HKEY_CURRENT_USER, kShellListKey);
        // Puts back the server path that SetUp read, undoing UseShellServer.
        if (shellServer != "<none>") quasp::WriteClassesValue(kShellServerKey, "", shellServer);
    }

    // Starts Quasp on `path` (an archive) or on nothing, and waits for its list.
    quasp::App StartOn(const std::string& path, int rows) {
        // An empty path starts Quasp with no archive open, and `rows` is then 0.
        quasp::App app = quasp::Start(path);
        // EXPECT rather than ASSERT is used because this returns a value; on failure the test goes
        // on with whatever App it got, and its later checks fail.
        EXPECT_TRUE(app.window);
        EXPECT_TRUE(gui::WaitUntil([&] { return gui::ListCount(app.list) == rows; }));
        return app;
    }

    // The four entries the drag tests drag: two of the same file name.
    void WriteDragArchive() {
        // Rows 0 and 1 share the file name same.txt. Expanding both without stored paths would put
        // them on one target, so the drag tests pick rows to avoid or to provoke that.
        ASSERT_TRUE(gui::WriteFile(archive, quasp::ArchiveBytes({{"a\\same.txt", "A"},
                                                                 {"b\\same.txt", "B"},
                                                                 {"c.txt", "C"},
                                                                 {"d\\e.txt", "E"}})));
    }

    // Clicks the first row (which brings Quasp to the front and gives the
    // list the focus), selects exactly the rows and drags them from the
    // first one's label to `to`. (Control held through SendInput does not
    // reliably reach the list under Wine, so the rows are selected by
    // message.)
    void Drag(quasp::App& app, const std::vector<int>& rows, POINT to, int button = 1) {
        // The mouse press itself may be needed to bring Quasp to the front; the wait below checks
        // that it did.
        SetForegroundWindow(app.window);
        gui::MouseClick(gui::ListItemPoint(app.list, rows[0]));
        // The wait needs both Quasp in front and at least one selected row. The failure message
        // names the window that is in front instead.
        ASSERT_TRUE(gui::WaitUntil([&] {
            return GetForegroundWindow() == app.window &&
                   SendMessageA(app.list, LVM_GETSELECTEDCOUNT, 0, 0) > 0;
        })) << gui::GetText(GetForegroundWindow());
        // The selection is replaced by exactly `rows`, whatever the click selected.
        quasp::SelectOnly(app.list, rows);
        Sleep(GetDoubleClickTime() + 100);  // a press now must not make a double click
        // Button 1 is the left button and 2 the right, as the drag tests pass them. The drag
        // starts on the first selected row's label, so the press does not change the selection.
        gui::MouseDrag(gui::ListItemPoint(app.list, rows[0]), to, button);
    }

    // The drag is over: capture released, status idle.
    void ExpectDragEnded(quasp::App& app) {
        // A window with capture still held would mean the drag had not finished.
        EXPECT_TRUE(gui::WaitUntil([&] { return gui::CaptureOf(app.window) == nullptr; }));
        // "Quasp" in status part 0 is the idle text; the same wait is used after expands.
        EXPECT_TRUE(gui::WaitUntil([&] { return app.Status(0) == "Quasp"; }));
    }

    // Waits for a message box, checks its text, answers OK.
    void ExpectBox(const char* caption, const std::string& text) {
        HWND box = gui::WaitMessageBox(caption);
        ASSERT_TRUE(box) << text;
        EXPECT_EQ(text, gui::MessageText(box));
        // Waiting for the box to go keeps the next wait from finding this same box again.
        gui::Answer(box, IDOK);
        ASSERT_TRUE(gui::WaitGone(box));
    }

    // The default 800 ms covers work that runs after a drag or drop. Most callers pass 300 once
    // the result has already been awaited.
    void ExpectNoBox(int waitMs = 800) {
        Sleep(waitMs);
        // "#32770" is the dialog window class, so this catches any message box or dialog of any
        // caption, including boxes from other processes.
        EXPECT_EQ(nullptr, FindWindowA("#32770", nullptr)) << "a message appeared";
    }

    void UseShellServer() {
        // From here on, asking the shell for its window list loads the test DLL. The DLL answers
        // from the registry values that ListInShell writes.
        quasp::WriteClassesValue(
            kShellServerKey, "",
            quasp::Backslashes(ZS_BUILD_DIR "/tests/fake_shell_windows.dll"));
    }

    void ListInShell(HWND window, const std::string& shown) {
        HKEY key;
        ASSERT_EQ(ERROR_SUCCESS, RegCreateKeyExA(HKEY_CURRENT_USER, kShellListKey, 0, nullptr, 0,
                                                 KEY_ALL_ACCESS, nullptr, &key, nullptr));
        // The value name is the handle printed as an unsigned decimal number.
        std::string name = std::to_string(reinterpret_cast<uintptr_t>(window));
        // The size counts the terminating zero, as REG_SZ data should include it.
        RegSetValueExA(key, name.c_str(), 0, REG_SZ, reinterpret_cast<const BYTE*>(shown.c_str()),
                       static_cast<DWORD>(shown.size() + 1));
        RegCloseKey(key);
    }

    std::string shellServer;
    std::string folder;
    std::string src;
    std::string archive;
};

// Returns an empty string when the key cannot be opened or has no Desktop value. The test asserts
// it is not empty.
std::string DesktopFolder() {
    HKEY key;
    char text[MAX_PATH] = "";
    // One byte less than the buffer, so the text stays terminated even if the stored value has no
    // trailing zero.
    DWORD size = sizeof text - 1;
    if (RegOpenKeyExA(HKEY_CURRENT_USER,
                      "Software\\Microsoft\\Windows\\CurrentVersion\\Explorer\\Shell Folders", 0,
                      KEY_READ, &key) == ERROR_SUCCESS) {
        RegQueryValueExA(key, "Desktop", nullptr, nullptr, reinterpret_cast<BYTE*>(text), &size);
        RegCloseKey(key);
    }
    return text;
}

// ---- Dropping onto the window

TEST_F(QuaspDragDrop, AFolderWithoutAnArchiveBecomesFolderQspWithAllItsSubfolders) {
    quasp::App app = StartOn("", 0);
    quasp::Guard guard{app};
    // With no archive open, dropping one folder makes an archive beside it named after the folder
    // plus ".qsp". The folder's subfolders are added too.
    ASSERT_TRUE(gui::DropFiles(app.window, {src}));
    ASSERT_TRUE(gui::WaitUntil([&] { return gui::ListCount(app.list) == 2; }));
    // sub\b.txt is listed before a.txt. The entries are stored in that order in the new archive.
    EXPECT_EQ((std::vector<std::string>{Stored(src + "\\sub\\b.txt"), Stored(src + "\\a.txt")}),
              app.Names());
    EXPECT_EQ("Quasp - " + src + ".qsp", app.Caption());
    // The file starts with the four bytes "KQSP", which shows that a Quasp archive was written.
    EXPECT_EQ("KQSP", gui::ReadFile(src + ".qsp").substr(0, 4));
    // The add leaves the add-subfolders setting on.
    gui::Command(app.window, 40010);
    EXPECT_TRUE(gui::WaitUntil([&] { return quasp::Setting("RecursiveSearch") == "1"; }));
    EXPECT_EQ(0, quasp::Close(app));
}

TEST_F(QuaspDragDrop, ReplacingAnArchiveAsksAndKeepsTheOldOneUntilTheNewOneIsComplete) {
    std::string target = src + ".qsp";
    // Quasp builds the replacement under this name first. Each case below checks that it is gone
    // afterwards and that the old archive is untouched.
    std::string working = target + ".~!~";
    std::string old = quasp::ArchiveBytes({{"old.txt", "old"}});
    ASSERT_TRUE(gui::WriteFile(target, old));
    quasp::App app = StartOn("", 0);
    quasp::Guard guard{app};
    // This is the text of the "Overwrite?" box raised when the archive made from a dropped folder
    // already exists.
    std::string question = "The file " + target + " already exists.\nDo you want to replace it?";
    // Each drop below comes with no archive open (one open takes the folder in).
    auto closeArchive = [&] {
        // Command 40011 is Close Archive; after it the list must be empty before the next drop.
        gui::Command(app.window, 40011);
        ASSERT_TRUE(gui::WaitUntil([&] { return gui::ListCount(app.list) == 0; }));
    };

    // Cancel: the old archive stays and is shown.
    ASSERT_TRUE(gui::DropFiles(app.window, {src}));
    HWND box = gui::WaitMessageBox("Overwrite?");
    ASSERT_TRUE(box);
    EXPECT_EQ(question, gui::MessageText(box));
    gui::Answer(box, IDCANCEL);
    // After Cancel the existing archive is opened in place of the folder, so its single entry is
    // listed.
    ASSERT_TRUE(gui::WaitUntil([&] { return app.Names() == std::vector<std::string>{"old.txt"}; }));
    EXPECT_EQ(old, gui::ReadFile(target));

    // OK, but the new archive cannot be written: the old one stays.
    CreateDirectoryA(working.c_str(), nullptr);
    ASSERT_TRUE(gui::WriteFile(working + "\\in-the-way", "x"));
    closeArchive();
    ASSERT_TRUE(gui::DropFiles(app.window, {src}));
    box = gui::WaitMessageBox("Overwrite?");
    ASSERT_TRUE(box);
    gui::Answer(box, IDOK);
    box = gui::WaitMessageBox("Quasp - Error");
    ASSERT_TRUE(box);
    std::string text = gui::MessageText(box);
    EXPECT_EQ(0u, text.find("Could not replace " + target + ": ")) << text;
    EXPECT_NE(std::string::npos, text.find("\nThe archive was left as it was.")) << text;
    gui::Answer(box, IDOK);
    ASSERT_TRUE(gui::WaitUntil([&] { return app.Names() == std::vector<std::string>{"old.txt"}; }));
    EXPECT_EQ(old, gui::ReadFile(target));
    // The blocking folder goes before the next case, which expects no working file at the end.
    gui::RemoveTree(working);

    // OK, but a file cannot be read: the old one stays, and both are told.
    HANDLE locked = CreateFileA((src + "\\a.txt").c_str(), GENERIC_READ, 0, nullptr, OPEN_EXISTING,
                                0, nullptr);
    ASSERT_NE(INVALID_HANDLE_VALUE, locked);
    closeArchive();
    ASSERT_TRUE(gui::DropFiles(app.window, {src}));
    box = gui::WaitMessageBox("Overwrite?");
    ASSERT_TRUE(box);
    gui::Answer(box, IDOK);
    ExpectBox("Quasp - Error", "Could not replace " + target +
                                   ": not every file could be added.\nThe archive was left as it was.");
    box = gui::WaitMessageBox("Quasp - Files left out");
    ASSERT_TRUE(box);
    EXPECT_NE(std::string::npos, gui::MessageText(box).find(src + "\\a.txt")) << gui::MessageText(box);
    gui::Answer(box, IDOK);
    // The lock is released only after both boxes, so the last case can read a.txt.
    CloseHandle(locked);
    ASSERT_TRUE(gui::WaitUntil([&] { return app.Names() == std::vector<std::string>{"old.txt"}; }));
    EXPECT_EQ(old, gui::ReadFile(target));
    EXPECT_FALSE(gui::FileExists(working));

    // OK and all goes well: the new archive takes the old one's place.
    closeArchive();
    ASSERT_TRUE(gui::DropFiles(app.window, {src}));
    box = gui::WaitMessageBox("Overwrite?");
    ASSERT_TRUE(box);
    gui::Answer(box, IDOK);
    ASSERT_TRUE(gui::WaitUntil([&] { return gui::ListCount(app.list) == 2; }));
    EXPECT_EQ((std::vector<std::string>{Stored(src + "\\sub\\b.txt"), Stored(src + "\\a.txt")}),
              app.Names());
    EXPECT_FALSE(gui::FileExists(working));
    // A clean replace must raise no message at all.
    ExpectNoBox(300);
    EXPECT_EQ(0, quasp::Close(app));
}

TEST_F(QuaspDragDrop, FilesWithAnArchiveOpenAreAddedEachWithoutSubfolders) {
    // The same name below: a recursive add of a.txt would take it too.
    ASSERT_TRUE(gui::WriteFile(src + "\\sub\\a.txt", "trap"));
    ASSERT_TRUE(gui::WriteFile(archive, quasp::ArchiveBytes({{"keep.txt", "keep"}})));
    quasp::App app = StartOn(archive, 1);
    quasp::Guard guard{app};
    // Two files dropped on an open archive are each added by their own path only.
    ASSERT_TRUE(gui::DropFiles(app.window, {src + "\\a.txt", src + "\\sub\\b.txt"}));
    ASSERT_TRUE(gui::WaitUntil([&] { return gui::ListCount(app.list) == 3; }));
    // New entries follow keep.txt in drop order.
    EXPECT_EQ((std::vector<std::string>{"keep.txt", Stored(src + "\\a.txt"), Stored(src + "\\sub\\b.txt")}),
              app.Names());
    ExpectNoBox(300);
    EXPECT_EQ(0, quasp::Close(app));
}

// Each case holds what is dropped, the names that must be added after keep.txt, and the folders
// that the left-out box must name.
TEST_F(QuaspDragDrop, AmongSeveralPathsFoldersAreSkippedAndSaidArchivesAreFiles) {
    std::string other = folder + "\\other";
    CreateDirectoryA(other.c_str(), nullptr);
    ASSERT_TRUE(gui::WriteFile(other + "\\o.txt", "other"));
    std::string one = folder + "\\one.qsp", two = folder + "\\two.qsp";
    ASSERT_TRUE(gui::WriteFile(one, quasp::ArchiveBytes({{"x.txt", "x"}})));
    ASSERT_TRUE(gui::WriteFile(two, quasp::ArchiveBytes({{"y.txt", "y"}})));
    struct Case {
        std::vector<std::string> dropped;
        std::vector<std::string> added;
        std::vector<std::string> said;
    };
    // Two folders add nothing and both are named. A folder with a file adds the file and names the
    // folder. Two archives are added as plain files and nothing is named.
    const Case cases[] = {
        {{src, other}, {}, {src, other}},
        {{src, src + "\\a.txt"}, {Stored(src + "\\a.txt")}, {src}},
        {{one, two}, {Stored(one), Stored(two)}, {}},
    };
    for (const Case& c : cases) {
        // Each case starts Quasp again on a fresh one-entry archive, so the cases do not depend on
        // one another.
        ASSERT_TRUE(gui::WriteFile(archive, quasp::ArchiveBytes({{"keep.txt", "keep"}})));
        quasp::App app = StartOn(archive, 1);
        quasp::Guard guard{app};
        ASSERT_TRUE(gui::DropFiles(app.window, c.dropped));
        if (!c.said.empty()) {
            // The box is awaited only when some folder must be named. Otherwise ExpectNoBox below
            // checks that none came.
            HWND box = gui::WaitMessageBox("Quasp - Files left out");
            ASSERT_TRUE(box);
            std::string text = gui::MessageText(box);
            for (const std::string& path : c.said)
                EXPECT_NE(std::string::npos, text.find(path + "  (a folder dropped with other items"))
                    << text;
            gui::Answer(box, IDOK);
        }
        std::vector<std::string> names = {"keep.txt"};
        names.insert(names.end(), c.added.begin(), c.added.end());
        EXPECT_TRUE(gui::WaitUntil([&] { return app.Names() == names; })) << c.dropped[0];
        ExpectNoBox(300);
        EXPECT_EQ(0, quasp::Close(app));
    }
}

TEST_F(QuaspDragDrop, ASingleArchiveOpensAndASingleFileAsksForOne) {
    ASSERT_TRUE(gui::WriteFile(archive, quasp::ArchiveBytes({{"in.txt", "in"}})));
    quasp::App app = StartOn("", 0);
    quasp::Guard guard{app};
    // One archive dropped alone opens it instead of adding it.
    ASSERT_TRUE(gui::DropFiles(app.window, {archive}));
    ASSERT_TRUE(gui::WaitUntil([&] { return app.Names() == std::vector<std::string>{"in.txt"}; }));
    ExpectNoBox(300);
    EXPECT_EQ("Quasp - " + archive, app.Caption());
    gui::Command(app.window, 40011);  // Close Archive
    ASSERT_TRUE(gui::WaitUntil([&] { return gui::ListCount(app.list) == 0; }));

    std::string made = folder + "\\made.qsp";
    ASSERT_TRUE(gui::DropFiles(app.window, {src + "\\a.txt"}));
    // One plain file dropped with no archive open makes Quasp ask; Yes leads to the add dialog.
    HWND box = gui::WaitMessageBox("Quasp");
    ASSERT_TRUE(box);
    EXPECT_EQ("This is not a QSP file. Do you wish to create one and add this file to it?",
              gui::MessageText(box));
    gui::Answer(box, IDYES);
    HWND dialog = gui::WaitDialog("Add files to archive", 3007);
    ASSERT_TRUE(dialog);
    // The dialog starts with the file's folder in control 3007 and its name in 3008. Control 6798
    // takes the path of the archive to create.
    EXPECT_EQ(src, gui::GetItemText(dialog, 3007));
    EXPECT_EQ("a.txt", gui::GetItemText(dialog, 3008));
    gui::SetItemText(dialog, 6798, made);
    gui::Click(dialog, IDOK);
    ASSERT_TRUE(gui::WaitGone(dialog));
    ASSERT_TRUE(gui::WaitUntil([&] { return app.Names() == std::vector<std::string>{Stored(src + "\\a.txt")}; }));
    EXPECT_EQ("Quasp - " + made, app.Caption());
    EXPECT_EQ(0, quasp::Close(app));
}

// ---- Dragging out of the list

TEST_F(QuaspDragDrop, EntriesLandInTheFolderWindowEachByItsExactStoredName) {
    WriteDragArchive();
    quasp::App app = StartOn(archive, 4);
    quasp::Guard guard{app};
    struct Case {
        const char* tail;  // after the folder in the caption
        int button;
    };
    // The first case has the folder path alone as caption and drags with the left button. The
    // second case follows the path with " - Folder" and drags with the right button. Both must
    // find the folder.
    const Case cases[] = {{"", 1}, {" - Folder", 2}};
    for (const Case& c : cases) {
        // A fresh destination for each case, removed at the end of its pass.
        std::string dest = gui::ScratchFolder("quasp_drag_dest");
        FolderWindow target("folder", dest + c.tail);
        ASSERT_TRUE(target.window);
        // Rows 1 to 3 are b\same.txt, c.txt and d\e.txt. Row 0, a\same.txt, is left out, so each
        // keeps its stored folder with no clash.
        Drag(app, {1, 2, 3}, kOverFolderWindow, c.button);
        // The wait is on d\e.txt; the reads below assume the other two files are already in place
        // by then.
        ASSERT_TRUE(gui::WaitUntil([&] { return gui::FileExists(dest + "\\d\\e.txt"); })) << c.tail;
        EXPECT_EQ("B", gui::ReadFile(dest + "\\b\\same.txt"));
        EXPECT_EQ("C", gui::ReadFile(dest + "\\c.txt"));
        EXPECT_EQ("E", gui::ReadFile(dest + "\\d\\e.txt"));
        // No folder a appears, since row 0 was not dragged.
        EXPECT_FALSE(gui::FileExists(dest + "\\a"));
        ExpectDragEnded(app);
        ExpectNoBox(300);
        gui::RemoveTree(dest);
    }
    // Dragging out copies: all four entries stay in the archive.
    EXPECT_EQ(4, gui::ListCount(app.list));
    EXPECT_EQ(0, quasp::Close(app));
}

TEST_F(QuaspDragDrop, TheDesktopThroughProgramManagerAndThroughWorkerW) {
    std::string desktop = DesktopFolder();
    ASSERT_FALSE(desktop.empty());
    WriteDragArchive();
    // What a failed run may leave on the desktop would change the folder
    // browser of other tests: everything goes again at the end.
    auto clean = [&] {
        DeleteFileA((desktop + "\\same.txt").c_str());
        gui::RemoveTree(desktop + "\\b");
    };
    const char* const kinds[][2] = {{"progman", "Program Manager"}, {"workerw", ""}};
    for (const auto& kind : kinds) {
        clean();
        // A fresh start for each, the stand-in alone behind Quasp.
        FolderWindow target(kind[0], kind[1]);
        ASSERT_TRUE(target.window);
        quasp::App app = StartOn(archive, 4);
        quasp::Guard guard{app};
        // Command 40012 is Expand without stored paths, so row 1, b\same.txt, lands as same.txt on
        // the desktop.
        gui::Command(app.window, 40012);  // expand without stored paths
        Drag(app, {1}, kOverFolderWindow);
        EXPECT_TRUE(gui::WaitUntil([&] { return gui::ReadFile(desktop + "\\same.txt") == "B"; }))
            << kind[0];
        ExpectDragEnded(app);
        ExpectNoBox(300);
        EXPECT_EQ(0, quasp::Close(app));
        // Without this reset, the next pass would start with the option already set, and 40012
        // would switch it back.
        quasp::ResetRegistry();  // closing saved the option the next start would toggle back
    }
    clean();
}

TEST_F(QuaspDragDrop, ACaptionThatIsOnlyANameNeedsTheShellsWindowList) {
    WriteDragArchive();
    std::string dest = gui::ScratchFolder("quasp_drag_named");
    quasp::App app = StartOn(archive, 4);
    quasp::Guard guard{app};
    // Without stored paths, row 2, c.txt, lands directly in the folder.
    gui::Command(app.window, 40012);  // expand without stored paths
    // The caption is only the folder's last name, not a path Quasp could use.
    FolderWindow target("folder", "quasp_drag_named");
    ASSERT_TRUE(target.window);

    // The shell does not list the window: the caption is all there is.
    Drag(app, {2}, kOverFolderWindow);
    // The error names the caption because no folder was found for it.
    ExpectBox("Quasp - Error", "Could not expand the file to quasp_drag_named!");
    ExpectDragEnded(app);
    EXPECT_FALSE(gui::FileExists(dest + "\\c.txt"));

    // The shell lists it with its folder.
    UseShellServer();
    ListInShell(target.window, dest);
    Drag(app, {2}, kOverFolderWindow);
    EXPECT_TRUE(gui::WaitUntil([&] { return gui::ReadFile(dest + "\\c.txt") == "C"; }));
    ExpectDragEnded(app);
    ExpectNoBox(300);
    EXPECT_EQ(0, quasp::Close(app));
}

TEST_F(QuaspDragDrop, ReleasingOverQuaspOrNothingDoesNothingAndANonFolderWindowSaysSo) {
    WriteDragArchive();
    quasp::App app = StartOn(archive, 4);
    quasp::Guard guard{app};
    RECT frame;
    GetWindowRect(app.window, &frame);
    const POINT nowhere[] = {{frame.right - 60, frame.bottom - 60}, {700, 650}};
    for (POINT at : nowhere) {
        Drag(app, {1, 2}, at);
        ExpectDragEnded(app);
        ExpectNoBox();
    }

    FolderWindow plain("plain", "C:\\");
    ASSERT_TRUE(plain.window);
    Drag(app, {1, 2}, kOverFolderWindow);
    // Two boxes come in this order: one with an empty caption, then the expand error with an empty
    // folder.
    ExpectBox("", "Failed on is Folder window");
    ExpectBox("Quasp - Error", "Could not expand the file to !");
    ExpectDragEnded(app);
    EXPECT_EQ(0, quasp::Close(app));
}

TEST_F(QuaspDragDrop, DraggedEntriesKeepTheExpandsRulesAndWhatIsLeftOutIsSaid) {
    ASSERT_TRUE(gui::WriteFile(archive, quasp::ArchiveBytes({{"..\\evil.txt", "evil"},
                                                             {"fine.txt", "fine"}})));
    std::string dest = gui::ScratchFolder("quasp_drag_rules");
    quasp::App app = StartOn(archive, 2);
    quasp::Guard guard{app};
    FolderWindow target("folder", dest);
    ASSERT_TRUE(target.window);
    // Both rows are dragged: ..\evil.txt is refused and fine.txt is written.
    Drag(app, {0, 1}, kOverFolderWindow);
    ExpectBox("Quasp - Error", "Could not decompress the file!");
    HWND box = gui::WaitMessageBox("Quasp - Files left out");
    ASSERT_TRUE(box);
    // The left-out box must start with the count and the refused name.
    EXPECT_EQ(0u, gui::MessageText(box).find("1 file was left out:\n\n..\\evil.txt  (")) << gui::MessageText(box);
    gui::Answer(box, IDOK);
    ExpectDragEnded(app);
    EXPECT_EQ("fine", gui::ReadFile(dest + "\\fine.txt"));
    // The folder one level above dest is where a "..\" entry would escape to.
    std::string above = dest.substr(0, dest.rfind('\\'));
    EXPECT_FALSE(gui::FileExists(above + "\\evil.txt"));
    EXPECT_EQ(0, quasp::Close(app));
}

TEST_F(QuaspDragDrop, DropsAndDragsAreIgnoredWhileBusy) {
    WriteDragArchive();
    std::string dest = gui::ScratchFolder("quasp_drag_busy");
    // A file already at b\same.txt makes the drag of row 1 stop at the overwrite question.
    CreateDirectoryA((dest + "\\b").c_str(), nullptr);
    ASSERT_TRUE(gui::WriteFile(dest + "\\b\\same.txt", "mine"));
    quasp::App app = StartOn(archive, 4);
    quasp::Guard guard{app};
    FolderWindow target("folder", dest);
    ASSERT_TRUE(target.window);
    Drag(app, {1}, kOverFolderWindow);
    HWND question = gui::WaitMessageBox("Overwrite?");
    ASSERT_TRUE(question);

    // While the question is open: a drop and another drag change nothing.
    ASSERT_TRUE(gui::DropFiles(app.window, {src + "\\a.txt"}));
    Drag(app, {2}, kOverFolderWindow);
    Sleep(800);
    EXPECT_EQ(4, gui::ListCount(app.list));
    EXPECT_FALSE(gui::FileExists(dest + "\\c.txt"));
    EXPECT_EQ(nullptr, gui::CaptureOf(app.window));

    // No keeps "mine". The error box that follows is what a refused overwrite leads to here.
    gui::Answer(question, IDNO);
    ExpectBox("Quasp - Error", "Could not decompress the file!");
    ExpectDragEnded(app);
    EXPECT_EQ("mine", gui::ReadFile(dest + "\\b\\same.txt"));
    EXPECT_FALSE(gui::FileExists(dest + "\\c.txt"));
    EXPECT_EQ(4, gui::ListCount(app.list));
    EXPECT_EQ(0, quasp::Close(app));
}

}  // namespace
