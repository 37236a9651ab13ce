// Making an archive in Quasp: New Archive, the Add Files dialog with its
// checks, and the rows the add leaves in the list.
#include "tests/gui/quasp_fixture.h"

namespace {

// Each test starts and ends with the registry reset, so a setting saved by one test, such as
// RecursiveSearch, is not seen by the next; src\deep gives the add a subfolder to find or skip.
class QuaspAdd : public ::testing::Test {
protected:
    void SetUp() override {
        quasp::ResetRegistry();
        folder = gui::ScratchFolder("quasp_add");
        source = folder + "\\src";
        CreateDirectoryA(source.c_str(), nullptr);
        CreateDirectoryA((source + "\\deep").c_str(), nullptr);
    }
    void TearDown() override { quasp::ResetRegistry(); }

    // New Archive: names the archive in the save dialog and returns the Add
    // Files dialog that follows.
    HWND NewArchive(quasp::App& app, const std::string& path) {
        // The command sent here is followed by the save dialog titled "New Archive:"; the archive
        // path goes into its item 1148 before OK.
        gui::Command(app.window, 701);
        HWND save = gui::WaitDialog("New Archive:");
        // A missing save dialog yields nullptr, which each caller's ASSERT_TRUE(dialog) turns into
        // a failure.
        if (!save) return nullptr;
        gui::SetItemText(save, 1148, path);
        gui::Click(save, IDOK);
        // The Add Files dialog is found by its title together with its control 3007.
        return gui::WaitDialog("Add files to archive", 3007);
    }

