// Every program the suite ships carries the common manifest (no elevation,
// common controls 6) and a version block with the suite's one version,
// read back from the files in dist/ the way the Windows loader reads them.
#include <windows.h>

#include <gtest/gtest.h>

#include <string>

#include "common/Version.h"

namespace {

// Every name here must exist under dist/; a missing file stops the test for that name.
const char* const kShipped[] = {"Quasp.exe", "Kiln.exe",  "Hatch.exe",         "setup.exe",
                                "ztkreg.exe", "qsp.exe", "ZentsuiteSetup.exe"};

std::string DistPath(const char* name) {
    return std::string(ZS_SOURCE_DIR) + "/dist/" + name;
}

// The file is loaded as a data file, so none of its code runs. Resource id 1 of type 24
// (RT_MANIFEST) is copied out. Any failed step gives an empty text, and every search in the test
// then fails.
std::string ManifestOf(const std::string& path) {
    HMODULE module = LoadLibraryExA(path.c_str(), 0, LOAD_LIBRARY_AS_DATAFILE);
    if (module == 0) return "";
    std::string text;
    HRSRC found = FindResourceA(module, MAKEINTRESOURCEA(1), MAKEINTRESOURCEA(24));
    HGLOBAL loaded = found != 0 ? LoadResource(module, found) : 0;
    const char* bytes = loaded != 0 ? (const char*)LockResource(loaded) : 0;
    // The resource carries no terminating zero, so its length comes from SizeofResource.
    if (bytes != 0) text.assign(bytes, SizeofResource(module, found));
    FreeLibrary(module);
    return text;
}

// This reads one string from the US English, Unicode (040904b0) string table of the version block.
// It returns empty when the file has no block or the string is absent.
std::string VersionTextOf(const std::string& path, const char* value) {
    DWORD handle = 0;
    DWORD size = GetFileVersionInfoSizeA(path.c_str(), &handle);
    if (size == 0) return "";
    std::string block(size, '\0');
    if (!GetFileVersionInfoA(path.c_str(), 0, size, &block[0])) return "";
    std::string query = std::string("\\StringFileInfo\\040904b0\\") + value;
    char* text = 0;
    UINT length = 0;
    if (!VerQueryValueA(&block[0], query.c_str(), (void**)&text, &length) || text == 0) return "";
    // The text points into block, so it is copied into the result before block goes out of scope.
    return text;
}

TEST(DistResources, EveryProgramHasTheManifestAndTheVersion) {
    for (const char* name : kShipped) {
        SCOPED_TRACE(name);
        std::string path = DistPath(name);
        ASSERT_NE(GetFileAttributesA(path.c_str()), INVALID_FILE_ATTRIBUTES) << path;
        std::string manifest = ManifestOf(path);
        EXPECT_NE(manifest.find("level=\"asInvoker\""), std::string::npos);
        EXPECT_NE(manifest.find("Microsoft.Windows.Common-Controls\" version=\"6.0.0.0\""),
                  std::string::npos);
        EXPECT_NE(manifest.find("<supportedOS"), std::string::npos);
        EXPECT_NE(manifest.find("<dpiAware"), std::string::npos);
        EXPECT_NE(manifest.find(std::string("version=\"") + ZS_VERSION_TEXT + ".0.0\""),
                  std::string::npos);
        EXPECT_EQ(ZS_VERSION_TEXT, VersionTextOf(path, "FileVersion"));
        EXPECT_EQ(ZS_VERSION_TEXT, VersionTextOf(path, "ProductVersion"));
    }
}

}  // namespace
