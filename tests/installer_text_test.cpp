// The installer's text logic: the pattern search, the registry-line
// transform, name checks, the start-up mode and bounded formatting.
#include <gtest/gtest.h>

#include <string.h>

#include <string>

#include "installer/SetupText.h"

namespace {

// FindText returns the index of the first match at or after start, or -1; exact 0 ignores case. A
// negative start, a start not below the length, an empty text or pattern, or a pattern longer than
// what remains all give -1. For example, "abab" from 1 finds 2.
TEST(InstallerFindText, FindsAtOrAfterStart) {
    struct Case {
        const char* text;
        const char* pattern;
        int start;
        int exact;
        int expected;
    } cases[] = {
        {"abcSETUP_LOCATION", "SETUP_LOCATION", 0, 0, 3},
        {"abcsetup_location", "SETUP_LOCATION", 0, 0, 3},
        {"abcsetup_location", "SETUP_LOCATION", 0, 1, -1},
        {"abab", "ab", 1, 1, 2},
        {"abab", "ab", 3, 1, -1},
        {"abab", "ab", 4, 1, -1},   // start not below the length
        {"abab", "ab", -1, 1, -1},
        {"", "a", 0, 0, -1},
        {"a", "", 0, 0, -1},
        {"ab", "abc", 0, 0, -1},    // never compares past the text
    };
    for (const Case& c : cases)
        EXPECT_EQ(FindText(c.text, c.pattern, c.start, c.exact), c.expected)
            << c.text << " / " << c.pattern << " from " << c.start;
}

// Transform maps a negative result to "<refused>". On success it also checks that the returned
// count equals the string's length.
std::string Transform(const char* line, const char* location) {
    char out[kRegLineRoom];
    int n = TransformRegistryLine(line, location, out);
    if (n < 0) return "<refused>";
    EXPECT_EQ((size_t)n, strlen(out));
    return out;
}

// With the word inside square brackets the folder keeps single backslashes; on other lines, lone
// backslashes are doubled. A line that neither begins with a quote nor ends with a quote or ']' is
// wrapped in quotes after the replacement.
TEST(InstallerTransform, KeyLinesValueLinesAndWrapping) {
    const char* loc = "C:\\PROGRA~1\\ZENT";
    struct Case {
        const char* line;
        const char* expected;
    } cases[] = {
        // A key line keeps single backslashes in the inserted folder.
        {"[HKEY_CLASSES_ROOT\\Software\\SETUP_LOCATION]",
         "[HKEY_CLASSES_ROOT\\Software\\C:\\PROGRA~1\\ZENT]"},
        // A value line gets them doubled and no further quotes.
        {"\"Path\"=\"SETUP_LOCATION\"", "\"Path\"=\"C:\\\\PROGRA~1\\\\ZENT\""},
        {"@=\"SETUP_LOCATION\"", "@=\"C:\\\\PROGRA~1\\\\ZENT\""},
        // Lower case is replaced too; backslashes already doubled stay.
        {"\"Help\"=\"setup_location\\\\help\"", "\"Help\"=\"C:\\\\PROGRA~1\\\\ZENT\\\\help\""},
        // Only the first occurrence is replaced.
        {"\"A\"=\"SETUP_LOCATION;SETUP_LOCATION\"",
         "\"A\"=\"C:\\\\PROGRA~1\\\\ZENT;SETUP_LOCATION\""},
        // Lines without the word are never doubled.
        {"\"Dir\"=\"C:\\Temp\"", "\"Dir\"=\"C:\\Temp\""},
        // Bare text is wrapped in quotes, a missing line becomes two.
        {"bare text", "\"bare text\""},
        {"", "\"\""},
        {"SETUP_LOCATION", "\"C:\\\\PROGRA~1\\\\ZENT\""},
        {"ends with bracket]", "ends with bracket]"},
        {"\"starts with quote", "\"starts with quote"},
        {"ends with quote\"", "ends with quote\""},
    };
    for (const Case& c : cases) EXPECT_EQ(Transform(c.line, loc), c.expected) << c.line;
}

TEST(InstallerTransform, DoublingLooksAtTheNeighboursInTheLine) {
    // A run of three backslashes is left alone, a lone one is doubled, and
    // a backslash at the very start counts as having no backslash before it.
    EXPECT_EQ(Transform("\\x\\\\\\y=SETUP_LOCATION\"", "D:"), "\\\\x\\\\\\y=D:\"");
}

TEST(InstallerTransform, LinesTooLongAfterTheTransformAreRefusedWhole) {
    std::string location(200, 'a');
    location[1] = ':';
    location[2] = '\\';
    // 200 characters plus a 50-character value line: 250 before doubling,
    // fits; with enough backslashes to double it passes 259 and is refused.
    std::string fits = "\"v\"=\"SETUP_LOCATION" + std::string(40, 'b') + "\"";
    // Tracing fits: "\"v\"=\"" is 5 characters, then the 200-character folder with its one
    // backslash doubled (201), then 40 b's and the closing quote, giving 247.
    std::string out = Transform(fits.c_str(), location.c_str());
    EXPECT_NE(out, "<refused>");
    EXPECT_EQ(out.size(), 5 + 200 + 1 + 40 + 1u);  // one backslash doubled

    std::string slashy = "\"v\"=\"SETUP_LOCATION";
    for (int i = 0; i < 20; i++) slashy += "\\a";  // 246 before doubling
    slashy += "\"";
    // slashy is 246 characters before doubling; the folder's backslash plus twenty more double to
    // 267, past 259.
    EXPECT_EQ(Transform(slashy.c_str(), location.c_str()), "<refused>");

    // Exactly 259 after wrapping is accepted, 260 refused.
    std::string bare257(257, 'x');
    EXPECT_EQ(Transform(bare257.c_str(), "").size(), 259u);
    std::string bare258(258, 'x');
    EXPECT_EQ(Transform(bare258.c_str(), ""), "<refused>");
    // A folder long enough to push a key line past 259 is refused too.
    std::string key = "[HKEY_CLASSES_ROOT\\" + std::string(60, 'k') + "\\SETUP_LOCATION]";
    EXPECT_EQ(Transform(key.c_str(), location.c_str()), "<refused>");
}

// Only "-delete" and "-uninstall" select a mode, compared whole and without regard to case. A
// trailing blank, an extra word or a missing dash falls back to kModeInstall.
TEST(InstallerMode, ArgumentIsComparedWholeWithoutCase) {
    struct Case {
        const char* argument;
        SetupMode expected;
    } cases[] = {
        {"-delete", kModeInstallCleanUp}, {"-DELETE", kModeInstallCleanUp},
        {"-Uninstall", kModeUninstall},   {"-uninstall", kModeUninstall},
        {"", kModeInstall},               {"-delete now", kModeInstall},
        {"-delete ", kModeInstall},       {"delete", kModeInstall},
        {"-uninstallx", kModeInstall},
    };
    for (const Case& c : cases) EXPECT_EQ(ModeFromArgument(c.argument), c.expected) << c.argument;
}

// A name is refused when it is empty, starts with a backslash, slash or drive, contains ':', or
// has "." or ".." as a whole part with either separator. "..name" passes because its dots do not
// form a whole part.
TEST(InstallerNames, DescriptionNamesStayBelowTheirFolder) {
    struct Case {
        const char* name;
        int safe;
    } cases[] = {
        {"Quasp.exe", 1},     {"help\\Zentpak.hlp", 1}, {"a.b.c", 1},   {"..name", 1},
        {"", 0},              {"\\windows\\x.dll", 0},  {"/etc/x", 0},  {"C:\\x.exe", 0},
        {"C:x.exe", 0},       {"file.txt:stream", 0},   {"..\\x", 0},   {"sub\\..\\..\\x", 0},
        {"sub/../x", 0},      {".\\x", 0},              {"sub\\.", 0},  {"..", 0},
    };
    for (const Case& c : cases) EXPECT_EQ(IsSafeRelativeName(c.name), c.safe) << c.name;
}

// IsSingleName accepts blanks and dots inside a name but refuses an empty name, either separator,
// and any name starting with "..", so "..Zent" fails here though "..name" passes the check above.
TEST(InstallerNames, ApplicationNameIsOneName) {
    EXPECT_EQ(IsSingleName("Zentsuite"), 1);
    EXPECT_EQ(IsSingleName("Zent Suite 2.0"), 1);
    EXPECT_EQ(IsSingleName(""), 0);
    EXPECT_EQ(IsSingleName("Zent\\Suite"), 0);
    EXPECT_EQ(IsSingleName("Zent/Suite"), 0);
    EXPECT_EQ(IsSingleName(".."), 0);
    EXPECT_EQ(IsSingleName("..Zent"), 0);
}

// FileNamePart returns what follows the last backslash, empty when the path ends in one.
// RemoveTrailingBackslash drops at most one, so "C:\" becomes "C:" and a doubled trailing
// backslash leaves one behind.
TEST(InstallerNames, FileNamePartAndTrailingBackslash) {
    EXPECT_STREQ(FileNamePart("C:\\a\\SETUP.EXE"), "SETUP.EXE");
    EXPECT_STREQ(FileNamePart("setup.exe"), "setup.exe");
    EXPECT_STREQ(FileNamePart("C:\\a\\"), "");
    char a[16] = "C:\\";
    RemoveTrailingBackslash(a);
    EXPECT_STREQ(a, "C:");
    char b[16] = "C:\\dir\\\\";
    RemoveTrailingBackslash(b);
    EXPECT_STREQ(b, "C:\\dir\\");
    char c[16] = "";
    RemoveTrailingBackslash(c);
    EXPECT_STREQ(c, "");
}

TEST(InstallerFormat, BoundedAndTerminated) {
    char buf[16];
    // FormatText returns the characters written without the terminator.
    EXPECT_EQ(FormatText(buf, sizeof buf, "%s\\%s", "C:", "setup.ini"), 12);
    EXPECT_STREQ(buf, "C:\\setup.ini");
    EXPECT_EQ(FormatText(buf, sizeof buf, "%d|%u|%c|%%", -42, 7u, 'x'), 9);
    EXPECT_STREQ(buf, "-42|7|x|%");
    // On overflow FormatText returns -1 but keeps what fits and terminates it: 19 characters into
    // 16 bytes leave 15. With size 1 only the terminator is written.
    EXPECT_EQ(FormatText(buf, sizeof buf, "%s", "0123456789abcdefXYZ"), -1);
    EXPECT_STREQ(buf, "0123456789abcde");
    EXPECT_EQ(FormatText(buf, 1, "abc"), -1);
    EXPECT_STREQ(buf, "");
}

TEST(InstallerPathLine, AppendedLineBytes) {
    char buf[kTextRoom];
    int n = BuildPathLine("C:\\PROGRA~1\\ZENT", buf, sizeof buf);
    // %PATH% stays single so the batch expands it to the current search path, and the folder is
    // quoted after a ';'.
    EXPECT_STREQ(buf, "\r\n@PATH=%PATH%;\"C:\\PROGRA~1\\ZENT\"\r\n");
    EXPECT_EQ(n, (int)strlen(buf));
}

}  // namespace

