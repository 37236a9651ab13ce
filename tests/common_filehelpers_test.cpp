// The file helpers, with the same expectations on Windows (under Wine) and
// POSIX: attribute tests, folder creation, searches with wildcards and their
// order, times and attributes, and the safe-writing helpers.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "common/FileHelpers.h"
#include "common/Text.h"
#include "tests/common_scratch.h"

namespace {

// Tells the platform from the separator the helpers were built with, so each expectation below
// follows the path rules the helpers themselves use.
bool OnWindows() {
    return kPathSeparator == '\\';
}

// FindFiles callback: `context` must point to a std::vector<std::string>. Returning 0 lets the
// search go on; a nonzero return stops it, as the early-stop check further down shows.
int CollectName(void* context, const FoundFile* item) {
    ((std::vector<std::string>*)context)->push_back(item->name);
    return 0;
}

// Names come back in the order FindFiles delivers them. The search's own return value is dropped,
// so a missing folder and a folder with no match both give an empty list.
std::vector<std::string> Find(const std::string& folder, const char* pattern) {
    std::vector<std::string> names;
    FindFiles(folder.c_str(), pattern, CollectName, &names);
    return names;
}

// A failed lookup gives every bit set instead of 0, so a path that cannot be read is not taken for
// a file with no attributes.
uint32_t AttributesOf(const std::string& path) {
    FoundFile info;
    return GetFileInfo(path.c_str(), &info) ? info.attributes : 0xFFFFFFFF;
}

TEST(FileHelpers, IsDirectoryAttributesAcceptsPlainFoldersOnly) {
    // Checks every value below 0x1000. IsDirectoryAttributes must hand back its argument unchanged
    // when the value counts as a folder, and 0 otherwise. Folders are bit 0x10 with any of the low
    // three bits, optionally with 0x20. For example, 0x13 gives 0x13, while 0x18 or 0x50 gives 0.
    for (uint32_t v = 0; v < 0x1000; ++v) {
        bool folder = (v >= 0x10 && v <= 0x17) || (v >= 0x30 && v <= 0x37);
        EXPECT_EQ(folder ? v : 0u, IsDirectoryAttributes(v)) << std::hex << v;
    }
    // The 0x10 bit alongside other bits (0x80, 0x800, 0x400, the top bit) is not a plain folder,
    // including bits above the loop's range.
    for (uint32_t v : {0x90u, 0x810u, 0x410u, 0x80000010u}) EXPECT_EQ(0u, IsDirectoryAttributes(v));
}

// MatchWildcard ignores case and returns 1 or 0. "*.*" also matches names without a dot, and
// "name.*" matches "name" alone. "*." matches only dotless names. An empty pattern matches
// nothing, while "**" matches an empty name.
TEST(FileHelpers, WildcardRules) {
    const struct {
        const char* pattern;
        const char* name;
        int expected;
    } cases[] = {
        {"*.*", "readme", 1},     {"*.*", "a.b.c", 1},      {"*.*", ".hidden", 1},
        {"*", "anything", 1},     {"*.txt", "a.txt", 1},    {"*.txt", "B.TXT", 1},
        {"*.txt", "c.txt.bak", 0}, {"*.txt", "notes.txtx", 0}, {"*.TXT", "x.txt", 1},
        {"?.txt", "a.txt", 1},    {"?.txt", "ab.txt", 0},   {"a?c", "abc", 1},
        {"a?c", "ac", 0},         {"a*c", "ac", 1},         {"a*c", "abcbc", 1},
        {"a*c", "abcb", 0},       {"*a*b*", "xaxxbx", 1},   {"readme.*", "readme", 1},
        {"readme.*", "README.md", 1}, {"*.", "makefile", 1}, {"*.", "make.file", 0},
        {"", "a", 0},             {"abc", "abcd", 0},       {"**", "", 1},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(c.expected, MatchWildcard(c.pattern, c.name)) << c.pattern << " vs " << c.name;
    }
}

// CompareNoCase folds case and keeps a shorter prefix first. CompareListingOrder does not treat
// "A" and "a" as equal; it puts the upper-case one first.
TEST(FileHelpers, CompareNoCaseAndListingOrder) {
    EXPECT_EQ(0, CompareNoCase("Data\\A.TXT", "data\\a.txt"));
    EXPECT_LT(CompareNoCase("a", "B"), 0);
    EXPECT_GT(CompareNoCase("b", "A"), 0);
    EXPECT_LT(CompareNoCase("a", "ab"), 0);
    EXPECT_NE(0, CompareListingOrder("A", "a"));
    EXPECT_LT(CompareListingOrder("A", "a"), 0);
}

TEST(FileHelpers, CreateDirectoryPathMakesEveryLevel) {
    ScratchFolder scratch;
    std::string deep = scratch / "one/two/three";
    char path[kPathRoom];
    snprintf(path, sizeof path, "%s%c", deep.c_str(), kPathSeparator);
    // The helper takes a writable buffer. Returning 1 covers both a made path and one that already
    // exists.
    EXPECT_EQ(1, CreateDirectoryPath(path));
    EXPECT_EQ(deep, path);  // the trailing separator is removed from the caller's text
    EXPECT_NE(0u, IsDirectoryAttributes(AttributesOf(deep)));
    EXPECT_EQ(1, CreateDirectoryPath(path));  // existing folders are fine

    // Folders removed behind the helpers' back are made again.
    // (The C library removes folders on POSIX only; elsewhere the helper
    // does, which has the same effect there.)
    for (const std::string& gone : {deep, scratch / "one/two"}) {
        // The deepest folder goes first, because a folder must be empty before it can be removed;
        // this leaves only "one" in place for the next step.
        if (remove(gone.c_str()) != 0) {
            ASSERT_EQ(1, DeletePath(gone.c_str()));
        }
    }
    // Here "one" exists but "two" and "three" are gone, so three levels must be made again on the
    // way to "four".
    std::string deeper = scratch / "one/two/three/four";
    snprintf(path, sizeof path, "%s", deeper.c_str());
    EXPECT_EQ(1, CreateDirectoryPath(path));
    EXPECT_NE(0u, IsDirectoryAttributes(AttributesOf(deeper)));

    // A file in the way: the level below it cannot be made.
    scratch.Write("blocker", "x");
    snprintf(path, sizeof path, "%s", (scratch / "blocker/sub").c_str());
    // "blocker" is a file, so "sub" has no folder to go in and the call returns 0.
    EXPECT_EQ(0, CreateDirectoryPath(path));

    // No separator at all: nothing to create.
    snprintf(path, sizeof path, "justaname");
    EXPECT_EQ(0, CreateDirectoryPath(path));
}

// Roots: a bare drive or "/" counts as success. The trailing separator is cut from the caller's
// buffer even here, leaving "c:" or an empty string.
TEST(FileHelpers, CreateDirectoryPathRoots) {
    char path[kPathRoom];
    if (OnWindows()) {
        snprintf(path, sizeof path, "C:");
        EXPECT_EQ(1, CreateDirectoryPath(path));
        snprintf(path, sizeof path, "c:\\");
        EXPECT_EQ(1, CreateDirectoryPath(path));
        EXPECT_STREQ("c:", path);
    } else {
        snprintf(path, sizeof path, "/");
        EXPECT_EQ(1, CreateDirectoryPath(path));
        EXPECT_STREQ("", path);
    }
}

// Windows makes existing folders plain folders again; on POSIX a folder's
// permissions are its owner's, and a read-only one stays read-only.
TEST(FileHelpers, CreateDirectoryPathAndExistingFolders) {
    ScratchFolder scratch;
    std::string parent = scratch / "locked";
    char path[kPathRoom];
    snprintf(path, sizeof path, "%s", (scratch / "locked/inner").c_str());
    ASSERT_EQ(1, CreateDirectoryPath(path));
    ASSERT_EQ(1, SetAttributes(parent.c_str(), kAttrDirectory | kAttrReadOnly | kAttrHidden));
    uint32_t before = AttributesOf(parent);
    snprintf(path, sizeof path, "%s", (scratch / "locked/inner/new").c_str());
    EXPECT_EQ(1, CreateDirectoryPath(path));
    EXPECT_EQ(OnWindows() ? (uint32_t)kAttrDirectory : before, AttributesOf(parent));
    EXPECT_NE(0u, IsDirectoryAttributes(AttributesOf(path)));
    SetAttributes(parent.c_str(), kAttrDirectory);
}

// PathExists accepts a wildcard in the last part. "help/z*" finds "Zentpak.gid" on both platforms,
// because the match ignores case. An exact name is case-sensitive off Windows, and "?.txt" fails
// because "readme" is longer than one character.
TEST(FileHelpers, PathExistsWithAndWithoutWildcards) {
    ScratchFolder scratch;
    scratch.Write("help/Zentpak.gid", "x");
    scratch.Write("help/readme.txt", "x");
    const struct {
        const char* name;
        int expected;
    } cases[] = {
        {"help", 1},        {"help/readme.txt", 1}, {"help/README.TXT", OnWindows() ? 1 : 0},
        {"help/*.gid", 1},  {"help/*.hlp", 0},      {"help/z*", 1},
        {"help/?.txt", 0},  {"missing", 0},         {"missing/*.*", 0},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(c.expected, PathExists((scratch / c.name).c_str())) << c.name;
    }
}

// The listing is in case-folded order (A.txt, a2, b.txt, …) and includes the "Sub" folder. "*.txt"
// keeps "c.TXT" but drops "c.txt.bak" and "notes.txtx", as in the wildcard cases above.
TEST(FileHelpers, FindFilesOrderAndPatterns) {
    ScratchFolder scratch;
    for (const char* name : {"b.txt", "A.txt", "c.TXT", "a2", "notes.txtx", "c.txt.bak"}) {
        scratch.Write(std::string("d/") + name, "data");
    }
    char sub[kPathRoom];
    snprintf(sub, sizeof sub, "%s", (scratch / "d/Sub").c_str());
    CreateDirectoryPath(sub);
    std::string folder = scratch / "d";

    const struct {
        const char* pattern;
        std::vector<std::string> names;
    } cases[] = {
        {"*.*", {"A.txt", "a2", "b.txt", "c.TXT", "c.txt.bak", "notes.txtx", "Sub"}},
        {"*", {"A.txt", "a2", "b.txt", "c.TXT", "c.txt.bak", "notes.txtx", "Sub"}},
        {"*.txt", {"A.txt", "b.txt", "c.TXT"}},
        {"?.TXT", {"A.txt", "b.txt", "c.TXT"}},
        {"a*", {"A.txt", "a2"}},
        {"*.none", {}},
    };
    for (const auto& c : cases) EXPECT_EQ(c.names, Find(folder, c.pattern)) << c.pattern;

    // Stopping early counts the item that stopped it.
    int stops = FindFiles(folder.c_str(), "*.*", [](void*, const FoundFile*) { return 1; }, nullptr);
    // FindFiles returns how many items it delivered, so a callback that stops at once gives 1. A
    // folder that does not exist gives -1.
    EXPECT_EQ(1, stops);
    EXPECT_EQ(-1, FindFiles((scratch / "missing").c_str(), "*.*", CollectName, nullptr));
}

TEST(FileHelpers, FindFilesReportsAttributesSizesAndTimes) {
    ScratchFolder scratch;
    std::string file = scratch.Write("d/five.bin", "12345");
    char sub[kPathRoom];
    snprintf(sub, sizeof sub, "%s", (scratch / "d/sub").c_str());
    CreateDirectoryPath(sub);
    const uint64_t when = 131000000000000000ULL;  // a whole second, 2016
    ASSERT_EQ(1, SetWriteTime(file.c_str(), when));
    ASSERT_EQ(1, SetAttributes(file.c_str(), kAttrArchive | kAttrReadOnly));

    std::vector<FoundFile> items;
    FindFiles((scratch / "d").c_str(), "*.*",
              [](void* context, const FoundFile* item) {
                  ((std::vector<FoundFile>*)context)->push_back(*item);
                  return 0;
              },
              &items);
    // Only the file and the folder are reported, so "." and ".." never reach the callback.
    ASSERT_EQ(2u, items.size());
    EXPECT_STREQ("five.bin", items[0].name);
    EXPECT_EQ(5u, items[0].size);
    // The write time comes back exactly as it was set. Size and attributes come back as set too,
    // and the name carries no folder part.
    EXPECT_EQ(when, items[0].time);
    EXPECT_EQ((uint32_t)(kAttrArchive | kAttrReadOnly), items[0].attributes);
    EXPECT_STREQ("sub", items[1].name);
    EXPECT_NE(0u, IsDirectoryAttributes(items[1].attributes));

    FoundFile info;
    ASSERT_EQ(1, GetFileInfo(file.c_str(), &info));
    EXPECT_STREQ("five.bin", info.name);
    EXPECT_EQ(when, info.time);
    ASSERT_EQ(1, SetAttributes(file.c_str(), kAttrArchive));
    EXPECT_EQ((uint32_t)kAttrArchive, AttributesOf(file));
    // GetFileInfo returns 0 for a missing path.
    EXPECT_EQ(0, GetFileInfo((scratch / "nothing").c_str(), &info));
}

TEST(FileHelpers, CreateNewFileNeverOpensAnExistingFile) {
    ScratchFolder scratch;
    std::string path = scratch / "new.tmp";
    // CreateNewFile fails on a name that already exists and leaves that file's contents alone.
    FILE* file = CreateNewFile(path.c_str());
    ASSERT_NE(nullptr, file);
    fputs("first", file);
    fclose(file);
    EXPECT_EQ(nullptr, CreateNewFile(path.c_str()));
    EXPECT_EQ("first", ScratchFolder::Read(path));
}

TEST(FileHelpers, ReplaceFileAtomicallyAndDelete) {
    ScratchFolder scratch;
    std::string source = scratch.Write("a.~!~", "new");
    std::string target = scratch.Write("a.qsp", "old");
    int files = 0, folders = 0, filesAfter = 0, foldersAfter = 0;
    GetFlushCounts(&files, &folders);
    // Each replace adds exactly one file flush and one folder flush to the counters.
    EXPECT_EQ(1, ReplaceFileAtomically(source.c_str(), target.c_str()));
    // The new file reaches the disk before it takes the old one's place,
    // then the folder that holds the new name.
    GetFlushCounts(&filesAfter, &foldersAfter);
    EXPECT_EQ(files + 1, filesAfter);
    EXPECT_EQ(folders + 1, foldersAfter);
    EXPECT_EQ("new", ScratchFolder::Read(target));
    EXPECT_EQ(0, PathExists(source.c_str()));
    // The source is gone now, so a second replace fails and the target keeps the contents it has.
    EXPECT_EQ(0, ReplaceFileAtomically(source.c_str(), target.c_str()));
    EXPECT_EQ("new", ScratchFolder::Read(target));

    // A read-only file is replaced too; the new file is not read-only.
    source = scratch.Write("b.~!~", "newer");
    ASSERT_EQ(1, SetAttributes(target.c_str(), kAttrArchive | kAttrReadOnly));
    // A read-only target does not stop the replace.
    EXPECT_EQ(1, ReplaceFileFlushed(source.c_str(), target.c_str()));
    EXPECT_EQ("newer", ScratchFolder::Read(target));
    EXPECT_EQ(1, FlushFolder(scratch.path().c_str()));
    SetAttributes(target.c_str(), kAttrArchive);
    EXPECT_EQ(1, DeletePath(target.c_str()));
    EXPECT_EQ(0, DeletePath(target.c_str()));
}

TEST(FileHelpers, MoveToNewNameNeverReplaces) {
    ScratchFolder scratch;
    std::string source = scratch.Write("w.tmp", "new");
    std::string target = scratch.Write("t.txt", "old");
    int files = 0, folders = 0, filesAfter = 0, foldersAfter = 0;
    GetFlushCounts(&files, &folders);
    // An existing target makes MoveToNewName return 0, and both files stay as they were.
    EXPECT_EQ(0, MoveToNewName(source.c_str(), target.c_str()));
    EXPECT_EQ("old", ScratchFolder::Read(target));
    EXPECT_EQ("new", ScratchFolder::Read(source));
    std::string fresh = scratch / "fresh.txt";
    EXPECT_EQ(1, MoveToNewName(source.c_str(), fresh.c_str()));
    EXPECT_EQ("new", ScratchFolder::Read(fresh));
    EXPECT_EQ(0, PathExists(source.c_str()));
    // Nothing was there to lose: nothing is flushed.
    GetFlushCounts(&filesAfter, &foldersAfter);
    EXPECT_EQ(files, filesAfter);
    EXPECT_EQ(folders, foldersAfter);
}

// The expand's last step for a new file: on Windows a movable file is
// renamed through its still-open handle, any other after it is closed.
TEST(FileHelpers, CloseIntoNewNameMovesAWholeFileButNeverReplaces) {
    // Both creators must behave the same through CloseIntoNewName.
    for (auto create : {CreateNewMovableFile, CreateNewFile}) {
        ScratchFolder scratch;
        std::string target = scratch.Write("t.txt", "old");
        std::string work = scratch / "w.tmp";
        FILE* file = create(work.c_str());
        ASSERT_NE(nullptr, file);
        fputs("new", file);  // still buffered: the close writes it out
        // The file is closed even when the move is refused. The work file holds the flushed "new",
        // and it can be deleted right after.
        EXPECT_EQ(0, CloseIntoNewName(file, work.c_str(), target.c_str()));
        EXPECT_EQ("old", ScratchFolder::Read(target));
        EXPECT_EQ("new", ScratchFolder::Read(work));
        EXPECT_EQ(1, DeletePath(work.c_str()));  // closed: nothing holds it

        int files = 0, folders = 0, filesAfter = 0, foldersAfter = 0;
        GetFlushCounts(&files, &folders);
        file = create(work.c_str());
        ASSERT_NE(nullptr, file);
        fputs("newer", file);
        std::string fresh = scratch / "fresh.txt";
        EXPECT_EQ(1, CloseIntoNewName(file, work.c_str(), fresh.c_str()));
        EXPECT_EQ("newer", ScratchFolder::Read(fresh));
        EXPECT_EQ(0, PathExists(work.c_str()));
        EXPECT_EQ(1, DeletePath(fresh.c_str()));
        GetFlushCounts(&filesAfter, &foldersAfter);
        // Moving to a fresh name adds nothing to either flush counter.
        EXPECT_EQ(files, filesAfter);
        EXPECT_EQ(folders, foldersAfter);
    }
}

// OpenShared returns null for folders, missing paths and the null device, in both read and update
// modes.
TEST(FileHelpers, OpenSharedOpensFilesOnly) {
    ScratchFolder scratch;
    std::string file = scratch.Write("f.bin", "data");
    std::string folder = scratch / "sub";
    scratch.Write("sub/inside.txt", "x");
    FILE* opened = OpenShared(file.c_str(), "rb");
    ASSERT_NE(nullptr, opened);
    fclose(opened);
    opened = OpenShared(file.c_str(), "r+b");
    ASSERT_NE(nullptr, opened);
    fclose(opened);
    EXPECT_EQ(nullptr, OpenShared(folder.c_str(), "rb"));
    EXPECT_EQ(nullptr, OpenShared(folder.c_str(), "r+b"));
    EXPECT_EQ(nullptr, OpenShared((scratch / "missing").c_str(), "rb"));
    EXPECT_EQ(nullptr, OpenShared(OnWindows() ? "NUL" : "/dev/null", "rb"));
}

TEST(FileHelpers, TempFolderAndLengths) {
    char temp[kPathRoom];
    ASSERT_EQ(1, GetTempFolder(temp));
    size_t n = strlen(temp);
    ASSERT_GT(n, 0u);
    // The temp folder text always ends in the separator.
    EXPECT_EQ(kPathSeparator, temp[n - 1]);

    ScratchFolder scratch;
    std::string path = scratch.Write("len", std::string(70000, 'x'));
    FILE* file = fopen(path.c_str(), "rb");
    ASSERT_NE(nullptr, file);
    ASSERT_EQ(1, SeekFile(file, 65536));
    // FileLength reports the whole size and leaves the position where SeekFile put it.
    EXPECT_EQ(70000, FileLength(file));
    EXPECT_EQ(65536, ftell(file));
    fclose(file);
}

}  // namespace

