// The folder a window caption names: drive captions, full paths with and
// without text after them, the desktop's caption, and what names nothing.
#include <gtest/gtest.h>

#include <string.h>

#include <set>
#include <string>

#include "manager/CaptionFolder.h"

namespace {

// The folders that exist for these cases.
const std::set<std::string> kFolders = {"C:\\data", "C:\\data\\proj", "D:\\x y"};
std::set<std::string> s_asked;

int IsFolder(const char* path) {
    s_asked.insert(path);
    return kFolders.count(path) != 0;
}

TEST(CaptionFolder, Cases) {
    struct Case {
        const char* caption;
        int result;
        const char* folder;
    };
    const Case cases[] = {
        {" (C:)", kCaptionFolder, "C:\\"},
        {" (c:)", kCaptionNoFolder, ""},
        {"Local Disk (C:)", kCaptionNoFolder, ""},
        {"C:\\", kCaptionFolder, "C:\\"},
        {"C:\\ anything", kCaptionFolder, "C:\\ anything"},
        {"C:\\data\\proj", kCaptionFolder, "C:\\data\\proj"},
        {"C:\\data\\proj - Folder", kCaptionFolder, "C:\\data\\proj"},
        // Cutting character by character stops at the first folder it meets,
        // even one whose name only begins the caption's.
        {"C:\\data\\projects", kCaptionFolder, "C:\\data\\proj"},
        {"D:\\x y (3 items)", kCaptionFolder, "D:\\x y"},
        {"C:\\data\\pr*j", kCaptionFolder, "C:\\data"},
        {"E:\\nothing", kCaptionNoFolder, ""},
        {"c:\\data\\proj", kCaptionNoFolder, ""},
        {"proj", kCaptionNoFolder, ""},
        {"", kCaptionNoFolder, ""},
        {"Program Manager", kCaptionDesktop, ""},
        {"PROGRAM manager", kCaptionDesktop, ""},
        {"Program Manager 2", kCaptionNoFolder, ""},
    };
    for (const Case& c : cases) {
        char folder[260] = "stale";
        EXPECT_EQ(c.result, CaptionFolder(c.caption, folder, sizeof folder, IsFolder)) << c.caption;
        EXPECT_STREQ(c.folder, folder) << c.caption;
    }
}

TEST(CaptionFolder, NeverAsksAboutAWildcardOrATrailingSpaceAndStaysInItsRoom) {
    s_asked.clear();
    char folder[8];
    EXPECT_EQ(kCaptionNoFolder, CaptionFolder("E:\\a*b?c", folder, sizeof folder, IsFolder));
    EXPECT_EQ(kCaptionNoFolder, CaptionFolder("E:\\ab - Folder", folder, sizeof folder, IsFolder));
    for (const std::string& path : s_asked) {
        EXPECT_EQ(std::string::npos, path.find_first_of("*?")) << path;
        EXPECT_NE(' ', path.back()) << path;
    }
    // Cut to its room the folder would be another one ("C:\\data"): it is
    // no folder at all.
    EXPECT_EQ(kCaptionNoFolder, CaptionFolder("C:\\data\\proj", folder, sizeof folder, IsFolder));
    EXPECT_STREQ("", folder);
}

}  // namespace