namespace {

// Switches are taken only at the end, after any mode text: "/S -delete" keeps everything as the
// rest. Quotes around /LOG= or /D= values are dropped. An unquoted /D= value keeps inner blanks up
// to the end, with trailing blanks trimmed. When no switch is found, rest is the argument
// unchanged.
TEST(InstallerSwitches, ScriptedRunSwitchesComeOffTheEnd) {
    struct Case {
        const char* argument;
        int silent;
        int addPath;
        const char* log;
        const char* folder;
        const char* rest;
        SetupMode mode;
    } cases[] = {
        {"", 0, 0, "", "", "", kModeInstall},
        {"/S", 1, 0, "", "", "", kModeInstall},
        {"/s /D=C:\\Some Folder", 1, 0, "", "C:\\Some Folder", "", kModeInstall},
        {"-delete /S /D=C:\\Some Folder  ", 1, 0, "", "C:\\Some Folder", "-delete", kModeInstallCleanUp},
        {"-uninstall /S", 1, 0, "", "", "-uninstall", kModeUninstall},
        {"/S /PATH /LOG=C:\\t\\log.txt", 1, 1, "C:\\t\\log.txt", "", "", kModeInstall},
        {"/LOG=\"C:\\a b\\log.txt\" /S", 1, 0, "C:\\a b\\log.txt", "", "", kModeInstall},
        {"/D=\"C:\\quoted one\"", 0, 0, "", "C:\\quoted one", "", kModeInstall},
        // Without switches the text is the mode text, blanks and all.
        {"-delete ", 0, 0, "", "", "-delete ", kModeInstall},
        {"-delete now", 0, 0, "", "", "-delete now", kModeInstall},
        // A switch glued to a word is no switch; "/D=" only after a blank.
        {"-delete/S", 0, 0, "", "", "-delete/S", kModeInstall},
        {"x/D=C:\\y", 0, 0, "", "", "x/D=C:\\y", kModeInstall},
        {"/S -delete", 0, 0, "", "", "/S -delete", kModeInstall},
    };
    for (const Case& c : cases) {
        SetupSwitches s;
        EXPECT_EQ(ParseSetupSwitches(c.argument, &s), 1) << c.argument;
        EXPECT_EQ(s.silent, c.silent) << c.argument;
        EXPECT_EQ(s.addPath, c.addPath) << c.argument;
        EXPECT_STREQ(s.log, c.log) << c.argument;
        EXPECT_STREQ(s.folder, c.folder) << c.argument;
        EXPECT_STREQ(s.rest, c.rest) << c.argument;
        // Each rest goes through ModeFromArgument, so the mode is decided only after the switches
        // are removed.
        EXPECT_EQ(ModeFromArgument(s.rest), c.mode) << c.argument;
    }
    SetupSwitches s;
    std::string longFolder = "/S /D=C:\\" + std::string(300, 'f');
    // A /D= folder of 303 characters is refused as a whole: the call returns 0, folder is empty
    // and silent stays 0, so no partial result survives.
    EXPECT_EQ(ParseSetupSwitches(longFolder.c_str(), &s), 0);
    EXPECT_EQ(s.folder[0], '\0');
    EXPECT_EQ(s.silent, 0);
}

TEST(InstallerPathElements, AddedOnceRemovedWherever) {
    char out[64];
    struct Add {
        const char* path;
        const char* folder;
        int result;
        const char* expected;
    } adds[] = {
        {"", "C:\\App", 1, "C:\\App"},
        {"C:\\bin", "C:\\App", 1, "C:\\bin;C:\\App"},
        {"C:\\bin;", "C:\\App", 1, "C:\\bin;C:\\App"},
        {"c:\\app\\;C:\\bin", "C:\\App", 0, "c:\\app\\;C:\\bin"},
        {"C:\\Apps", "C:\\App", 1, "C:\\Apps;C:\\App"},
    };
    for (const Add& a : adds) {
        // AddPathElement returns 1 after appending with ';' (without doubling a trailing one), or
        // 0 when an element equal to the folder, ignoring case and one trailing backslash, is
        // already there. In the second case out is a copy of the input. "C:\Apps" is a different
        // element.
        EXPECT_EQ(AddPathElement(a.path, a.folder, out, sizeof out), a.result) << a.path;
        EXPECT_STREQ(out, a.expected) << a.path;
    }
    // 60 characters, a ';' and "C:\App" make 67, which does not fit 64 bytes, so the result is -1.
    EXPECT_EQ(AddPathElement(std::string(60, 'x').c_str(), "C:\\App", out, sizeof out), -1);

    struct Remove {
        const char* path;
        int removed;
        const char* expected;
    } removes[] = {
        {"C:\\App", 1, ""},
        {"C:\\bin;C:\\App", 1, "C:\\bin"},
        {"C:\\APP\\;C:\\bin;C:\\App;C:\\Apps", 2, "C:\\bin;C:\\Apps"},
        {"C:\\bin;;C:\\x", 0, "C:\\bin;;C:\\x"},
    };
    for (const Remove& r : removes) {
        // RemovePathElement returns how many elements it dropped: "C:\APP\" and "C:\App" both go
        // while "C:\Apps" stays. With no match, the input is copied as it is, empty element
        // included.
        EXPECT_EQ(RemovePathElement(r.path, "C:\\App", out, sizeof out), r.removed) << r.path;
        EXPECT_STREQ(out, r.expected) << r.path;
    }
}

}  // namespace
