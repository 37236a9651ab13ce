// The registry tool's file reader, and the installer's line transform feeding
// it: what the installer writes into "Setup.reg" is what the tool reads.
#include <gtest/gtest.h>

#include <string.h>

#include <string>
#include <vector>

#include "installer/SetupText.h"
#include "tools/ztkreg/RegFile.h"

namespace {

// Owns copies of each operation's fields so the test can check them after parsing.
struct Seen {
    RegOpKind kind;
    int line;
    std::string key;
    std::string name;
    uint32_t type;
    std::string data;
};

// A null name is kept as empty, and the data as empty when op->data is null, otherwise op->size
// bytes; returning 0 lets parsing go on, while a nonzero return ends it with kRegFileSinkFailed.
int Collect(void* context, const RegOp* op) {
    auto* seen = static_cast<std::vector<Seen>*>(context);
    seen->push_back({op->kind, op->line, op->key, op->name ? op->name : "", op->type,
                     std::string(reinterpret_cast<const char*>(op->data), op->data ? op->size : 0)});
    return 0;
}

// Without a status pointer any result other than kRegFileOk fails the test with the parser's
// message; with one, the caller checks the status itself.
std::vector<Seen> Parse(const std::string& text, int* status = nullptr,
                        RegFileError* error = nullptr) {
    std::vector<Seen> seen;
    RegFileError local;
    int s = ParseRegFile(text.data(), text.size(), Collect, &seen, error ? error : &local);
    if (status != nullptr) *status = s;
    else EXPECT_EQ(s, kRegFileOk) << (error ? error->message : local.message);
    return seen;
}

TEST(ZtkregParse, KeysValuesAndForms) {
    std::string text =
        "REGEDIT4\r\n"
        "\r\n"
        "; comment\r\n"
        "[HKEY_CURRENT_USER\\Software\\Zent]\r\n"
        "@=\"default\"\r\n"
        "\"Path\"=\"C:\\\\Dir\\\\\\\"q\\\"\"\r\n"
        "\"Count\" = dword:0000001f\r\n"
        "\"Bin\"=hex:01,ff,\\\r\n"
        "  0a\r\n"
        "\"Exp\"=hex(2):41,00\r\n"
        "\"Old\"=-\r\n"
        "[-HKEY_CURRENT_USER\\Software\\Gone]\r\n"
        "\"Ignored\"=\"after a deleted key\"\r\n";
    // The key, six value operations and the key deletion; the "Ignored" line under the deleted key
    // produces none.
    std::vector<Seen> ops = Parse(text);
    ASSERT_EQ(ops.size(), 8u);
    EXPECT_EQ(ops[0].kind, kRegOpKey);
    EXPECT_EQ(ops[0].key, "HKEY_CURRENT_USER\\Software\\Zent");
    EXPECT_EQ(ops[1].name, "");
    EXPECT_EQ(ops[1].type, (uint32_t)kRegTypeString);
    EXPECT_EQ(ops[1].data, std::string("default", 8));  // with its zero
    EXPECT_EQ(ops[2].name, "Path");
    EXPECT_EQ(ops[2].data, std::string("C:\\Dir\\\"q\"", 11));
    EXPECT_EQ(ops[3].type, (uint32_t)kRegTypeDword);
    // dword:0000001f becomes four bytes, least significant first; spaces around '=' are allowed.
    EXPECT_EQ(ops[3].data, std::string("\x1f\0\0\0", 4));
    EXPECT_EQ(ops[4].type, (uint32_t)kRegTypeBinary);
    EXPECT_EQ(ops[4].data, "\x01\xff\x0a");
    // The line ending in a backslash is joined to the next, and the operation carries the first
    // line's number, 8.
    EXPECT_EQ(ops[4].line, 8);
    EXPECT_EQ(ops[5].type, 2u);
    // hex(2) passes type 2 through as a plain number.
    EXPECT_EQ(ops[5].data, std::string("A\0", 2));
    EXPECT_EQ(ops[5].line, 10);  // line numbers go on after a joined line
    // "=-" removes the value rather than setting it.
    EXPECT_EQ(ops[6].kind, kRegOpDeleteValue);
    EXPECT_EQ(ops[6].name, "Old");
    EXPECT_EQ(ops[7].kind, kRegOpDeleteKey);
    EXPECT_EQ(ops[7].key, "HKEY_CURRENT_USER\\Software\\Gone");
}

TEST(ZtkregParse, MalformedLinesAreNamed) {
    struct Case {
        const char* text;
        int line;
    } cases[] = {
        {"", 1},
        {"Windows Registry Editor\r\n[HKCU\\A]\r\n", 1},
        {"REGEDIT4\r\n\"v\"=\"no key yet\"\r\n", 2},
        {"REGEDIT4\r\n[HKCU\\A\r\n", 2},
        {"REGEDIT4\r\n[]\r\n", 2},
        {"REGEDIT4\r\n[HKCU\\A]\r\n\"v\"=\"open\r\n", 3},
        {"REGEDIT4\r\n[HKCU\\A]\r\n\"v\"=dword:123456789\r\n", 3},
        {"REGEDIT4\r\n[HKCU\\A]\r\n\"v\"=dword:xyz\r\n", 3},
        {"REGEDIT4\r\n[HKCU\\A]\r\n\"v\"=hex:1g\r\n", 3},
        {"REGEDIT4\r\n[HKCU\\A]\r\n\"v\"=hex(x):00\r\n", 3},
        {"REGEDIT4\r\n[HKCU\\A]\r\n\"v\"=hex 00\r\n", 3},
        {"REGEDIT4\r\n[HKCU\\A]\r\n\"v\" \"x\"\r\n", 3},
        {"REGEDIT4\r\n[HKCU\\A]\r\n\"v\"=\"x\" tail\r\n", 3},
        {"REGEDIT4\r\n[HKCU\\A]\r\nbare text\r\n", 3},
        {"REGEDIT4\r\n[HKCU\\A]\r\n\"v\"=other\r\n", 3},
    };
    for (const Case& c : cases) {
        int status = -1;
        RegFileError error;
        Parse(c.text, &status, &error);
        EXPECT_EQ(status, kRegFileMalformed) << c.text;
        EXPECT_EQ(error.line, c.line) << c.text;
        EXPECT_NE(error.message[0], '\0') << c.text;
    }
}

TEST(ZtkregParse, CheckingAloneAndSinkFailure) {
    const char* text = "REGEDIT4\n[HKCU\\A]\n\"v\"=\"x\"\n";
    RegFileError error;
    // A null sink only checks the text; these lines end in "\n" alone and still pass.
    EXPECT_EQ(ParseRegFile(text, strlen(text), nullptr, nullptr, &error), kRegFileOk);
    auto refuseValues = [](void*, const RegOp* op) { return op->kind == kRegOpSetValue ? 1 : 0; };
    EXPECT_EQ(ParseRegFile(text, strlen(text), refuseValues, nullptr, &error), kRegFileSinkFailed);
    EXPECT_EQ(error.line, 3);
}

TEST(ZtkregParse, SplitKeyPath) {
    char hive[32];
    // The hive is copied out and the path after the first backslash returned; with no backslash
    // the rest is empty and the whole text is the hive.
    EXPECT_STREQ(SplitKeyPath("HKEY_CLASSES_ROOT\\Software\\Zentrik\\Quasp", hive, sizeof hive),
                 "Software\\Zentrik\\Quasp");
    EXPECT_STREQ(hive, "HKEY_CLASSES_ROOT");
    EXPECT_STREQ(SplitKeyPath("HKCU", hive, sizeof hive), "");
    EXPECT_STREQ(hive, "HKCU");
}

// "Setup.reg" as the installer builds it from description lines, read back.
TEST(ZtkregParse, InstallerLinesReadBack) {
    // The folder put in place of SETUP_LOCATION, with single backslashes.
    const char* location = "C:\\PROG~FBU\\ZENTSU~1";
    const char* lines[] = {
        "[HKEY_CLASSES_ROOT\\Software\\Zentrik\\Quasp]",
        "@=\"SETUP_LOCATION\"",
        "\"Help\"=\"setup_location\\\\Zentpak.hlp\"",
        "[HKEY_CURRENT_USER\\Software\\Zentrik\\SETUP_LOCATION]",
    };
    std::string file = "REGEDIT4\r\n\r\n";
    for (const char* line : lines) {
        char out[kRegLineRoom];
        // Each transformed line gets "\r\n", as a file would hold it.
        ASSERT_GE(TransformRegistryLine(line, location, out), 0);
        file += out;
        file += "\r\n";
    }
    std::vector<Seen> ops = Parse(file);
    ASSERT_EQ(ops.size(), 4u);
    EXPECT_EQ(ops[0].key, "HKEY_CLASSES_ROOT\\Software\\Zentrik\\Quasp");
    EXPECT_EQ(ops[1].name, "");
    // Inside a quoted value the inserted folder reads back with single backslashes.
    EXPECT_EQ(ops[1].data, std::string(location) + '\0');
    EXPECT_EQ(ops[2].name, "Help");
    EXPECT_EQ(ops[2].data, std::string(location) + "\\Zentpak.hlp" + '\0');
    // The folder inserted into a key line keeps single backslashes, which
    // the key path takes as separators.
    EXPECT_EQ(ops[3].key, std::string("HKEY_CURRENT_USER\\Software\\Zentrik\\") + location);
}

// A missing line becomes two double quotes: the tool passes over it and
// merges the lines around it.
TEST(ZtkregParse, MissingInstallerLineIsPassedOver) {
    char out[kRegLineRoom];
    // The empty line comes back as two double quotes, 2 characters.
    ASSERT_EQ(TransformRegistryLine("", "C:\\X", out), 2);
    std::string file =
        std::string("REGEDIT4\r\n\r\n[HKCU\\A]\r\n") + out + "\r\n\"v\"=\"1\"\r\n";
    std::vector<Seen> ops = Parse(file);
    // The key and v: the quotes line yields no operation.
    ASSERT_EQ(ops.size(), 2u);
    EXPECT_EQ(ops[1].name, "v");
    EXPECT_EQ(ops[1].line, 5);
}

}  // namespace
