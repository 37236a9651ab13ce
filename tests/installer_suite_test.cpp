// The suite's own description file: every name usable, the files an
// uninstall needs listed, the uninstall shortcut in place, and its registry
// lines giving the archive manager's folder record once merged.
#include <gtest/gtest.h>

#include <stdio.h>

#include <algorithm>

#include <string>
#include <vector>

#include "common/Version.h"
#include "installer/SetupIni.h"
#include "installer/SetupText.h"
#include "tools/ztkreg/RegFile.h"

namespace {

// ZS_SOURCE_DIR points these tests at the setup.ini in the source tree, so the shipped description
// itself is checked.
const std::string kIni = std::string(ZS_SOURCE_DIR) + "/installer/suite/setup.ini";

// Read leaves an empty string for a missing entry, so an absent name shows up as a mismatch
// against its expected value.
std::string Read(const char* section, const std::string& key) {
    char value[260];
    IniReadString(kIni.c_str(), section, key.c_str(), value, sizeof value);
    return value;
}

TEST(InstallerSuite, DescriptionIsComplete) {
    EXPECT_EQ(Read("APPNAME", "name"), "Zentsuite");
    // The entry in Apps & features shows the suite's one version.
    EXPECT_EQ(Read("APPNAME", "version"), ZS_VERSION_TEXT);
    EXPECT_EQ(Read("APPNAME", "publisher"), "Zentrik");
    // The PATH change is offered (for qsp.exe) without a restart question.
    EXPECT_EQ(Read("AUTOEXEC", "ChangeAutoexec"), "2");
    EXPECT_NE(Read("DEFAULT_LOCATION", "location"), "");
    uint32_t files = IniReadInt(kIni.c_str(), "NUMBER_OF_FILES", "files");
    uint32_t shortcuts = IniReadInt(kIni.c_str(), "NUMBER_OF_FILES", "shortcuts");
    // The shortcut loop below indexes installed by shortcut number. ASSERT stops the test before
    // installed[i - 1] could run past the vector.
    ASSERT_GE(files, shortcuts);
    std::vector<std::string> installed;
    for (uint32_t i = 1; i <= files; i++) {
        std::string source = Read("FILES", "file" + std::to_string(i));
        std::string target = Read("FILES", "orgfile" + std::to_string(i));
        // Every source and target name must pass IsSafeRelativeName, so no listed file can lead
        // outside the install folder.
        EXPECT_EQ(IsSafeRelativeName(source.c_str()), 1) << i;
        EXPECT_EQ(IsSafeRelativeName(target.c_str()), 1) << i;
        installed.push_back(target);
    }
    for (const char* needed : {"Quasp.exe", "Kiln.exe", "setup.exe", "setup.ini", "ztkreg.exe",
                               "Zentpak.html", "qsp.exe"})
        EXPECT_NE(std::find(installed.begin(), installed.end(), needed), installed.end()) << needed;
    bool uninstallShortcut = false, quaspShortcut = false;
    for (uint32_t i = 1; i <= shortcuts; i++) {
        std::string link = Read("FILES", "shortcut" + std::to_string(i));
        EXPECT_EQ(IsSafeRelativeName(link.c_str()), 1) << i;
        // Shortcut i is matched with target i; the loop confirms that one shortcut goes with
        // setup.exe and one with Quasp.exe.
        uninstallShortcut |= installed[i - 1] == "setup.exe";
        quaspShortcut |= installed[i - 1] == "Quasp.exe";
    }
    EXPECT_TRUE(uninstallShortcut);
    EXPECT_TRUE(quaspShortcut);
}

// Collect is the ParseRegFile callback. It keeps only set-value operations, as "key|name" paired
// with the data read as a C string, and returns 0 for every operation.
int Collect(void* context, const RegOp* op) {
    if (op->kind == kRegOpSetValue)
        static_cast<std::vector<std::pair<std::string, std::string>>*>(context)->push_back(
            {std::string(op->key) + "|" + op->name, std::string((const char*)op->data)});
    return 0;
}

TEST(InstallerSuite, RegistryLinesRecordTheFolder) {
    const char* location = "C:\\PROGRA~1\\ZENTSU~1";
    uint32_t lines = IniReadInt(kIni.c_str(), "NUMBER_OF_FILES", "reg_lines");
    // The transformed lines are framed as a REGEDIT4 file with CRLF line ends, so ParseRegFile
    // reads them as a complete registry file.
    std::string file = "REGEDIT4\r\n\r\n";
    for (uint32_t i = 1; i <= lines; i++) {
        char out[kRegLineRoom];
        ASSERT_GE(TransformRegistryLine(Read("REGISTRY", "line" + std::to_string(i)).c_str(),
                                        location, out),
                  0);
        file += std::string(out) + "\r\n";
    }
    std::vector<std::pair<std::string, std::string>> values;
    RegFileError error;
    ASSERT_EQ(ParseRegFile(file.data(), file.size(), Collect, &values, &error), kRegFileOk)
        << error.message;
    // Exactly one value results: the empty-named (default) value of the suite's key, holding the
    // folder with single backslashes once the doubled ones in the value line are read back.
    ASSERT_EQ(values.size(), 1u);
    EXPECT_EQ(values[0].first, "HKEY_CLASSES_ROOT\\Software\\Zentrik\\Quasp|");
    EXPECT_EQ(values[0].second, location);
}

}  // namespace