namespace {

// The dot parts are resolved as text, so "new" need not exist. A relative name becomes absolute:
// it starts with "/" or carries a drive colon.
TEST(FileHelpers, FullPathResolvesDotsByText) {
    char full[kPathRoom];
    ScratchFolder scratch;
    std::string base = scratch.path();
    const struct {
        std::string input;
        std::string expected;
    } cases[] = {
        {base + kPathSeparator + "a" + kPathSeparator + "." + kPathSeparator + "b", scratch / "a/b"},
        {base + kPathSeparator + "a" + kPathSeparator + ".." + kPathSeparator + "c", scratch / "c"},
        {base + kPathSeparator + "new" + kPathSeparator, scratch / "new" + kPathSeparator},
    };
    for (const auto& c : cases) {
        ASSERT_EQ(1, GetFullPath(c.input.c_str(), full)) << c.input;
        std::string got = full;
        // A trailing separator may or may not be kept; compare without it.
        std::string want = c.expected;
        if (got.back() == kPathSeparator) got.pop_back();
        if (want.back() == kPathSeparator) want.pop_back();
        EXPECT_EQ(want, got) << c.input;
    }
    ASSERT_EQ(1, GetFullPath("relative", full));
    EXPECT_TRUE(full[0] == '/' || full[1] == ':') << full;
    // A name too long to resolve returns 0 and leaves an empty buffer.
    EXPECT_EQ(0, GetFullPath(std::string(400, 'x').c_str(), full));
    EXPECT_STREQ("", full);

    FILE* null = OpenNullDevice();
    ASSERT_NE(nullptr, null);
    // Writes to the null device succeed in full.
    EXPECT_EQ(5u, fwrite("hello", 1, 5, null));
    fclose(null);
}

}  // namespace

