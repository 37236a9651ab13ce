// Quasp's archive list as the user sees it: rows and columns of an archive
// opened from the command line, sorting by column, the properties and about
// boxes, and deleting selected entries.
#include "tests/gui/quasp_fixture.h"

namespace {

using quasp::Entry;

// Each test starts and ends with the settings key and the .qsp association deleted, so no test
// sees settings left by another; archive is the test.qsp path inside the test's scratch folder,
// which each test writes itself before starting Quasp.
class QuaspList : public ::testing::Test {
protected:
    void SetUp() override {
        quasp::ResetRegistry();
        folder = gui::ScratchFolder("quasp_list");
        archive = folder + "\\test.qsp";
    }
    void TearDown() override { quasp::ResetRegistry(); }

    std::string folder;
    std::string archive;
};

// Each stored stream is the data plus 7 bytes (4-byte "KLZC" magic and one 3-byte block header
// while the data is under 16384 bytes), so the four entries carry 10, 2047, 2048 and 10247 stored
// bytes, the figures the size column is checked against.
std::vector<Entry> ColumnFixture() {
    std::vector<Entry> entries(4);
    entries[0] = {"notes\\a.txt", "abc", 0x20, quasp::LocalTime(2001, 3, 7, 0, 30)};
    // 2047 bytes of entry data still show 1 KB; 2048 show 2 KB.
    entries[1] = {"bin\\Tool.exe", std::string(2047 - 7, 'x'), 0x21, quasp::LocalTime(2001, 3, 7, 12, 30)};
    // 0x27 sets the read-only, hidden, system and archive bits, shown as "RHSA"; 0x21 gives "RA"
    // and 0x00 an empty cell.
    entries[2] = {"pics\\b.JPEG", std::string(2048 - 7, 'y'), 0x27, quasp::LocalTime(1999, 12, 31, 23, 59)};
    entries[3] = {"readme", std::string(10 * 1024, 'z'), 0x00, quasp::LocalTime(2001, 3, 7, 13, 5)};
    return entries;
}

TEST_F(QuaspList, CommandLineArchiveShowsEveryColumn) {
    ASSERT_TRUE(gui::WriteFile(archive, quasp::ArchiveBytes(ColumnFixture())));
    quasp::App app = quasp::Start(archive);
    quasp::Guard guard{app};
    ASSERT_TRUE(app.window);
    ASSERT_TRUE(gui::WaitUntil([&] { return gui::ListCount(app.list) == 4; }));
    // Times come back in local 12-hour form because LocalTime converted the wall-clock values to
    // UTC; "abc" in a 10-byte stream still shows 1 KB rather than 0 KB.
    std::vector<std::vector<std::string>> expected = {
        {"notes\\a.txt", "1 KB", "03/07/2001 12:30 AM", "A"},
        {"bin\\Tool.exe", "1 KB", "03/07/2001 12:30 PM", "RA"},
        {"pics\\b.JPEG", "2 KB", "12/31/1999 11:59 PM", "RHSA"},
        {"readme", "10 KB", "03/07/2001 01:05 PM", ""},
    };
    EXPECT_EQ(expected, app.Rows());
    EXPECT_EQ("Quasp - " + archive, app.Caption());
    // The status bar's part 1 counts the entries, and part 0 holds the program name.
    EXPECT_EQ("4 files", app.Status(1));
    EXPECT_EQ("Quasp", app.Status(0));
    // Close posts WM_CLOSE and waits, so 0 means the program ended by itself with exit code 0 and
    // was not killed (-1).
    EXPECT_EQ(0, quasp::Close(app));
}

TEST_F(QuaspList, ColumnClicksSortBothWays) {
    ASSERT_TRUE(gui::WriteFile(archive, quasp::ArchiveBytes(ColumnFixture())));
    quasp::App app = quasp::Start(archive);
    quasp::Guard guard{app};
    ASSERT_TRUE(gui::WaitUntil([&] { return gui::ListCount(app.list) == 4; }));
    using Names = std::vector<std::string>;
    // Reads one column's cells from top to bottom, for all four rows, after a click has re-sorted
    // them.
    auto column = [&](int c) {
        Names texts;
        for (int i = 0; i < 4; ++i) texts.push_back(gui::ListText(app.list, i, c));
        return texts;
    };
    // The sort starts as column 0 ascending, so the first click descends.
    quasp::ClickColumn(app.list, 0);
    EXPECT_EQ((Names{"readme", "pics\\b.JPEG", "notes\\a.txt", "bin\\Tool.exe"}), column(0));
    quasp::ClickColumn(app.list, 0);
    EXPECT_EQ((Names{"bin\\Tool.exe", "notes\\a.txt", "pics\\b.JPEG", "readme"}), column(0));
    // Sizes as numbers (10 KB after 2 KB), times by the clock (12:30 AM
    // before 12:30 PM), attributes as text with the empty one first.
    quasp::ClickColumn(app.list, 1);
    // Sizes sort as numbers: as text, "10 KB" would come before "2 KB".
    EXPECT_EQ((Names{"1 KB", "1 KB", "2 KB", "10 KB"}), column(1));
    quasp::ClickColumn(app.list, 1);
    EXPECT_EQ((Names{"10 KB", "2 KB", "1 KB", "1 KB"}), column(1));
    // A first click on a new column sorts ascending, by the clock: the 1999 entry comes first,
    // then 12:30 AM, 12:30 PM and 01:05 PM on the same day, an order the date text alone would not
    // give.
    quasp::ClickColumn(app.list, 2);
    EXPECT_EQ((Names{"pics\\b.JPEG", "notes\\a.txt", "bin\\Tool.exe", "readme"}), column(0));
    quasp::ClickColumn(app.list, 3);
    EXPECT_EQ((Names{"", "A", "RA", "RHSA"}), column(3));
    quasp::ClickColumn(app.list, 3);
    EXPECT_EQ((Names{"RHSA", "RA", "A", ""}), column(3));
    // The Sort by menu does the same; the rows keep their cells together.
    gui::Command(app.window, 2002);
    ASSERT_TRUE(gui::WaitUntil([&] { return column(0)[0] == "pics\\b.JPEG"; }));
    // The top row's date and attributes must still be those of pics\b.JPEG, which shows that
    // sorting moved whole rows.
    EXPECT_EQ("12/31/1999 11:59 PM", gui::ListText(app.list, 0, 2));
    EXPECT_EQ("RHSA", gui::ListText(app.list, 0, 3));
    EXPECT_EQ(0, quasp::Close(app));
}

// tag names the case in failure output through SCOPED_TRACE; a null ratio sends the test to the
// branch that checks a grown archive.
struct PropertiesCase {
    const char* tag;
    std::vector<Entry> entries;
    const char* ratio;
};

TEST_F(QuaspList, PropertiesShowSixFields) {
    PropertiesCase cases[] = {
        // Only an empty file: the total is 0, shown as "0%", not a division.
        {"zero", {{"empty.txt", "", 0x20, quasp::LocalTime(2001, 1, 1, 0, 0)}}, "0%"},
        {"grown", {{"a.bin", std::string(200, 'a'), 0x20, quasp::LocalTime(2001, 1, 1, 0, 0)}}, nullptr},
    };
    for (const PropertiesCase& c : cases) {
        SCOPED_TRACE(c.tag);
        std::string bytes = quasp::ArchiveBytes(c.entries);
        ASSERT_TRUE(gui::WriteFile(archive, bytes));
        // File times count 100-nanosecond units, so adding 9 * 10,000,000 sets the seconds to 9;
        // the dialog must show them, in 24-hour form, as "14:07:09".
        quasp::SetWriteTime(archive, quasp::LocalTime(2002, 11, 5, 14, 7) + 9 * 10000000ULL);
        quasp::App app = quasp::Start(archive);
        quasp::Guard guard{app};
        ASSERT_TRUE(gui::WaitUntil([&] { return gui::ListCount(app.list) == 1; }));
        // Command 40017 opens the properties box, which is found by its title together with
        // control 6807.
        gui::Command(app.window, 40017);
        HWND dialog = gui::WaitDialog("QSP File Properties", 6807);
        ASSERT_TRUE(dialog);
        EXPECT_EQ(archive, gui::GetItemText(dialog, 6807));
        EXPECT_EQ("11/05/2002 14:07:09", gui::GetItemText(dialog, 6808));
        EXPECT_EQ("1", gui::GetItemText(dialog, 6809));
        // Control 6810 shows the size of the whole archive file, headers and total included; 6811
        // shows the total written at the end, which here is the one entry's data size.
        EXPECT_EQ(std::to_string(bytes.size()) + " bytes", gui::GetItemText(dialog, 6810));
        EXPECT_EQ(std::to_string(c.entries[0].data.size()) + " bytes", gui::GetItemText(dialog, 6811));
        if (c.ratio) {
            EXPECT_EQ(c.ratio, gui::GetItemText(dialog, 6812));
        } else {
            // 200 bytes stored in a larger archive: it grew, which shows as 0%.
            EXPECT_GT(bytes.size(), 200u);
            EXPECT_EQ("0%", gui::GetItemText(dialog, 6812));
        }
        gui::Click(dialog, IDOK);
        EXPECT_TRUE(gui::WaitGone(dialog));
        EXPECT_EQ(0, quasp::Close(app));
    }
}

// Worked sizes: the stream is 458 + 7 = 465 bytes, and the archive is 4 magic + 16 of entry header
// + 7 of name + 4 of length + 465 + 4 of total = 500 bytes.
TEST_F(QuaspList, PropertiesGivesTheCompressionFigure) {
    // An archive of 500 bytes whose total says 2000: the figure comes from
    // the total and the file size, the data is not decoded.
    std::string data = quasp::StoredStream(std::string(458, 'q'));
    std::string small = "KQSP";
    quasp::PutBE32(small, 0x20);
    quasp::PutBE32(small, 0);
    quasp::PutBE32(small, 0);
    quasp::PutBE32(small, 7);
    small += "big.txt";
    quasp::PutBE32(small, static_cast<uint32_t>(data.size()));
    small += data;
    // The total claims 2000 bytes of files, whatever the stream really holds.
    quasp::PutBE32(small, 2000);
    // Keeps the arithmetic above honest: with 500 against 2000, the figure is (2000 - 500) / 2000
    // = 75.00%.
    ASSERT_EQ(500u, small.size());
    ASSERT_TRUE(gui::WriteFile(archive, small));
    quasp::App app = quasp::Start(archive);
    quasp::Guard guard{app};
    ASSERT_TRUE(gui::WaitUntil([&] { return gui::ListCount(app.list) == 1; }));
    gui::Command(app.window, 40017);
    HWND dialog = gui::WaitDialog("QSP File Properties", 6807);
    ASSERT_TRUE(dialog);
    EXPECT_EQ("2000 bytes", gui::GetItemText(dialog, 6811));
    EXPECT_EQ("75.00%", gui::GetItemText(dialog, 6812));
    gui::Click(dialog, IDOK);
    EXPECT_TRUE(gui::WaitGone(dialog));
    EXPECT_EQ(0, quasp::Close(app));
}

TEST_F(QuaspList, AboutBoxShowsTheVersion) {
    // An empty tail starts Quasp with no archive, and the caption is then checked as "Brisko".
    quasp::App app = quasp::Start("");
    quasp::Guard guard{app};
    ASSERT_TRUE(app.window);
    EXPECT_EQ("Brisko", app.Caption());
    // Command 201 opens the about box; 6822 holds the version line and 6823 must hold some text.
    gui::Command(app.window, 201);
    HWND about = gui::WaitDialog("About Quasp", IDOK);
    ASSERT_TRUE(about);
    EXPECT_EQ("Version 4.5", gui::GetItemText(about, 6822));
    EXPECT_NE("", gui::GetItemText(about, 6823));
    gui::Click(about, IDOK);
    EXPECT_TRUE(gui::WaitGone(about));
    EXPECT_EQ(0, quasp::Close(app));
}

TEST_F(QuaspList, DeletesOneAndSeveralSelectedEntries) {
    std::vector<Entry> all = {
        {"d\\one.txt", "first file", 0x20, quasp::LocalTime(2001, 1, 1, 1, 0)},
        {"d\\two.txt", std::string(3000, 't'), 0x21, quasp::LocalTime(2001, 1, 2, 1, 0)},
        {"three.bin", "third", 0x20, quasp::LocalTime(2001, 1, 3, 1, 0)},
        {"d\\four.txt", "fourth file here", 0x20, quasp::LocalTime(2001, 1, 4, 1, 0)},
    };
    ASSERT_TRUE(gui::WriteFile(archive, quasp::ArchiveBytes(all)));
    quasp::App app = quasp::Start(archive);
    quasp::Guard guard{app};
    ASSERT_TRUE(gui::WaitUntil([&] { return gui::ListCount(app.list) == 4; }));

    // One entry: the question names it; No keeps everything.
    quasp::SelectOnly(app.list, {1});
    gui::Command(app.window, 40008);
    HWND box = gui::WaitMessageBox("Delete?");
    ASSERT_TRUE(box);
    EXPECT_EQ("d\\two.txt", gui::MessageText(box));
    // Answering No must leave both the list and the archive file byte for byte as written.
    gui::Answer(box, IDNO);
    ASSERT_TRUE(gui::WaitGone(box));
    ASSERT_TRUE(gui::WaitUntil([&] { return gui::ListCount(app.list) == 4; }));
    EXPECT_EQ(quasp::ArchiveBytes(all), gui::ReadFile(archive));

    quasp::SelectOnly(app.list, {1});
    gui::Command(app.window, 40008);
    box = gui::WaitMessageBox("Delete?");
    ASSERT_TRUE(box);
    gui::Answer(box, IDYES);
    ASSERT_TRUE(gui::WaitUntil([&] { return gui::ListCount(app.list) == 3; }));
    EXPECT_EQ((std::vector<std::string>{"d\\one.txt", "three.bin", "d\\four.txt"}), app.Names());
    // The rewritten archive must equal what ArchiveBytes builds for the three remaining entries,
    // in their order and with the total recomputed without two.txt's 3000 bytes.
    EXPECT_EQ(quasp::ArchiveBytes({all[0], all[2], all[3]}), gui::ReadFile(archive));
    EXPECT_EQ("3 files", app.Status(1));

    // Several: one question for all, each selected entry goes.
    quasp::SelectOnly(app.list, {0, 2});
    gui::Command(app.window, 40008);
    box = gui::WaitMessageBox("Delete?");
    ASSERT_TRUE(box);
    EXPECT_EQ("Delete all of the selected files?", gui::MessageText(box));
    gui::Answer(box, IDYES);
    ASSERT_TRUE(gui::WaitUntil([&] { return gui::ListCount(app.list) == 1; }));
    EXPECT_EQ("three.bin", gui::ListText(app.list, 0, 0));
    EXPECT_EQ(quasp::ArchiveBytes({all[2]}), gui::ReadFile(archive));
    // No file named Quasp.~!~ may be left in the archive's folder after the deletes.
    EXPECT_FALSE(gui::FileExists(folder + "\\Quasp.~!~"));
    EXPECT_EQ(0, quasp::Close(app));
}

// A delete that cannot write the archive says so, once for all the selected
// entries, and the archive stays as it was.
TEST_F(QuaspList, DeleteThatCannotWriteTheArchiveSaysSo) {
    std::vector<Entry> all = {
        {"one.txt", "first", 0x20, quasp::LocalTime(2001, 1, 1, 1, 0)},
        {"two.txt", "second", 0x20, quasp::LocalTime(2001, 1, 2, 1, 0)},
    };
    std::string bytes = quasp::ArchiveBytes(all);
    ASSERT_TRUE(gui::WriteFile(archive, bytes));
    // Another program holds the archive and lets others only read it.
    HANDLE holder = CreateFileA(archive.c_str(), GENERIC_READ, FILE_SHARE_READ, nullptr,
                                OPEN_EXISTING, 0, nullptr);
    ASSERT_NE(INVALID_HANDLE_VALUE, holder);
    quasp::App app = quasp::Start(archive);
    quasp::Guard guard{app};
    ASSERT_TRUE(gui::WaitUntil([&] { return gui::ListCount(app.list) == 2; }));

    quasp::SelectOnly(app.list, {0, 1});
    gui::Command(app.window, 40008);
    HWND box = gui::WaitMessageBox("Delete?");
    ASSERT_TRUE(box);
    gui::Answer(box, IDYES);
    ASSERT_TRUE(gui::WaitGone(box));
    box = gui::WaitMessageBox("Quasp - Error");
    ASSERT_TRUE(box);
    EXPECT_EQ(archive + "\n\nThe archive cannot be opened.", gui::MessageText(box));
    gui::Answer(box, IDOK);
    ASSERT_TRUE(gui::WaitGone(box));
    // Waiting 500 ms for a second error box proves that a single message covers both selected
    // entries.
    EXPECT_FALSE(gui::WaitMessageBox("Quasp - Error", 500));
    ASSERT_TRUE(gui::WaitUntil([&] { return gui::ListCount(app.list) == 2; }));
    EXPECT_EQ(bytes, gui::ReadFile(archive));
    // The handle is released only after the file contents have been checked, so the write could
    // not have succeeded late.
    CloseHandle(holder);
    EXPECT_EQ(0, quasp::Close(app));
}

}  // namespace
