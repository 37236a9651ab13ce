// The registry tool as a program: merging a file into the registry, removing
// it again with /d, and its exit codes and messages. Windows only.
#include <gtest/gtest.h>
#include <windows.h>

#include <string>

namespace {

// Every key the tests write lies below this path under HKEY_CURRENT_USER, and the fixture deletes
// the whole tree before and after each test.
const char kRoot[] = "Software\\ZsTkregTest";

// exitCode stays -1 when the tool could not be started; errors holds stdout and stderr together,
// because both go into the same pipe.
struct ToolResult {
    int exitCode;
    std::string errors;
};

// Writes bytes as they are (CRLF included) to name in the temp folder, replacing any older file,
// and returns the full path.
std::string TempFile(const std::string& name, const std::string& bytes) {
    char temp[MAX_PATH];
    GetTempPathA(sizeof temp, temp);
    std::string path = std::string(temp) + name;
    HANDLE f = CreateFileA(path.c_str(), GENERIC_WRITE, 0, nullptr, CREATE_ALWAYS, 0, nullptr);
    DWORD written = 0;
    WriteFile(f, bytes.data(), (DWORD)bytes.size(), &written, nullptr);
    CloseHandle(f);
    return path;
}

// Runs ztkreg with the arguments, collecting what it writes to stderr.
ToolResult RunTool(const std::string& arguments) {
    SECURITY_ATTRIBUTES inherit = {sizeof inherit, nullptr, TRUE};
    HANDLE readEnd, writeEnd;
    CreatePipe(&readEnd, &writeEnd, &inherit, 0);
    // Only the write end goes to the child. If the child also held the read end, ReadFile would
    // never see the pipe close.
    SetHandleInformation(readEnd, HANDLE_FLAG_INHERIT, 0);
    STARTUPINFOA startup = {};
    startup.cb = sizeof startup;
    startup.dwFlags = STARTF_USESTDHANDLES;
    startup.hStdError = writeEnd;
    startup.hStdOutput = writeEnd;
    startup.hStdInput = GetStdHandle(STD_INPUT_HANDLE);
    // The executable path is quoted so that a build folder with spaces still parses as one program
    // name.
    std::string command = std::string("\"") + ZTKREG_EXE + "\" " + arguments;
    PROCESS_INFORMATION process;
    ToolResult result = {-1, ""};
    // CreateProcessA may write into the command line, so it gets the string's own writable buffer
    // and not a literal.
    BOOL started = CreateProcessA(nullptr, &command[0], nullptr, nullptr, TRUE, 0, nullptr, nullptr,
                                  &startup, &process);
    // After this, the only open write end is the child's. When the child exits, ReadFile fails or
    // reads 0 bytes and the loop below ends.
    CloseHandle(writeEnd);
    if (!started) {
        CloseHandle(readEnd);
        ADD_FAILURE() << "cannot start " << command;
        return result;
    }
    char buffer[512];
    DWORD got;
    // Reading to the end before waiting keeps a child with a lot of output from blocking on a full
    // pipe.
    while (ReadFile(readEnd, buffer, sizeof buffer, &got, nullptr) && got > 0)
        result.errors.append(buffer, got);
    // The wait gives up after 10 seconds. The exit code is read either way, so a hung tool shows
    // up as a wrong code and not as a hung test.
    WaitForSingleObject(process.hProcess, 10000);
    DWORD code = 0;
    GetExitCodeProcess(process.hProcess, &code);
    result.exitCode = (int)code;
    CloseHandle(process.hProcess);
    CloseHandle(process.hThread);
    CloseHandle(readEnd);
    return result;
}

// Looks in HKEY_CURRENT_USER only. It returns false when the key or value is missing, or the data
// is larger than 512 bytes. For strings the size includes the terminating NUL, which is why the
// expected strings below carry it.
bool ReadValue(const std::string& key, const char* name, DWORD* type, std::string* data) {
    HKEY opened;
    if (RegOpenKeyExA(HKEY_CURRENT_USER, key.c_str(), 0, KEY_READ, &opened) != ERROR_SUCCESS)
        return false;
    char buffer[512];
    DWORD size = sizeof buffer;
    LONG status = RegQueryValueExA(opened, name, nullptr, type, (BYTE*)buffer, &size);
    RegCloseKey(opened);
    if (status != ERROR_SUCCESS) return false;
    data->assign(buffer, size);
    return true;
}

bool KeyExists(const std::string& key) {
    HKEY opened;
    if (RegOpenKeyExA(HKEY_CURRENT_USER, key.c_str(), 0, KEY_READ, &opened) != ERROR_SUCCESS)
        return false;
    RegCloseKey(opened);
    return true;
}

// Index 0 is enumerated each time because deleting a child moves the next one to index 0. n is
// reset because RegEnumKeyExA overwrites it with the name length. A key that is already gone is a
// no-op.
void DeleteTree(HKEY root, const std::string& key) {
    HKEY opened;
    if (RegOpenKeyExA(root, key.c_str(), 0, KEY_ALL_ACCESS, &opened) == ERROR_SUCCESS) {
        char child[256];
        DWORD n = sizeof child;
        while (RegEnumKeyExA(opened, 0, child, &n, nullptr, nullptr, nullptr, nullptr) ==
               ERROR_SUCCESS) {
            DeleteTree(opened, child);
            n = sizeof child;
        }
        RegCloseKey(opened);
    }
    RegDeleteKeyA(root, key.c_str());
}

class ZtkregTool : public testing::Test {
protected:
    // Leftovers from an earlier failed run would otherwise make the KeyExists checks pass or fail
    // wrongly.
    void SetUp() override { DeleteTree(HKEY_CURRENT_USER, kRoot); }
    void TearDown() override { DeleteTree(HKEY_CURRENT_USER, kRoot); }
};

// Uses each syntax form once: @ for the default value, escaped backslashes and quotes, dword, hex
// continued on the next line, hex(2), and the short HKCU hive name with a nested key B\C whose
// parent is never named.
const char kFile[] =
    "REGEDIT4\r\n"
    "\r\n"
    "[HKEY_CURRENT_USER\\Software\\ZsTkregTest\\A]\r\n"
    "@=\"default\"\r\n"
    "\"Path\"=\"C:\\\\Dir\\\\\\\"q\\\"\"\r\n"
    "\"Count\"=dword:0000001f\r\n"
    "\"Bin\"=hex:01,ff,\\\r\n"
    "  0a\r\n"
    "\"Exp\"=hex(2):41,00\r\n"
    "\r\n"
    "[HKCU\\Software\\ZsTkregTest\\B\\C]\r\n"
    "\"v\"=\"1\"\r\n";

TEST_F(ZtkregTool, MergesEveryFormThenRemovesValuesAndEmptyKeys) {
    std::string path = TempFile("ztkreg_merge.reg", kFile);
    ToolResult merged = RunTool("\"" + path + "\"");
    ASSERT_EQ(merged.exitCode, 0) << merged.errors;
    EXPECT_EQ(merged.errors, "");

    // The data are the raw bytes. "default" is 7 chars plus NUL, so 8. C:\Dir\"q" is 10 plus NUL,
    // so 11. dword 0x1f is little-endian 1f 00 00 00. The continued hex line joins 01,ff with 0a.
    // hex(2) keeps its two bytes 41 00 as given.
    struct Expected {
        const char* key;
        const char* name;
        DWORD type;
        std::string data;
    } values[] = {
        {"A", "", REG_SZ, std::string("default", 8)},
        {"A", "Path", REG_SZ, std::string("C:\\Dir\\\"q\"", 11)},
        {"A", "Count", REG_DWORD, std::string("\x1f\0\0\0", 4)},
        {"A", "Bin", REG_BINARY, "\x01\xff\x0a"},
        {"A", "Exp", REG_EXPAND_SZ, std::string("A\0", 2)},
        {"B\\C", "v", REG_SZ, std::string("1", 2)},
    };
    for (const Expected& v : values) {
        DWORD type = 0;
        std::string data;
        ASSERT_TRUE(ReadValue(std::string(kRoot) + "\\" + v.key, v.name, &type, &data)) << v.name;
        EXPECT_EQ(type, v.type) << v.name;
        EXPECT_EQ(data, v.data) << v.name;
    }
    // Keys are lasting: a lasting subkey cannot be made below a volatile key.
    HKEY child;
    DWORD disposition;
    ASSERT_EQ(RegCreateKeyExA(HKEY_CURRENT_USER, (std::string(kRoot) + "\\A\\Lasting").c_str(), 0,
                              nullptr, REG_OPTION_NON_VOLATILE, KEY_ALL_ACCESS, nullptr, &child,
                              &disposition),
              ERROR_SUCCESS);
    RegCloseKey(child);
    // The probe key is removed again so that A holds only what the file put there, and the /d run
    // below can delete it.
    RegDeleteKeyA(HKEY_CURRENT_USER, (std::string(kRoot) + "\\A\\Lasting").c_str());

    // A value the file does not name keeps its key.
    HKEY b;
    ASSERT_EQ(RegOpenKeyExA(HKEY_CURRENT_USER, (std::string(kRoot) + "\\B").c_str(), 0,
                            KEY_ALL_ACCESS, &b),
              ERROR_SUCCESS);
    // The size 2 stores "x" with its NUL.
    RegSetValueExA(b, "own", 0, REG_SZ, (const BYTE*)"x", 2);
    RegCloseKey(b);

    ToolResult removed = RunTool("/d \"" + path + "\"");
    ASSERT_EQ(removed.exitCode, 0) << removed.errors;
    EXPECT_FALSE(KeyExists(std::string(kRoot) + "\\A"));
    EXPECT_FALSE(KeyExists(std::string(kRoot) + "\\B\\C"));
    EXPECT_TRUE(KeyExists(std::string(kRoot) + "\\B"));  // not in the file
    // Removing again finds nothing to remove and still succeeds.
    EXPECT_EQ(RunTool("/D \"" + path + "\"").exitCode, 0);
    DeleteFileA(path.c_str());
}

TEST_F(ZtkregTool, DeletesKeysAndValuesTheFileMarks) {
    // Deep sits below Gone, so removing Gone must take its subkeys as well.
    std::string setup = TempFile("ztkreg_setup.reg",
                                 "REGEDIT4\r\n[HKCU\\Software\\ZsTkregTest\\Gone\\Deep]\r\n"
                                 "\"x\"=\"1\"\r\n[HKCU\\Software\\ZsTkregTest\\Kept]\r\n"
                                 "\"drop\"=\"1\"\r\n\"keep\"=\"2\"\r\n");
    ASSERT_EQ(RunTool("\"" + setup + "\"").exitCode, 0);
    // [-key] removes a whole key, and "name"=- removes one value while the key's other values
    // stay.
    std::string change = TempFile("ztkreg_change.reg",
                                  "REGEDIT4\r\n[-HKCU\\Software\\ZsTkregTest\\Gone]\r\n"
                                  "[HKCU\\Software\\ZsTkregTest\\Kept]\r\n\"drop\"=-\r\n");
    ToolResult result = RunTool("\"" + change + "\"");
    ASSERT_EQ(result.exitCode, 0) << result.errors;
    EXPECT_FALSE(KeyExists(std::string(kRoot) + "\\Gone"));
    DWORD type;
    std::string data;
    EXPECT_FALSE(ReadValue(std::string(kRoot) + "\\Kept", "drop", &type, &data));
    EXPECT_TRUE(ReadValue(std::string(kRoot) + "\\Kept", "keep", &type, &data));
    DeleteFileA(setup.c_str());
    DeleteFileA(change.c_str());
}

// Format errors exit with 1. Hives or key names the registry refuses exit with 2. Each message
// names the line, counted from 1.
TEST_F(ZtkregTool, FailuresExitNonZeroAndNameTheLine) {
    struct Case {
        const char* name;
        std::string text;
        int exitCode;
        const char* mentions;
    } cases[] = {
        // Checked whole before any write: the good first value is not written.
        {"malformed", "REGEDIT4\r\n[HKCU\\Software\\ZsTkregTest]\r\n\"ok\"=\"1\"\r\n\"bad\"=dword:xyz\r\n",
         1, "line 4"},
        {"noheader", "[HKCU\\Software\\ZsTkregTest]\r\n", 1, "line 1"},
        {"unknownhive", "REGEDIT4\r\n\r\n[HKEY_NOWHERE\\Software]\r\n\"v\"=\"1\"\r\n", 2, "line 3"},
        // A bad hive late in the file: the good keys before it stay unwritten.
        {"latehive",
         "REGEDIT4\r\n\r\n[HKCU\\Software\\ZsTkregTest]\r\n\"a\"=\"1\"\r\n"
         "[HKCU\\Software\\ZsTkregTest\\sub]\r\n\"b\"=dword:00000002\r\n[HKEY_NOWHERE\\X]\r\n",
         2, "line 7"},
        // A key name the registry cannot hold, after a good key.
        {"longname",
         "REGEDIT4\r\n\r\n[HKCU\\Software\\ZsTkregTest]\r\n\"a\"=\"1\"\r\n[HKCU\\Software\\ZsTkregTest\\" +
             std::string(256, 'k') + "]\r\n",
         2, "line 5"},
    };
    for (const Case& c : cases) {
        std::string path = TempFile(std::string("ztkreg_") + c.name + ".reg", c.text);
        ToolResult result = RunTool("\"" + path + "\"");
        EXPECT_EQ(result.exitCode, c.exitCode) << c.name;
        EXPECT_NE(result.errors.find(c.mentions), std::string::npos) << c.name << ": " << result.errors;
        // Even when good keys come before the failing line, nothing at all is written.
        EXPECT_FALSE(KeyExists(kRoot)) << c.name;
        DeleteFileA(path.c_str());
    }
    ToolResult missing = RunTool("\"C:\\no such folder\\x.reg\"");
    EXPECT_NE(missing.exitCode, 0);
    EXPECT_NE(missing.errors, "");
    // No arguments at all is also a usage failure.
    EXPECT_NE(RunTool("").exitCode, 0);
}

}  // namespace