#if !defined(_WIN32)
#include <sys/stat.h>

namespace {

// lstat does not follow a link, so this is the link's own mode. The result holds permission and
// special bits, or 0 when the path is missing.
unsigned ModeOf(const std::string& path) {
    struct stat st;
    return lstat(path.c_str(), &st) == 0 ? (unsigned)(st.st_mode & 07777) : 0u;
}

// Replacing swaps a name: the file it named keeps its other names, its data
// and its mode; a link as target stays a link, and the file it names is
// replaced (ReplaceFileFlushed replaces the link itself).
TEST(FileHelpers, ReplaceLeavesTheOldFileAndFollowsLinks) {
    ScratchFolder scratch;
    std::string target = scratch.Write("t.bin", "old");
    std::string other = scratch / "other.bin";
    // "other" is a second hard link to the same file. After the replace it must still hold the old
    // data and mode, which shows the name was swapped rather than the file rewritten.
    ASSERT_EQ(0, link(target.c_str(), other.c_str()));
    ASSERT_EQ(0, chmod(target.c_str(), 0444));
    std::string source = scratch.Write("w.tmp", "new");
    EXPECT_EQ(1, ReplaceFileAtomically(source.c_str(), target.c_str()));
    EXPECT_EQ("new", ScratchFolder::Read(target));
    EXPECT_EQ("old", ScratchFolder::Read(other));
    EXPECT_EQ(0444u, ModeOf(other));
    EXPECT_EQ(0444u, ModeOf(target));  // the new file takes the old one's mode

    std::string real = scratch.Write("real/a.qsp", "archive");
    std::string alias = scratch / "alias.qsp";
    ASSERT_EQ(0, symlink("real/a.qsp", alias.c_str()));
    char resolved[kPathRoom];
    // ResolveLink gives the file a link names, relative targets included. A path that is not a
    // link resolves to itself, and a dangling link returns 0.
    ASSERT_EQ(1, ResolveLink(alias.c_str(), resolved));
    EXPECT_EQ(real, resolved);
    ASSERT_EQ(1, ResolveLink(real.c_str(), resolved));
    EXPECT_EQ(real, resolved);
    source = scratch.Write("real/w.tmp", "rewritten");
    // Replacing through "alias" leaves it a link and rewrites the file it points to.
    EXPECT_EQ(1, ReplaceFileAtomically(source.c_str(), alias.c_str()));
    EXPECT_NE(0u, IsLinkOrReparsePoint(alias.c_str()));
    EXPECT_EQ("rewritten", ScratchFolder::Read(real));
    // Without following: the link itself is what is replaced.
    std::string victim = scratch.Write("victim.txt", "precious");
    std::string named = scratch / "named.txt";
    ASSERT_EQ(0, symlink("victim.txt", named.c_str()));
    source = scratch.Write("w2.tmp", "plain");
    // ReplaceFileFlushed does not follow the link: "named" becomes a plain file, and "victim"
    // keeps its contents.
    EXPECT_EQ(1, ReplaceFileFlushed(source.c_str(), named.c_str()));
    EXPECT_EQ(0u, IsLinkOrReparsePoint(named.c_str()));
    EXPECT_EQ("plain", ScratchFolder::Read(named));
    EXPECT_EQ("precious", ScratchFolder::Read(victim));
    std::string dangling = scratch / "dangling.qsp";
    ASSERT_EQ(0, symlink("nowhere.qsp", dangling.c_str()));
    EXPECT_EQ(0, ResolveLink(dangling.c_str(), resolved));
    // Write permission comes back so the scratch folder can be cleaned up.
    chmod(target.c_str(), 0644);
}

}  // namespace
#endif
