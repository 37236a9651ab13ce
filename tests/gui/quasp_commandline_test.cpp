// Quasp's command line: a folder is packed and the program ends, "/e"
// expands and ends, "/e" alone is refused, and anything else is offered as
// a new archive.
#include "tests/gui/quasp_fixture.h"

namespace {

using quasp::Entry;

class QuaspCommandLine : public ::testing::Test {
protected:
    void SetUp() override {
        quasp::ResetRegistry();
        folder = gui::ScratchFolder("quasp_cmdline");
    }
    void TearDown() override { quasp::ResetRegistry(); }

    // folder\proj with a.txt and sub\b.txt.
    std::string MakeProject() {
        std::string proj = folder + "\\proj";
        CreateDirectoryA(proj.c_str(), nullptr);
        CreateDirectoryA((proj + "\\sub").c_str(), nullptr);
        gui::WriteFile(proj + "\\a.txt", "alpha alpha alpha");
        gui::WriteFile(proj + "\\sub\\b.txt", std::string(5000, 'b'));
        return proj;
    }

    std::string folder;
};

// The stored name of a file below the scratch folder: its path without the
// drive and the backslash after it.
std::string StoredName(const std::string& path) { return path.substr(3); }

TEST_F(QuaspCommandLine, FolderIsPackedBesideItAndTheProgramEnds) {
    const char* forms[] = {"", "\\"};  // with and without a trailing backslash
    for (const char* form : forms) {
        SCOPED_TRACE(form);
        std::string proj = MakeProject();
        DeleteFileA((proj + ".qsp").c_str());
        quasp::App app = quasp::Launch(proj + form);
        quasp::Guard guard{app};
        EXPECT_EQ(0, gui::WaitExit(app.process));
        std::string bytes = gui::ReadFile(proj + ".qsp");
        EXPECT_EQ("KQSP", bytes.substr(0, 4));
        // Subfolders first (the default for packing from the shell).
        size_t b = bytes.find(StoredName(proj + "\\sub\\b.txt"));
        size_t a = bytes.find(StoredName(proj + "\\a.txt"));
        EXPECT_NE(std::string::npos, a);
        EXPECT_NE(std::string::npos, b);
        EXPECT_LT(b, a);
        EXPECT_FALSE(gui::FileExists(proj + "\\proj.qsp"));
    }
}

TEST_F(QuaspCommandLine, DriveRootOffersDriveArchiveAndCancelPacksNothing) {
    DeleteFileA("C:\\Drive_C.qsp");
    quasp::App app = quasp::Launch("C:\\");
    quasp::Guard guard{app};
    HWND dialog = gui::WaitDialog("Add files to archive", 3007);
    ASSERT_TRUE(dialog);
    EXPECT_EQ("C:\\Drive_C.qsp", gui::GetItemText(dialog, 6798));
    EXPECT_EQ("C:", gui::GetItemText(dialog, 3007));
    gui::Click(dialog, IDCANCEL);
    EXPECT_EQ(0, gui::WaitExit(app.process));
    EXPECT_FALSE(gui::FileExists("C:\\Drive_C.qsp"));
}

TEST_F(QuaspCommandLine, ExistingArchiveIsReplacedOnlyAfterOk) {
    std::string proj = MakeProject();
    ASSERT_TRUE(gui::WriteFile(proj + ".qsp", "old archive"));
    quasp::App app = quasp::Launch(proj);
    quasp::Guard guard{app};
    HWND box = gui::WaitMessageBox("Overwrite?");
    ASSERT_TRUE(box);
    EXPECT_EQ("The file " + proj + ".qsp already exists.\nDo you want to replace it?",
              gui::MessageText(box));
    gui::Answer(box, IDCANCEL);
    EXPECT_EQ(0, gui::WaitExit(app.process));
    EXPECT_EQ("old archive", gui::ReadFile(proj + ".qsp"));

    quasp::App again = quasp::Launch(proj);
    quasp::Guard guard2{again};
    box = gui::WaitMessageBox("Overwrite?");
    ASSERT_TRUE(box);
    gui::Answer(box, IDOK);
    EXPECT_EQ(0, gui::WaitExit(again.process));
    EXPECT_EQ("KQSP", gui::ReadFile(proj + ".qsp").substr(0, 4));
}

// The new archive is built beside the old one: a pack that leaves a file out
// (here one held open by another program) never costs the user the archive.
TEST_F(QuaspCommandLine, ExistingArchiveSurvivesAReplaceThatLeavesAFileOut) {
    std::string proj = MakeProject();
    ASSERT_TRUE(gui::WriteFile(proj + ".qsp", "old archive"));
    std::string locked = proj + "\\locked.txt";
    ASSERT_TRUE(gui::WriteFile(locked, "held"));
    HANDLE holder = CreateFileA(locked.c_str(), GENERIC_READ, 0, nullptr, OPEN_EXISTING, 0, nullptr);
    ASSERT_NE(INVALID_HANDLE_VALUE, holder);
    quasp::App app = quasp::Launch(proj);
    quasp::Guard guard{app};
    HWND box = gui::WaitMessageBox("Overwrite?");
    ASSERT_TRUE(box);
    gui::Answer(box, IDOK);
    box = gui::WaitMessageBox("Quasp - Error");
    ASSERT_TRUE(box);
    EXPECT_EQ("Could not replace " + proj + ".qsp: not every file could be added.\n"
              "The archive was left as it was.",
              gui::MessageText(box));
    gui::Answer(box, IDOK);
    box = gui::WaitMessageBox("Quasp - Files left out");
    ASSERT_TRUE(box);
    EXPECT_NE(std::string::npos, gui::MessageText(box).find(locked));
    gui::Answer(box, IDOK);
    EXPECT_EQ(1, gui::WaitExit(app.process));
    CloseHandle(holder);
    EXPECT_EQ("old archive", gui::ReadFile(proj + ".qsp"));
    EXPECT_FALSE(gui::FileExists(proj + ".qsp.~!~"));
}

TEST_F(QuaspCommandLine, ExpandSwitchExpandsBesideTheArchiveAndEnds) {
    uint64_t when = quasp::LocalTime(2003, 4, 5, 6, 7);
    std::vector<Entry> entries = {{"docs\\a.txt", "first", 0x21, when},
                                  {"b.txt", std::string(20000, 'q'), 0x20, when}};
    std::string archive = folder + "\\pack.qsp";
    ASSERT_TRUE(gui::WriteFile(archive, quasp::ArchiveBytes(entries)));
    quasp::App app = quasp::Launch("/e " + archive);
    quasp::Guard guard{app};
    EXPECT_EQ(0, gui::WaitExit(app.process));
    // With stored paths, as the shell verb is set up by default.
    EXPECT_EQ("first", gui::ReadFile(folder + "\\pack\\docs\\a.txt"));
    EXPECT_EQ(std::string(20000, 'q'), gui::ReadFile(folder + "\\pack\\b.txt"));
    EXPECT_EQ(when, quasp::WriteTimeOf(folder + "\\pack\\b.txt"));
    EXPECT_EQ(0x21u, GetFileAttributesA((folder + "\\pack\\docs\\a.txt").c_str()));
    SetFileAttributesA((folder + "\\pack\\docs\\a.txt").c_str(), FILE_ATTRIBUTE_NORMAL);
}

// An archive named without an extension expands into "<name>_files"
// beside it, never onto itself; a file in the way of the folder is said.
TEST_F(QuaspCommandLine, ExpandSwitchNeverExpandsOntoTheArchive) {
    std::string bytes = quasp::ArchiveBytes({{"a.txt", "first", 0x20, 0}});
    std::string archive = folder + "\\pack";
    ASSERT_TRUE(gui::WriteFile(archive, bytes));
    quasp::App app = quasp::Launch("/e " + archive);
    quasp::Guard guard{app};
    EXPECT_EQ(0, gui::WaitExit(app.process));
    EXPECT_EQ("first", gui::ReadFile(folder + "\\pack_files\\a.txt"));
    EXPECT_EQ(bytes, gui::ReadFile(archive));

    std::string other = folder + "\\other.qsp";
    ASSERT_TRUE(gui::WriteFile(other, bytes));
    ASSERT_TRUE(gui::WriteFile(folder + "\\other", "in the way"));
    quasp::App refused = quasp::Launch("/e " + other);
    quasp::Guard refusedGuard{refused};
    HWND box = gui::WaitMessageBox("Quasp - Error");
    ASSERT_TRUE(box);
    EXPECT_EQ("The folder " + folder + "\\other cannot be created, so nothing was expanded.",
              gui::MessageText(box));
    gui::Answer(box, IDOK);
    EXPECT_EQ(1, gui::WaitExit(refused.process));
    EXPECT_EQ("in the way", gui::ReadFile(folder + "\\other"));
}

// What "/e" leaves out is told once, and the exit code says that not all
// went well.
TEST_F(QuaspCommandLine, ExpandSwitchTellsWhatItLeftOutAndExitsWithOne) {
    std::string archive = folder + "\\pack.qsp";
    ASSERT_TRUE(gui::WriteFile(archive, quasp::ArchiveBytes({{"..\\evil.txt", "out", 0x20, 0},
                                                             {"a.txt", "first", 0x20, 0}})));
    quasp::App app = quasp::Launch("/e " + archive);
    quasp::Guard guard{app};
    HWND box = gui::WaitMessageBox("Quasp - Files left out");
    ASSERT_TRUE(box);
    EXPECT_EQ(0u, gui::MessageText(box).find("1 file was left out:\n\n..\\evil.txt  ("));
    gui::Answer(box, IDOK);
    EXPECT_EQ(1, gui::WaitExit(app.process));
    EXPECT_EQ("first", gui::ReadFile(folder + "\\pack\\a.txt"));
    EXPECT_FALSE(gui::FileExists(folder + "\\evil.txt"));
}

TEST_F(QuaspCommandLine, ExpandSwitchWithoutPathIsRefused) {
    quasp::App app = quasp::Launch("/e");
    quasp::Guard guard{app};
    HWND box = gui::WaitMessageBox("Quasp - Error");
    ASSERT_TRUE(box);
    EXPECT_EQ("Invalid file parameter.", gui::MessageText(box));
    gui::Answer(box, IDOK);
    ASSERT_TRUE(gui::WaitGone(box));
    // The program goes on with its window.
    app.window = gui::WaitWindow("Quasp", nullptr, gui::kWaitMs, app.process.id);
    ASSERT_TRUE(app.window);
    EXPECT_EQ(0, quasp::Close(app));
}

TEST_F(QuaspCommandLine, AnythingElseIsOfferedAsANewArchive) {
    std::string notes = folder + "\\notes.txt";
    ASSERT_TRUE(gui::WriteFile(notes, "some notes"));
    // A quoted archive path is not an archive, folder or "/e": it is asked
    // about like any other file. No leaves the program running empty.
    std::string archive = folder + "\\pack.qsp";
    ASSERT_TRUE(gui::WriteFile(archive, quasp::ArchiveBytes({})));
    quasp::App app = quasp::Launch("\"" + archive + "\"");
    quasp::Guard guard{app};
    HWND box = gui::WaitMessageBox("Quasp");
    ASSERT_TRUE(box);
    EXPECT_EQ("This is not a QSP file. Do you wish to create one and add this file to it?",
              gui::MessageText(box));
    gui::Answer(box, IDNO);
    app.window = gui::WaitWindow("Quasp", "Brisko", gui::kWaitMs, app.process.id);
    ASSERT_TRUE(app.window);
    EXPECT_EQ(0, quasp::Close(app));

    // Yes: the Add Files dialog offers the file's folder and name.
    quasp::App add = quasp::Launch(notes);
    quasp::Guard guard2{add};
    box = gui::WaitMessageBox("Quasp");
    ASSERT_TRUE(box);
    gui::Answer(box, IDYES);
    HWND dialog = gui::WaitDialog("Add files to archive", 3007);
    ASSERT_TRUE(dialog);
    EXPECT_EQ(folder, gui::GetItemText(dialog, 3007));
    EXPECT_EQ("notes.txt", gui::GetItemText(dialog, 3008));
    EXPECT_EQ("", gui::GetItemText(dialog, 6798));
    std::string created = folder + "\\notes.qsp";
    gui::SetItemText(dialog, 6798, created);
    gui::Click(dialog, IDOK);
    ASSERT_TRUE(gui::WaitGone(dialog));
    add.window = gui::WaitWindow("Quasp", ("Quasp - " + created).c_str(), gui::kWaitMs, add.process.id);
    ASSERT_TRUE(add.window);
    add.list = GetDlgItem(add.window, quasp::kListId);
    ASSERT_EQ(1, gui::ListCount(add.list));
    EXPECT_EQ(StoredName(notes), gui::ListText(add.list, 0, 0));
    EXPECT_EQ(0, quasp::Close(add));
}

}  // namespace
