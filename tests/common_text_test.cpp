// The text helpers' one rule: what does not fit is refused, never cut.
#include <gtest/gtest.h>

#include "common/Text.h"

// Each case runs JoinText, CopyText and AppendText with the same room. When the whole text and its
// zero fit, they return 1. Otherwise they return 0: joined and copied buffers come back empty,
// while the appended buffer keeps what it held. For example, "abc"+"de"+"f" is six characters, so
// room 7 fits and room 6 fails.
TEST(CommonText, WhatDoesNotFitIsRefusedNeverCut) {
    struct Case {
        const char* first;
        const char* second;
        const char* third;
        size_t room;
        int fits;
    } cases[] = {
        {"abc", "de", "f", 7, 1},      // six characters and the zero
        {"abc", "de", "f", 6, 0},      // one short
        {"", "", "", 1, 1},
        {"x", "", "", 1, 0},
        {"", "", "yz", 2, 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << c.first << "|" << c.second << "|" << c.third << " in "
                                        << c.room);
        std::string whole = std::string(c.first) + c.second + c.third;
        // Starting from "old" shows that a refusal empties the buffer rather than leaving it
        // untouched.
        char joined[16] = "old";
        EXPECT_EQ(c.fits, JoinText(joined, c.room, c.first, c.second, c.third));
        EXPECT_EQ(c.fits ? whole : "", std::string(joined));

        char copied[16] = "old";
        EXPECT_EQ(c.fits, CopyText(copied, c.room, whole.c_str()));
        EXPECT_EQ(c.fits ? whole : "", std::string(copied));

        // Appending leaves what was there.
        char appended[16] = "";
        // The buffer is pre-filled with the first part, so AppendText's fit depends on the total
        // length.
        ASSERT_EQ(1, CopyText(appended, sizeof appended, c.first));
        EXPECT_EQ(c.fits, AppendText(appended, c.room, (std::string(c.second) + c.third).c_str()));
        EXPECT_EQ(c.fits ? whole : std::string(c.first), std::string(appended));
    }
    // Joining onto itself.
    char path[8] = "dir";
    // The destination is also the first part. "dir\a.b" is 7 characters plus the zero, which fits
    // in 8. Adding "\c" would need 10, so that join is refused and path ends up empty.
    EXPECT_EQ(1, JoinText(path, sizeof path, path, "\\", "a.b"));
    EXPECT_STREQ("dir\\a.b", path);
    EXPECT_EQ(0, JoinText(path, sizeof path, path, "\\", "c"));
    EXPECT_STREQ("", path);
}

// LastNamePart returns what follows the last '\' or '/', and an empty text after a trailing
// separator. CompareNoCase gives a sign the way strcmp does, so the longer "abc" sorts after "AB".
TEST(CommonText, NamesAndCase) {
    EXPECT_STREQ("c.txt", LastNamePart("a\\b/c.txt"));
    EXPECT_STREQ("", LastNamePart("folder\\"));
    EXPECT_STREQ("plain", LastNamePart("plain"));
    EXPECT_EQ(0, CompareNoCase("SETUP.exe", "setup.EXE"));
    EXPECT_LT(CompareNoCase("abc", "ABD"), 0);
    EXPECT_GT(CompareNoCase("abc", "AB"), 0);
    // Only ASCII letters fold: bytes above 127 compare as they are.
    EXPECT_NE(0, CompareNoCase("\xC4", "\xE4"));
}
