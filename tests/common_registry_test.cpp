// Registry access by text path, against the real registry (Wine's under
// test). Every key lives below a per-run key under HKCU that is removed after.
#include <gtest/gtest.h>
#include <windows.h>

#include <string>

#include "common/Registry.h"

namespace {

// Each test gets its own key path under HKCU, named from the process id. SetUp only builds the
// name and does not create the key: the first RegWriteString below it creates it. TearDown deletes
// that key with every subkey and ignores the result, so a test that wrote nothing still tears
// down.
class Registry : public ::testing::Test {
protected:
    void SetUp() override {
        char name[128];
        // For process 4660 this gives "Software\ZentsuiteTest\run4660", which fits easily in the
        // 128 bytes.
        wsprintfA(name, "Software\\ZentsuiteTest\\run%lu", GetCurrentProcessId());
        base_ = name;
    }
    void TearDown() override { RegDeleteTreeA(HKEY_CURRENT_USER, base_.c_str()); }
    // Key("Settings\\Deep") gives the base path, a backslash, then "Settings\Deep".
    std::string Key(const char* sub) const { return base_ + "\\" + sub; }
    std::string base_;
};

// HiveByName is expected to take short and long hive names in any letter case. HKLM in either
// spelling, the empty name and a name with extra letters ("HKCUX") must all give nullptr, meaning
// refused.
TEST_F(Registry, HiveNamesInAnyCase) {
    const struct {
        const char* name;
        HKEY root;
    } cases[] = {
        {"hkcr", HKEY_CLASSES_ROOT},          {"HKCR", HKEY_CLASSES_ROOT},
        {"HKEY_CLASSES_ROOT", HKEY_CLASSES_ROOT}, {"hkey_current_user", HKEY_CURRENT_USER},
        {"HkCu", HKEY_CURRENT_USER},          {"HKU", HKEY_USERS},
        {"HKEY_USERS", HKEY_USERS},           {"hkcc", HKEY_CURRENT_CONFIG},
        {"HKDD", HKEY_DYN_DATA},              {"HKEY_PERFORMANCE_DATA", HKEY_PERFORMANCE_DATA},
        {"HKLM", nullptr},                    {"HKEY_LOCAL_MACHINE", nullptr},
        {"", nullptr},                        {"HKCUX", nullptr},
    };
    // Streaming the name into the failure message shows which case failed.
    for (const auto& c : cases) EXPECT_EQ(c.root, HiveByName(c.name)) << c.name;
}

// One write must create both missing levels, Settings and Deep. Reading back through
// "HKEY_CURRENT_USER" and "HKCU" checks that every spelling reaches the same hive.
TEST_F(Registry, WriteCreatesALastingKeyAndReadsBack) {
    std::string key = Key("Settings\\Deep");
    ASSERT_EQ(1, RegWriteString("hkcu", key.c_str(), "wndXpos", "120"));
    // The "junk" start shows that a successful read overwrites the buffer.
    char text[260] = "junk";
    EXPECT_EQ(1, RegReadString("HKEY_CURRENT_USER", key.c_str(), "wndXpos", text));
    EXPECT_STREQ("120", text);
    EXPECT_EQ(120, RegReadInt("HKCU", key.c_str(), "wndXpos"));

    // The key must not be volatile: a lasting subkey can only be made below
    // a lasting key.
    HKEY opened;
    DWORD disposition;
    std::string below = key + "\\Lasting";
    // Creating a non-volatile subkey fails below a volatile key, so success here proves
    // RegWriteString created its key as lasting.
    ASSERT_EQ(ERROR_SUCCESS, RegCreateKeyExA(HKEY_CURRENT_USER, below.c_str(), 0, nullptr,
                                             REG_OPTION_NON_VOLATILE, KEY_ALL_ACCESS, nullptr,
                                             &opened, &disposition));
    RegCloseKey(opened);
}

TEST_F(Registry, DefaultValueThroughAnEmptyName) {
    std::string key = Key("Assoc");
    ASSERT_EQ(1, RegWriteString("hkcu", key.c_str(), "", "Quasp.Archive"));
    char text[260];
    EXPECT_EQ(1, RegReadString("hkcu", key.c_str(), "", text));
    EXPECT_STREQ("Quasp.Archive", text);
    // The same default value as the platform sees it.
    LONG size = sizeof text;
    ASSERT_EQ(ERROR_SUCCESS, RegQueryValueA(HKEY_CURRENT_USER, key.c_str(), text, &size));
    EXPECT_STREQ("Quasp.Archive", text);
}

// The tests expect RegReadInt to read leading digits and stop at the first other character
// ("12abc" gives 12). Leading spaces and a sign are allowed ("  -7" gives -7). No digits, a
// missing value or a missing key all give 0, which cannot be told apart from a stored "0".
TEST_F(Registry, FailuresGiveZero) {
    std::string key = Key("Numbers");
    ASSERT_EQ(1, RegWriteString("hkcu", key.c_str(), "mixed", "12abc"));
    ASSERT_EQ(1, RegWriteString("hkcu", key.c_str(), "spaced", "  -7"));
    ASSERT_EQ(1, RegWriteString("hkcu", key.c_str(), "letters", "abc"));
    EXPECT_EQ(12, RegReadInt("hkcu", key.c_str(), "mixed"));
    EXPECT_EQ(-7, RegReadInt("hkcu", key.c_str(), "spaced"));
    EXPECT_EQ(0, RegReadInt("hkcu", key.c_str(), "letters"));
    EXPECT_EQ(0, RegReadInt("hkcu", key.c_str(), "missing"));
    EXPECT_EQ(0, RegReadInt("hkcu", Key("NoSuchKey").c_str(), "mixed"));

    // Writes are refused, returning 0, for HKLM, for an empty hive name and for an empty key path.
    EXPECT_EQ(0, RegWriteString("HKLM", "Software\\ZentsuiteTest", "x", "y"));
    EXPECT_EQ(0, RegWriteString("", key.c_str(), "x", "y"));
    EXPECT_EQ(0, RegWriteString("hkcu", "", "x", "y"));

    // A missing value empties the destination; a refused hive or empty key
    // leaves it alone.
    char text[260] = "kept";
    EXPECT_EQ(0, RegReadString("hklm", key.c_str(), "mixed", text));
    EXPECT_STREQ("kept", text);
    EXPECT_EQ(0, RegReadString("hkcu", "", "mixed", text));
    EXPECT_STREQ("kept", text);
    EXPECT_EQ(0, RegReadString("hkcu", key.c_str(), "missing", text));
    EXPECT_STREQ("", text);
}

// RegReadBytes returns the byte count, here 4 ("abc" and its zero). It returns 0, not a partial
// copy, when the room is short by even one byte; extra room is fine.
TEST_F(Registry, ReadBytesNeedsRoomForTheWholeValue) {
    std::string key = Key("Bytes");
    ASSERT_EQ(1, RegWriteString("hkcu", key.c_str(), "four", "abc"));  // 3 letters and a zero
    char four[4];
    EXPECT_EQ(4, RegReadBytes("hkcu", key.c_str(), "four", four, 4));
    EXPECT_EQ(0, memcmp("abc", four, 4));
    char three[3];
    EXPECT_EQ(0, RegReadBytes("hkcu", key.c_str(), "four", three, 3));
    char big[64];
    EXPECT_EQ(4, RegReadBytes("hkcu", key.c_str(), "four", big, sizeof big));
    EXPECT_EQ(0, RegReadBytes("hkcu", key.c_str(), "missing", big, sizeof big));
}

// The value holds 400 characters, but the read fills only 259 of them and a zero into the 260-byte
// buffer, with no size passed.
TEST_F(Registry, LongTextsAreCutToTheirBuffers) {
    std::string key = Key("Long");
    std::string text(400, 'x');
    ASSERT_EQ(1, RegWriteString("hkcu", key.c_str(), "long", text.c_str()));
    char read[260];
    EXPECT_EQ(1, RegReadString("hkcu", key.c_str(), "long", read));
    EXPECT_EQ(std::string(259, 'x'), read);
}

}  // namespace
