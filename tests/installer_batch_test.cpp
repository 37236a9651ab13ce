// The clean-up's batch files, byte for byte.
#include <gtest/gtest.h>

#include <stdlib.h>

#include <string>

#include "installer/RemovalBatch.h"

namespace {

// Fresh builds a first-time removal batch into a 2048-byte buffer; a negative result fails the
// expectation and becomes an empty string, so the std::string constructor never gets a negative
// length.
std::string Fresh(const char* folder) {
    char buf[2048];
    int n = BuildRemovalBatch(folder, buf, sizeof buf);
    EXPECT_GE(n, 0);
    return std::string(buf, n < 0 ? 0 : (size_t)n);
}

// Update passes the old text with an explicit size, so no terminator is needed. It copies exactly
// len bytes of the returned heap buffer and releases it with free.
std::string Update(const std::string& old, const char* folder) {
    size_t len = 0;
    char* out = UpdateRemovalBatch(old.data(), old.size(), folder, &len);
    EXPECT_NE(out, nullptr);
    // A null result is turned into an empty string, because building a std::string from a null
    // pointer is undefined.
    std::string s(out == nullptr ? "" : out, len);
    free(out);
    return s;
}

TEST(InstallerBatch, FreshRemovalBatch) {
    // A fresh file holds the header, the marker line, then one del/rd pair for the folder. Lines
    // are joined by CRLF, with no line break after the last one.
    EXPECT_EQ(Fresh("C:\\Setup1"),
              "@echo off\r\n"
              ";rename;\r\n"
              "del \"C:\\Setup1\\Setup.exe\" > nul\r\n"
              "rd \"C:\\Setup1\" > nul");
}

// The folder is used exactly as given, so the root "D:\" produces a doubled backslash before
// Setup.exe, and the rd line names the root itself.
TEST(InstallerBatch, DriveRootKeepsItsBackslash) {
    EXPECT_EQ(Fresh("D:\\"),
              "@echo off\r\n"
              ";rename;\r\n"
              "del \"D:\\\\Setup.exe\" > nul\r\n"
              "rd \"D:\\\" > nul");
}

TEST(InstallerBatch, TwoCleanUpsPutTheNewerFolderFirst) {
    std::string once = Fresh("C:\\Old");
    // twice.substr(19) is everything after ";rename;": "@echo off\r\n" is 11 bytes and the marker
    // is 8. The third pair, which begins with its own CRLF, therefore lands in front of both older
    // pairs.
    std::string twice = Update(once, "C:\\New");
    EXPECT_EQ(twice,
              "@echo off\r\n"
              ";rename;\r\n"
              "del \"C:\\New\\Setup.exe\" > nul\r\n"
              "rd \"C:\\New\" > nul\r\n"
              "del \"C:\\Old\\Setup.exe\" > nul\r\n"
              "rd \"C:\\Old\" > nul");
    // A third keeps both older pairs behind it.
    EXPECT_EQ(Update(twice, "C:\\Third"),
              "@echo off\r\n;rename;" +
                  std::string("\r\ndel \"C:\\Third\\Setup.exe\" > nul\r\nrd \"C:\\Third\" > nul") +
                  twice.substr(19));
}

// A single % in a batch file starts a variable reference, so every percent sign in a folder name
// is written as %% to stay literal.
TEST(InstallerBatch, PercentSignsAreDoubled) {
    EXPECT_EQ(Fresh("C:\\100%\\x"),
              "@echo off\r\n"
              ";rename;\r\n"
              "del \"C:\\100%%\\x\\Setup.exe\" > nul\r\n"
              "rd \"C:\\100%%\\x\" > nul");
    char buf[64];
    // BuildStartBatch returns -1 when its text does not fit. 64 bytes cannot hold the header plus
    // the call and del lines with the folder.
    EXPECT_EQ(BuildStartBatch("C:\\T%MP%\\", buf, sizeof buf), -1);  // too small
    char big[512];
    // ASSERT ends the test here, so EXPECT_STREQ never reads a buffer that was not filled.
    ASSERT_GT(BuildStartBatch("C:\\T%MP%\\", big, sizeof big), 0);
    EXPECT_STREQ(big,
                 "@echo off\r\n"
                 "call \"C:\\T%%MP%%\\delztksu.bat\"\r\n"
                 "del \"C:\\T%%MP%%\\delztksu.bat\" > nul\r\n"
                 "cls\r\nexit\r\n");
}

TEST(InstallerBatch, StartBatch) {
    char buf[512];
    // The folder keeps its trailing backslash, and the batch name follows it directly, so the
    // separator comes from the caller.
    int n = BuildStartBatch("C:\\users\\me\\Temp\\", buf, sizeof buf);
    std::string expected =
        "@echo off\r\n"
        "call \"C:\\users\\me\\Temp\\delztksu.bat\"\r\n"
        "del \"C:\\users\\me\\Temp\\delztksu.bat\" > nul\r\n"
        "cls\r\nexit\r\n";
    EXPECT_EQ(std::string(buf), expected);
    // The return value is the byte count without the terminator.
    EXPECT_EQ(n, (int)expected.size());
}

// Old text without a marker is discarded entirely, not kept behind the new pair.
TEST(InstallerBatch, FileWithoutMarkerIsRewrittenFresh) {
    EXPECT_EQ(Update("", "C:\\A"), Fresh("C:\\A"));
    // "; renamed" has a blank between ';' and the word, so it counts as no marker.
    EXPECT_EQ(Update("@echo off\r\nrem nothing here; renamed\r\n", "C:\\A"), Fresh("C:\\A"));
    // Cut inside the marker's word.
    EXPECT_EQ(Update("@echo off\r\n;rena", "C:\\A"), Fresh("C:\\A"));
}

// FindRemovalRemainder returns the offset just past the marker, or -1 when there is none. The word
// matches without regard to case, and a closing ';' belongs to the marker when it is present: in
// ";xxxxxx;rename;tail" the marker starts at 7, so the result is 15.
TEST(InstallerBatch, MarkerScanAndRemainder) {
    struct Case {
        const char* text;
        long expected;
    } cases[] = {
        {"@echo off\r\n;rename;\r\nrest", 19},
        {";RENAME;", 8},
        {";rename", 7},            // nothing after the word: the remainder is empty
        {";xxxxxx;rename;tail", 15},  // a first ';' without the word is passed
        {";x;rename;tail", -1},     // the word begins inside the six bytes passed
        {";;rename;tail", -1},     // six bytes are passed after a mismatch
        {"no marker", -1},
    };
    for (const Case& c : cases)
        EXPECT_EQ(FindRemovalRemainder(c.text, strlen(c.text)), c.expected) << c.text;
}

TEST(InstallerBatch, LongRemainderIsKeptWhole) {
    std::string old = Fresh("C:\\First");
    // 2000 extra lines push the old file past 40000 bytes, far beyond Fresh's 2048-byte buffer, to
    // show the remainder is not cut at some fixed size.
    for (int i = 0; i < 2000; i++) old += "\r\ndel \"C:\\Older" + std::to_string(i) + "\\Setup.exe\" > nul";
    ASSERT_GT(old.size(), 40000u);
    std::string updated = Update(old, "C:\\Newest");
    std::string inserted = "\r\ndel \"C:\\Newest\\Setup.exe\" > nul\r\nrd \"C:\\Newest\" > nul";
    // The expected text is the 19 bytes of header and marker, then the new pair, then every older
    // byte unchanged.
    EXPECT_EQ(updated, old.substr(0, 19) + inserted + old.substr(19));
}

}  // namespace
