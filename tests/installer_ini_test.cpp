// The description-file reader: names without regard to case, values cut to
// their buffers, counts from leading digits.
#include <gtest/gtest.h>

#include <stdio.h>
#include <string.h>

#include <string>

#include "installer/SetupIni.h"

namespace {

// kIni mixes CRLF and bare LF line ends and includes padded and quoted values, an empty value, a
// negative count and a "name" key repeated in a later section, so each case below has a line to
// hit.
const char kIni[] =
    "; a comment line\r\n"
    "[AppName]\r\n"
    "Name = Zentsuite \r\n"
    "[DEFAULT_LOCATION]\r\n"
    "location=C:\\Program Files\\Zent\r\n"
    "[number_of_files]\n"
    "FILES=12abc\n"
    "shortcuts=-3\n"
    "reg_lines=\n"
    "[FILES]\n"
    "file1=\"quoted value\"\n"
    "orgfile1='single'\n"
    "line1=\"@\"=\"SETUP_LOCATION\"\n"
    "[other]\n"
    "name=wrong section\n";

// dest is filled with 'x' first, so the returned string shows whether IniFindString put a
// terminator within room. room defaults to 256, well inside the 512-byte buffer.
std::string Find(const char* section, const char* key, size_t room = 256) {
    char dest[512];
    memset(dest, 'x', sizeof dest);
    IniFindString(kIni, strlen(kIni), section, key, dest, room);
    return dest;
}

TEST(InstallerIni, NamesMatchWithoutCaseAndValuesAreTrimmed) {
    // Section and key names match regardless of case, and the blanks around '=' and after the
    // value in "Name = Zentsuite " are dropped.
    EXPECT_EQ(Find("APPNAME", "name"), "Zentsuite");
    EXPECT_EQ(Find("appname", "NAME"), "Zentsuite");
    EXPECT_EQ(Find("DEFAULT_LOCATION", "location"), "C:\\Program Files\\Zent");
    EXPECT_EQ(Find("FILES", "file1"), "quoted value");
    EXPECT_EQ(Find("FILES", "orgfile1"), "single");
    // Only the enclosing pair of quotes goes, as the platform's reader does.
    EXPECT_EQ(Find("FILES", "line1"), "@\"=\"SETUP_LOCATION");
}

TEST(InstallerIni, MissingSectionOrKeyGivesEmptyAndZero) {
    char dest[16] = "old";
    // A missing section returns 0 and still overwrites dest with an empty string, so a caller need
    // not clear it first.
    EXPECT_EQ(IniFindString(kIni, strlen(kIni), "NOPE", "name", dest, sizeof dest), 0);
    EXPECT_STREQ(dest, "");
    EXPECT_EQ(IniFindString(kIni, strlen(kIni), "FILES", "file2", dest, sizeof dest), 0);
    EXPECT_STREQ(dest, "");
    // A key of another section is not found.
    EXPECT_EQ(Find("DEFAULT_LOCATION", "name"), "");
}

// The UTF-8 byte-order mark ahead of the first '[' does not hide the section; a found key returns
// 1.
TEST(InstallerIni, ByteOrderMarkBeforeTheFirstSection) {
    const char text[] = "\xEF\xBB\xBF[APPNAME]\r\nname=Zent\r\n";
    char dest[16];
    EXPECT_EQ(IniFindString(text, strlen(text), "APPNAME", "name", dest, sizeof dest), 1);
    EXPECT_STREQ(dest, "Zent");
}

TEST(InstallerIni, ValuesAreCutToTheirBuffer) {
    std::string text = "[FILES]\nfile1=" + std::string(300, 'a') + "\n";
    char dest[260];
    // room counts the terminator: with 256 only 255 of the 300 characters are kept, and with 260,
    // 259. A long value is cut rather than refused.
    IniFindString(text.data(), text.size(), "FILES", "file1", dest, 256);
    EXPECT_EQ(strlen(dest), 255u);
    IniFindString(text.data(), text.size(), "FILES", "file1", dest, 260);
    EXPECT_EQ(strlen(dest), 259u);
}

// IniParseCount reads only leading decimal digits. A sign, a blank or a letter in front gives 0,
// reading stops at the first non-digit ("12abc" is 12), and anything past 4294967295 saturates at
// 0xFFFFFFFF instead of wrapping.
TEST(InstallerIni, CountsFromLeadingDigits) {
    struct Case {
        const char* value;
        uint32_t expected;
    } cases[] = {
        {"12", 12}, {"12abc", 12}, {"-3", 0}, {"", 0}, {"abc", 0}, {" 7", 0},
        {"4294967295", 4294967295u}, {"99999999999", 0xFFFFFFFFu}, {"007", 7},
    };
    for (const Case& c : cases) EXPECT_EQ(IniParseCount(c.value), c.expected) << c.value;
}

TEST(InstallerIni, ReadsFromFileAndMissingFileGivesDefaults) {
    std::string path = testing::TempDir() + "installer_ini_test.ini";
    FILE* f = fopen(path.c_str(), "wb");
    ASSERT_NE(f, nullptr);
    // Binary mode writes the CRLF bytes of kIni to the file unchanged.
    fwrite(kIni, 1, strlen(kIni), f);
    fclose(f);
    char dest[256];
    EXPECT_EQ(IniReadString(path.c_str(), "appname", "name", dest, sizeof dest), 1);
    EXPECT_STREQ(dest, "Zentsuite");
    EXPECT_EQ(IniReadInt(path.c_str(), "NUMBER_OF_FILES", "files"), 12u);
    EXPECT_EQ(IniReadInt(path.c_str(), "NUMBER_OF_FILES", "shortcuts"), 0u);
    // A key with nothing after '=' counts as 0, the same as a missing file in the checks below.
    EXPECT_EQ(IniReadInt(path.c_str(), "NUMBER_OF_FILES", "reg_lines"), 0u);
    remove(path.c_str());
    // Once the file is removed, IniReadString returns 0 and empties dest, and IniReadInt gives 0,
    // so a missing file reads like missing keys.
    EXPECT_EQ(IniReadString(path.c_str(), "appname", "name", dest, sizeof dest), 0);
    EXPECT_STREQ(dest, "");
    EXPECT_EQ(IniReadInt(path.c_str(), "NUMBER_OF_FILES", "files"), 0u);
}

TEST(InstallerIni, IndexedKeysHaveNoLeadingZeros) {
    char key[32];
    // IniIndexedKey appends the decimal index without padding, across the whole uint32_t range,
    // matching the std::to_string keys the suite test builds.
    IniIndexedKey("file", 1, key, sizeof key);
    EXPECT_STREQ(key, "file1");
    IniIndexedKey("orgfile", 12, key, sizeof key);
    EXPECT_STREQ(key, "orgfile12");
    IniIndexedKey("line", 4294967295u, key, sizeof key);
    EXPECT_STREQ(key, "line4294967295");
}

// A count that claims more entries than the file lists stops at the last
// one really there.
TEST(InstallerIni, HighestIndexIsTheLastEntryReallyListed) {
    // For prefix "file" the answer 8 comes from the second, lower-case [files] section, so
    // repeated sections are all scanned and matched without regard to case. orgfile9, the
    // commented file99, the overflowing file99999999999 and [OTHER]'s file50 would each give more
    // than 8 and are not counted.
    const std::string text =
        "[FILES]\r\nfile1=a\r\nFILE7 = g\r\norgfile9=x\r\nfile07=no\r\nfileX=no\r\n"
        "file=no\r\n; file99=comment\r\nfile99999999999=too big\r\n"
        "[OTHER]\r\nfile50=elsewhere\r\n[files]\r\nfile8=h\r\n";
    struct Case {
        const char* section;
        const char* prefix;
        uint32_t expected;
    } cases[] = {
        {"FILES", "file", 8}, {"FILES", "orgfile", 9}, {"FILES", "shortcut", 0},
        {"OTHER", "file", 50}, {"MISSING", "file", 0},
    };
    // A missing section and a prefix with no entries both give 0.
    for (const Case& c : cases)
        EXPECT_EQ(IniHighestIndex(text.data(), text.size(), c.section, c.prefix), c.expected)
            << c.section << " " << c.prefix;
    // A byte-order mark before the first section counts the entries too, as
    // it finds them.
    const std::string marked = "\xEF\xBB\xBF[FILES]\r\nfile1=a\r\nfile2=b\r\n";
    EXPECT_EQ(IniHighestIndex(marked.data(), marked.size(), "FILES", "file"), 2u);
    char value[8];
    EXPECT_EQ(IniFindString(marked.data(), marked.size(), "FILES", "file2", value, sizeof value), 1);
    EXPECT_STREQ(value, "b");
}

}  // namespace