    std::string folder;
    std::string source;
};

// Drops the first three characters, the drive letter, colon and backslash: "C:\x\src\small.txt"
// becomes "x\src\small.txt".
std::string StoredName(const std::string& path) { return path.substr(3); }

TEST_F(QuaspAdd, NewArchiveAddsFilesWithTheirColumns) {
    ASSERT_TRUE(gui::WriteFile(source + "\\small.txt", "tiny"));
    // The big file sits only in the subfolder, so it appears in the list only if the subfolder box
    // is checked.
    ASSERT_TRUE(gui::WriteFile(source + "\\deep\\big.bin", std::string(300000, '\0')));
    ASSERT_TRUE(gui::WriteFile(source + "\\empty.txt", ""));
    ASSERT_TRUE(gui::WriteFile(source + "\\.hidden", "dot"));
    quasp::SetWriteTime(source + "\\small.txt", quasp::LocalTime(2005, 6, 7, 8, 9));
    quasp::SetWriteTime(source + "\\deep\\big.bin", quasp::LocalTime(2005, 6, 7, 20, 9));
    // Read-only plus archive is expected to show as "RA" in the attribute column; it is cleared
    // again before the app is closed.
    SetFileAttributesA((source + "\\small.txt").c_str(), FILE_ATTRIBUTE_READONLY | FILE_ATTRIBUTE_ARCHIVE);

    quasp::App app = quasp::Start("");
    quasp::Guard guard{app};
    ASSERT_TRUE(app.window);
    std::string archive = folder + "\\made.qsp";
    HWND dialog = NewArchive(app, archive);
    ASSERT_TRUE(dialog);
    // The caption already names the archive right after the save dialog, before any file is added.
    EXPECT_EQ("Quasp - " + archive, app.Caption());
    EXPECT_EQ(archive, gui::GetItemText(dialog, 6798));
    EXPECT_EQ("*.*", gui::GetItemText(dialog, 3008));
    // The subfolder box starts unchecked; checking it below is what brings deep\big.bin into the
    // archive.
    EXPECT_FALSE(gui::IsChecked(dialog, 6799));
    gui::SetItemText(dialog, 3007, source);
    gui::SetChecked(dialog, 6799, true);
    gui::Click(dialog, IDOK);
    ASSERT_TRUE(gui::WaitGone(dialog));
    // Four files were written but only two rows are awaited: empty.txt and .hidden are left out.
    ASSERT_TRUE(gui::WaitUntil([&] { return gui::ListCount(app.list) == 2; }));
    // Subfolders first; empty and dot files are left out.
    std::vector<std::vector<std::string>> expected = {
        {StoredName(source + "\\deep\\big.bin"), "", "06/07/2005 08:09 PM", "A"},
        {StoredName(source + "\\small.txt"), "1 KB", "06/07/2005 08:09 AM", "RA"},
    };
    std::vector<std::vector<std::string>> rows = app.Rows();
    ASSERT_EQ(2u, rows.size());
    // 300000 zero bytes compress well below their size but not to nothing.
    int kb = atoi(rows[0][1].c_str());
    EXPECT_GE(kb, 1);
    EXPECT_LT(kb, 100);
    rows[0][1] = "";
    EXPECT_EQ(expected, rows);
    EXPECT_EQ("2 files", app.Status(1));
    // The archive on disk begins with the "KQSP" signature.
    EXPECT_EQ("KQSP", gui::ReadFile(archive).substr(0, 4));

    // The add's subfolder choice is the option that gets saved.
    gui::Command(app.window, 40010);
    // After command 40010, the subfolder choice made in the dialog is awaited as RecursiveSearch
    // "1", polled until it appears.
    EXPECT_TRUE(gui::WaitUntil([&] { return quasp::Setting("RecursiveSearch") == "1"; }));
    SetFileAttributesA((source + "\\small.txt").c_str(), FILE_ATTRIBUTE_NORMAL);
    EXPECT_EQ(0, quasp::Close(app));
}

TEST_F(QuaspAdd, AddFilesChecksEachFieldInTurn) {
    quasp::App app = quasp::Start("");
    quasp::Guard guard{app};
    ASSERT_TRUE(app.window);
    gui::Command(app.window, 40002);
    HWND dialog = gui::WaitDialog("Add files to archive", 3007);
    ASSERT_TRUE(dialog);
    std::string archive = folder + "\\typed.qsp";
    // Each case empties one field and fills the other two, so only that field's message can come
    // up.
    struct {
        std::string archive, folder, pattern;
        const char* message;
    } cases[] = {
        {"", source, "*.*", "Please enter a file name."},
        {archive, "", "*.*", "Please enter a source directory."},
        {archive, source, "", "Please enter files to compress."},
    };
    // The same dialog is reused for every case; it must still be visible after each error box, so
    // a refused field never closes it.
    for (auto& c : cases) {
        SCOPED_TRACE(c.message);
        gui::SetItemText(dialog, 6798, c.archive);
        gui::SetItemText(dialog, 3007, c.folder);
        gui::SetItemText(dialog, 3008, c.pattern);
        gui::Click(dialog, IDOK);
        HWND box = gui::WaitMessageBox("Quasp - Error");
        ASSERT_TRUE(box);
        EXPECT_EQ(c.message, gui::MessageText(box));
        gui::Answer(box, IDOK);
        ASSERT_TRUE(gui::WaitGone(box));
        EXPECT_TRUE(IsWindowVisible(dialog));
    }
    // Cancel: the typed archive name stays current, nothing is written.
    gui::Click(dialog, IDCANCEL);
    ASSERT_TRUE(gui::WaitGone(dialog));
    // Reopening the dialog shows the archive name typed before Cancel, though no file was created.
    gui::Command(app.window, 40002);
    dialog = gui::WaitDialog("Add files to archive", 3007);
    ASSERT_TRUE(dialog);
    EXPECT_EQ(archive, gui::GetItemText(dialog, 6798));
    gui::Click(dialog, IDCANCEL);
    ASSERT_TRUE(gui::WaitGone(dialog));
    EXPECT_FALSE(gui::FileExists(archive));
    EXPECT_EQ(0, quasp::Close(app));
}

// A file the add cannot read (another program holds it without sharing)
// is left out, and the user is told once, after the add, which and why.
TEST_F(QuaspAdd, AnAddThatLeavesAFileOutSaysSoOnce) {
    ASSERT_TRUE(gui::WriteFile(source + "\\a.txt", "alpha"));
    std::string locked = source + "\\locked.txt";
    ASSERT_TRUE(gui::WriteFile(locked, "held"));
    // Share mode 0 keeps Quasp from opening the file for as long as holder stays open.
    HANDLE holder = CreateFileA(locked.c_str(), GENERIC_READ, 0, nullptr, OPEN_EXISTING, 0, nullptr);
    ASSERT_NE(INVALID_HANDLE_VALUE, holder);
    // Closes the handle at scope exit, even when an ASSERT returns early.
    struct Release {
        HANDLE file;
        ~Release() { CloseHandle(file); }
    } release{holder};
    quasp::App app = quasp::Start("");
    quasp::Guard guard{app};
    ASSERT_TRUE(app.window);
    std::string archive = folder + "\\made.qsp";
    HWND dialog = NewArchive(app, archive);
    ASSERT_TRUE(dialog);
    gui::SetItemText(dialog, 3007, source);
    gui::Click(dialog, IDOK);
    HWND box = gui::WaitMessageBox("Quasp - Files left out");
    ASSERT_TRUE(box);
    std::string text = gui::MessageText(box);
    // The message must start at position 0 with the count, a blank line, the full path, two spaces
    // and "(" before the reason.
    EXPECT_EQ(0u, text.find("1 file was left out:\n\n" + locked + "  (")) << text;
    EXPECT_EQ(std::string::npos, text.find("a.txt")) << text;
    gui::Answer(box, IDOK);
    ASSERT_TRUE(gui::WaitGone(box));
    // A 500 ms wait that finds no second box shows the message is given once.
    EXPECT_EQ(nullptr, gui::WaitMessageBox("Quasp - Files left out", 500));
    EXPECT_EQ(std::vector<std::string>{StoredName(source + "\\a.txt")}, app.Names());
    EXPECT_EQ(0, quasp::Close(app));
}

// A file that is not an archive, typed in "Adding to:", is never changed:
// the add is refused and the message names the file and why.
TEST_F(QuaspAdd, AddToAFileThatIsNotAnArchiveIsRefusedAndSaid) {
    ASSERT_TRUE(gui::WriteFile(source + "\\a.txt", "alpha"));
    std::string notes = folder + "\\notes.txt";
    const std::string bytes = "my notes, not an archive";
    ASSERT_TRUE(gui::WriteFile(notes, bytes));
    quasp::App app = quasp::Start("");
    quasp::Guard guard{app};
    ASSERT_TRUE(app.window);
    gui::Command(app.window, 40002);
    HWND dialog = gui::WaitDialog("Add files to archive", 3007);
    ASSERT_TRUE(dialog);
    // The plain text file is typed as the archive to add to.
    gui::SetItemText(dialog, 6798, notes);
    gui::SetItemText(dialog, 3007, source);
    gui::Click(dialog, IDOK);
    HWND box = gui::WaitMessageBox("Quasp - Error");
    ASSERT_TRUE(box);
    EXPECT_EQ(notes + "\n\nThis file is not a .qsp archive; it was left as it was.", gui::MessageText(box));
    gui::Answer(box, IDOK);
    ASSERT_TRUE(gui::WaitGone(box));
    EXPECT_EQ(nullptr, gui::WaitMessageBox("Quasp - Files left out", 500));
    // The file's bytes are checked unchanged after the refusal.
    EXPECT_EQ(bytes, gui::ReadFile(notes));
    EXPECT_EQ(0, quasp::Close(app));
}

TEST_F(QuaspAdd, NewArchiveThenCancelLeavesOnlyTheName) {
    quasp::App app = quasp::Start("");
    quasp::Guard guard{app};
    ASSERT_TRUE(app.window);
    std::string archive = folder + "\\never.qsp";
    HWND dialog = NewArchive(app, archive);
    ASSERT_TRUE(dialog);
    gui::Click(dialog, IDCANCEL);
    ASSERT_TRUE(gui::WaitGone(dialog));
    EXPECT_EQ("Quasp - " + archive, app.Caption());
    // Cancel leaves the list empty and creates no file; only the name from the save dialog
    // remains.
    EXPECT_EQ(0, gui::ListCount(app.list));
    EXPECT_FALSE(gui::FileExists(archive));
    // Close Archive forgets it again and saves the settings.
    gui::Command(app.window, 40011);
    // After command 40011 the caption returns to plain "Quasp" and the status shows "0 files".
    EXPECT_TRUE(gui::WaitUntil([&] { return app.Caption() == "Quasp"; }));
    EXPECT_EQ("0 files", app.Status(1));
    // "Installed" reading "1" shows the settings were written when the archive was closed.
    EXPECT_EQ("1", quasp::Setting("Installed"));
    EXPECT_EQ(0, quasp::Close(app));
}

}  // namespace
