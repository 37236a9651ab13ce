// The archive manager's list texts, sort comparison and path cuts.
#include "manager/ManagerText.h"

#include <gtest/gtest.h>
#include <string>

namespace {

TEST(ManagerText, IconByExtension) {
    struct Case {
        const char* name;
        int icon;
    } cases[] = {
        {"photos\\HOLIDAY.JPEG", kIconBmp}, {"readme", kIconFile},
        {"bin\\saver.scr", kIconExe},       {"a.b\\noext", kIconFile},
        {"x.txt.bak", kIconFile},           {"setup.EXE", kIconExe},
        {"page.Shtml", kIconHtm},           {"pack.lz", kIconZip},
        {"song.mp3", kIconMed},             {"cursor.cur", kIconIco},
        {"lib.ocx", kIconCogs},             {"link.pif", kIconLnk},
        {"notes.inf", kIconTxt},            {"trailing.", kIconFile},
    };
    // The icon follows only the last extension of the last path part, without regard to case. A
    // dot inside a folder name or a trailing dot gives kIconFile, and "x.txt.bak" is judged by
    // "bak".
    for (const Case& c : cases) EXPECT_EQ(c.icon, IconForName(c.name)) << c.name;
}

TEST(ManagerText, SizeAndAttributeColumns) {
    char text[32];
    struct {
        uint32_t bytes;
        const char* shown;
    } sizes[] = {{0, "1 KB"}, {2047, "1 KB"}, {2048, "2 KB"}, {3071, "2 KB"},
                 {3072, "3 KB"}, {0xFFFFFFFFu, "4194303 KB"}};
    for (auto& s : sizes) {
        // Sizes are rounded down to whole kilobytes but never shown below 1 KB: 2047 bytes is 1
        // KB, 3071 is 2 KB, and 0xFFFFFFFF is 4294967295 / 1024 = 4194303 without overflow.
        FormatSizeKb(s.bytes, text, sizeof text);
        EXPECT_STREQ(s.shown, text) << s.bytes;
    }
    struct {
        uint32_t bits;
        const char* shown;
    } attrs[] = {{0, ""}, {0x20, "A"}, {0x27, "RHSA"}, {0x80 | 0x10 | 0x01, "R"}, {0x06, "HS"}};
    for (auto& a : attrs) {
        // Letters come in the fixed order R, H, S, A for bits 0x01, 0x02, 0x04 and 0x20; other
        // bits such as 0x10 and 0x80 show nothing, so 0x27 is "RHSA".
        FormatAttributes(a.bits, text, sizeof text);
        EXPECT_STREQ(a.shown, text) << a.bits;
    }
}

TEST(ManagerText, ModifiedUsesTwelveHourClock) {
    char text[32];
    struct {
        int hour;
        const char* shown;
    } cases[] = {{0, "03/07/2001 12:30 AM"}, {1, "03/07/2001 01:30 AM"},
                 {11, "03/07/2001 11:30 AM"}, {12, "03/07/2001 12:30 PM"},
                 {13, "03/07/2001 01:30 PM"}, {23, "03/07/2001 11:30 PM"}};
    for (auto& c : cases) {
        // The first three arguments appear in order, zero-padded, with the year last. Hour 0 shows
        // as 12 AM and hour 12 as 12 PM; other hours are reduced by 12 as needed and padded to two
        // digits.
        FormatModified(3, 7, 2001, c.hour, 30, text, sizeof text);
        EXPECT_STREQ(c.shown, text) << c.hour;
    }
    // FormatFileDate uses a 24-hour clock and adds seconds.
    FormatFileDate(12, 1, 1999, 0, 5, 9, text, sizeof text);
    EXPECT_STREQ("12/01/1999 00:05:09", text);
}

TEST(ManagerText, TruncatesToRoom) {
    char text[5] = "xxxx";
    // A 5-byte room holds "03/0" plus the terminator; with room 1 only the terminator is written.
    FormatModified(3, 7, 2001, 0, 30, text, sizeof text);
    EXPECT_STREQ("03/0", text);
    char one[1] = {'x'};
    FormatSizeKb(5000, one, 1);
    EXPECT_EQ(0, one[0]);
}

// Sorting the formatted times must follow the clock, not the text: 12:30 AM
// comes before 01:30 AM and 12:30 PM, which in turn come before 01:30 PM.
TEST(ManagerText, CompareModifiedFollowsTheClock) {
    const char* ordered[] = {"12/31/1999 11:59 PM", "01/01/2000 12:30 AM",
                             "01/01/2000 01:30 AM", "01/01/2000 11:59 AM",
                             "01/01/2000 12:30 PM", "01/01/2000 01:30 PM",
                             "02/01/2000 12:00 AM", "01/01/2001 12:00 AM"};
    const int n = sizeof ordered / sizeof ordered[0];
    for (int i = 0; i < n; ++i) {
        for (int j = 0; j < n; ++j) {
            // Column 2 is compared as a clock time, and direction -1 reverses the sign. Checking
            // all 64 pairs proves a consistent order across the AM/PM, day, month and year
            // boundaries.
            int ascending = CompareColumnTexts(2, 1, ordered[i], ordered[j]);
            int descending = CompareColumnTexts(2, -1, ordered[i], ordered[j]);
            if (i < j) {
                EXPECT_LT(ascending, 0) << ordered[i] << " / " << ordered[j];
                EXPECT_GT(descending, 0);
            } else if (i > j) {
                EXPECT_GT(ascending, 0) << ordered[i] << " / " << ordered[j];
            } else {
                EXPECT_EQ(0, ascending);
            }
        }
    }
}

TEST(ManagerText, CompareOtherColumns) {
    // Column 1 by number, so 10 KB sorts after 9 KB although "1" < "9".
    EXPECT_GT(CompareColumnTexts(1, 1, "10 KB", "9 KB"), 0);
    EXPECT_LT(CompareColumnTexts(1, -1, "10 KB", "9 KB"), 0);
    EXPECT_EQ(0, CompareColumnTexts(1, 1, "2 KB", "2 KB"));
    // Columns 0 and 3 as text without regard to case, empty first.
    EXPECT_LT(CompareColumnTexts(3, 1, "", "A"), 0);
    EXPECT_LT(CompareColumnTexts(3, 1, "A", "R"), 0);
    EXPECT_GT(CompareColumnTexts(3, -1, "A", "R"), 0);
    EXPECT_EQ(0, CompareColumnTexts(0, 1, "Data\\A.TXT", "data\\a.txt"));
    EXPECT_LT(CompareColumnTexts(0, 1, "a\\b.txt", "a\\C.txt"), 0);
    // Columns outside 0 to 3, such as 4, always compare equal.
    EXPECT_EQ(0, CompareColumnTexts(4, 1, "a", "b"));
}

TEST(ManagerText, SortStateFlipsOnTheSameColumn) {
    int column = 0, direction = 1;
    // Clicking the current column flips the direction, and a newly chosen column starts ascending
    // (1). The state begins on column 0 ascending, so the first click on 0 gives -1.
    NextSortState(0, &column, &direction);  // first click on column 0
    EXPECT_EQ(0, column);
    EXPECT_EQ(-1, direction);
    NextSortState(0, &column, &direction);
    EXPECT_EQ(1, direction);
    NextSortState(2, &column, &direction);
    EXPECT_EQ(2, column);
    EXPECT_EQ(1, direction);
    NextSortState(2, &column, &direction);
    EXPECT_EQ(-1, direction);
    NextSortState(1, &column, &direction);
    EXPECT_EQ(1, direction);
}

TEST(ManagerText, CompressionFigure) {
    char text[32];
    struct {
        uint32_t size, total;
        const char* shown;
    } cases[] = {{100, 0, "0%"},       {50, 100, "50.00%"}, {150, 100, "0%"},
                 {100, 100, "0.00%"},  {1, 3, "66.67%"},    {8, 0xFFFFFFFFu, "100.00%"},
                 {2, 3, "33.33%"}};
    for (auto& c : cases) {
        // The figure is the saving (total - size) / total as a percentage with two decimals,
        // rounded: 1 of 3 shows 66.67. A zero total or a size above the total gives a bare "0%",
        // while an equal size gives "0.00%".
        FormatCompression(c.size, c.total, text, sizeof text);
        EXPECT_STREQ(c.shown, text) << c.size << "/" << c.total;
    }
}

TEST(ManagerText, PathCuts) {
    char folder[260], name[260];
    // The folder is the text before the last backslash and is empty when there is none.
    SplitAtLastBackslash("C:\\data\\f.txt", folder, sizeof folder, name, sizeof name);
    EXPECT_STREQ("C:\\data", folder);
    EXPECT_STREQ("f.txt", name);
    SplitAtLastBackslash("f.txt", folder, sizeof folder, name, sizeof name);
    EXPECT_STREQ("", folder);
    EXPECT_STREQ("f.txt", name);
    EXPECT_STREQ("b.txt", LastPathPart("a\\b.txt"));
    EXPECT_STREQ("b.txt", LastPathPart("b.txt"));

    char path[260] = "C:\\data\\";
    // RemoveTrailingBackslash returns 1 when it removed one and 0 otherwise.
    EXPECT_EQ(1, RemoveTrailingBackslash(path));
    EXPECT_STREQ("C:\\data", path);
    EXPECT_EQ(0, RemoveTrailingBackslash(path));

    // Only a drive letter, a colon and a backslash, with nothing after them, count as a drive
    // root.
    EXPECT_TRUE(IsDriveRoot("C:\\"));
    EXPECT_FALSE(IsDriveRoot("C:"));
    EXPECT_FALSE(IsDriveRoot("C:\\x"));
    EXPECT_FALSE(IsDriveRoot(""));
}

// The "/e" destination is never the archive itself, whatever its name.
TEST(ManagerText, ExpandDestinationIsBesideTheArchive) {
    struct {
        const char* archive;
        const char* dest;
    } cases[] = {
        {"C:\\in\\pack.qsp", "C:\\in\\pack"},
        {"a.b.qsp", "a.b"},
        {"C:\\my.dir\\pack", "C:\\my.dir\\pack_files"},
        {"pack", "pack_files"},
        {"C:\\in\\pack.", "C:\\in\\pack_files"},
        {"C:\\in\\pack. .", "C:\\in\\pack_files"},
        {"C:\\in\\pack..qsp", "C:\\in\\pack"},
        {"C:\\in\\.qsp", "C:\\in\\.qsp_files"},
        {"C:.qsp", "C:.qsp_files"},
    };
    char dest[260];
    // The last part's extension is removed along with any dots and blanks ahead of it. When no
    // extension remains, or the name would be empty, "_files" is appended instead, so ".qsp"
    // becomes ".qsp_files".
    for (auto& c : cases) {
        EXPECT_EQ(1, ExpandDestination(c.archive, dest, sizeof dest)) << c.archive;
        EXPECT_STREQ(c.dest, dest) << c.archive;
    }
    std::string longest = "C:\\" + std::string(254, 'n');
    // "C:\" plus 254 characters is 257; adding "_files" makes 263, which does not fit, so the
    // result is 0. With ".qsp", removing the extension leaves the 257 characters, which fit.
    EXPECT_EQ(0, ExpandDestination(longest.c_str(), dest, sizeof dest));
    EXPECT_EQ(1, ExpandDestination((longest + ".qsp").c_str(), dest, sizeof dest));
    EXPECT_EQ(longest, dest);
}

TEST(ManagerText, ExpandSwitch) {
    EXPECT_TRUE(IsExpandSwitch("/e C:\\a.qsp"));
    EXPECT_TRUE(IsExpandSwitch("/E"));
    EXPECT_FALSE(IsExpandSwitch("\"/e\""));
    EXPECT_FALSE(IsExpandSwitch("-e x"));
    // The argument is what follows "/e" and one blank; blanks inside it are kept.
    EXPECT_STREQ("C:\\my files\\a.qsp", ExpandSwitchArgument("/e C:\\my files\\a.qsp"));
    EXPECT_STREQ("", ExpandSwitchArgument("/e"));
    EXPECT_STREQ("", ExpandSwitchArgument("/e "));
}

TEST(ManagerText, NumbersAndBounds) {
    char text[16];
    int length = 0;
    text[0] = 0;
    // AppendNumber writes at *length and zero-pads to the given width; even the most negative
    // 32-bit value comes out whole.
    AppendNumber(text, sizeof text, &length, -2147483647L - 1, 1);
    EXPECT_STREQ("-2147483648", text);
    length = 0;
    AppendNumber(text, sizeof text, &length, 7, 4);
    EXPECT_STREQ("0007", text);
    // A name or path is never cut: it does not fit, and nothing is there.
    EXPECT_EQ(0, CopyText(text, 4, "abcdef"));
    EXPECT_STREQ("", text);
}

TEST(ManagerText, SkipListNamesEachItemAndItsReason) {
    SkipList list;
    SkipListClear(&list);
    char text[kSkipTextRoom + 128];
    SkipListMessage(&list, text, sizeof text);
    EXPECT_STREQ("", text);
    SkipListAdd(&list, "..\\evil.txt", "name leads outside the folder");
    SkipListMessage(&list, text, sizeof text);
    EXPECT_STREQ("1 file was left out:\n\n..\\evil.txt  (name leads outside the folder)", text);
    // Control characters in a name, such as the line break and the escape byte, become '?' so they
    // cannot change the message's layout; the header switches to the plural once there are two
    // entries.
    SkipListAdd(&list, "line\nbreak\x1b[2J", "data damaged or cut short");
    SkipListMessage(&list, text, sizeof text);
    EXPECT_STREQ("2 files were left out:\n\n..\\evil.txt  (name leads outside the folder)\n"
                 "line?break?[2J  (data damaged or cut short)",
                 text);
}

TEST(ManagerText, SkipListTellsWarningsApart) {
    SkipList list;
    SkipListClear(&list);
    char text[kSkipTextRoom + 128];
    const char* changed = "changed size while it was read; stored as far as it was read";
    // A warning alone changes both the header and the caption. Mixed with a left-out file, the
    // header combines both and the caption becomes "Files left out".
    SkipListWarn(&list, "log.txt", changed);
    SkipListMessage(&list, text, sizeof text);
    EXPECT_EQ(std::string("1 file was stored with a warning:\n\nlog.txt  (") + changed + ")", text);
    EXPECT_STREQ("Quasp - Warning", SkipListCaption(&list));
    SkipListAdd(&list, "big.iso", "file is 4 GB or larger");
    SkipListMessage(&list, text, sizeof text);
    EXPECT_EQ(0u, std::string(text).find("2 files were left out or stored with a warning:\n\n"));
    EXPECT_STREQ("Quasp - Files left out", SkipListCaption(&list));
}

TEST(ManagerText, FailureMessageNamesThePathThenTheReason) {
    char text[256];
    // The reason follows a blank line after the path, with its first letter capitalised and a full
    // stop added when it does not already end with one; "Done." gets no second full stop, and an
    // empty reason leaves only the path and two line breaks.
    FailureMessage("C:\\notes.txt", "this file is not a .qsp archive; it was left as it was", text,
                   sizeof text);
    EXPECT_STREQ("C:\\notes.txt\n\nThis file is not a .qsp archive; it was left as it was.", text);
    FailureMessage("C:\\a.qsp", "the archive cannot be written (disk full?)", text, sizeof text);
    EXPECT_STREQ("C:\\a.qsp\n\nThe archive cannot be written (disk full?).", text);
    FailureMessage("C:\\a.qsp", "Done.", text, sizeof text);
    EXPECT_STREQ("C:\\a.qsp\n\nDone.", text);
    FailureMessage("C:\\a.qsp", "", text, sizeof text);
    EXPECT_STREQ("C:\\a.qsp\n\n", text);
}

TEST(ManagerText, SkipListStaysShortWhenLong) {
    SkipList list;
    SkipListClear(&list);
    std::string longName = "deep\\" + std::string(240, 'x') + "\\report.txt";
    for (int i = 0; i < 500; ++i) SkipListAdd(&list, longName.c_str(), std::string(300, 'r').c_str());
    // count keeps all 500 entries, although the message shows only some of them.
    EXPECT_EQ(500, list.count);
    char text[kSkipTextRoom + 128];
    SkipListMessage(&list, text, sizeof text);
    std::string shown = text;
    EXPECT_EQ(0u, shown.find("500 files were left out:\n\n"));
    EXPECT_NE(std::string::npos, shown.find("deep\\xxx"));
    // Long names and reasons are shortened by keeping both ends around "...", so neither the full
    // name nor the 300-character reason appears.
    EXPECT_NE(std::string::npos, shown.find("xxx...xxx"));
    EXPECT_NE(std::string::npos, shown.find("xxx\\report.txt  (rrr"));
    EXPECT_NE(std::string::npos, shown.find("rrr...rrr"));
    EXPECT_EQ(std::string::npos, shown.find(std::string(300, 'r')));
    EXPECT_EQ(std::string::npos, shown.find(longName));
    EXPECT_NE(std::string::npos, shown.find("\n...and 488 more."));
    size_t lines = 0;
    for (char c : shown) lines += c == '\n';
    // 488 more of 500 means 12 entries are listed. The line breaks are 2 after the header, 11
    // between the 12 items, and 1 before "...and": 14, that is, 2 + kSkipLinesShown.
    EXPECT_EQ(2u + kSkipLinesShown, lines);
    EXPECT_LT(shown.size(), sizeof text - 1);
}

}  // namespace
