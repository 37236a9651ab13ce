// Expanding: targets with and without stored paths, choosing entries, the
// overwrite question, temporary names, restored times and attributes, and
// hostile archives that must not write outside the destination.
#include <gtest/gtest.h>

#if defined(_WIN32)
#include <windows.h>
#else
#include <signal.h>
#include <sys/resource.h>
#include <sys/stat.h>
#endif

#include "archive/format/SafeName.h"
#include "archive_ops_support.h"

using namespace ops_test;

namespace {

const uint64_t kTime1 = 0x01D0123456789AB0ull;
const uint64_t kTime2 = 0x01C9876543210FE0ull;

ExpandOptions Options(int keepPaths) {
    ExpandOptions options;
    memset(&options, 0, sizeof options);
    options.keepPaths = keepPaths;
    return options;
}

int Expand(const std::string& archive, const std::string& dest, ExpandOptions* options,
           Recorder* ui) {
    return ExpandArchive(archive.c_str(), dest.c_str(), options, 9, &ui->ui);
}

std::vector<std::string> Tree(const std::string& folder) {
    std::vector<std::string> files;
    ListTree(folder, "", &files);
    return files;
}

}  // namespace

// Entries are decoded on worker threads; the files, the reports and their
// order are the same for every thread count, damaged entries included.
TEST(ArchiveExpand, EveryThreadCountWritesTheSameFiles) {
    Scratch s;
    std::string text;
    for (int i = 0; text.size() < 300000; ++i) text += std::to_string(i * 7919) + " words\n";
    std::string archive = s / "a.qsp";
    // Coded streams of 1 MB and more are decoded on worker threads.
    std::string noise(16384 * 70 + 9, 0);
    uint32_t seed = 5;
    for (char& c : noise) c = (char)((seed = seed * 1103515245u + 12345u) >> 24);
    std::string cut = Compress(s, noise);
    cut.resize(cut.size() / 2);
    MakeArchive(s, archive,
                {{"a\\text.txt", text},
                 {"a\\noise.bin", noise},
                 {"a\\runs.bin", std::string(16384 * 5 + 1, 'r')},
                 {"b\\cut.txt", "", kAttrArchive, kTime1, cut},
                 {"b\\small.txt", "small"}},
                0);
    std::vector<std::string> firstStatuses;
    std::vector<std::string> firstSkipped;
    for (int threads : {1, 2, 7, 0}) {
        SCOPED_TRACE(threads);
        std::string dest = s / ("out" + std::to_string(threads));
        ExpandOptions options = Options(1);
        options.threads = threads;
        Recorder ui;
        EXPECT_EQ(4, Expand(archive, dest, &options, &ui));
        EXPECT_EQ(noise, ReadAll(dest + Native("/a/noise.bin")));
        EXPECT_EQ(text, ReadAll(dest + Native("/a/text.txt")));
        EXPECT_EQ(std::string(16384 * 5 + 1, 'r'), ReadAll(dest + Native("/a/runs.bin")));
        EXPECT_EQ("small", ReadAll(dest + Native("/b/small.txt")));
        EXPECT_EQ(std::vector<std::string>{"small.txt"}, List(dest + Native("/b")));
        if (threads == 1) {
            firstStatuses = ui.statuses;
            firstSkipped = ui.skippedReasons;
            EXPECT_EQ(std::vector<std::string>{"data damaged or cut short"}, firstSkipped);
        }
        EXPECT_EQ(firstStatuses, ui.statuses);
        EXPECT_EQ(firstSkipped, ui.skippedReasons);
    }
}

TEST(ArchiveExpand, TargetsTimesAndAttributes) {
    Scratch s;
    std::string archive = s / "a.qsp";
    Entry readOnly{"data\\ro.txt", "read only", kAttrArchive | kAttrReadOnly, kTime2};
    MakeArchive(s, archive,
                {{"data\\a\\x.txt", "first x", kAttrArchive, kTime1},
                 readOnly,
                 {"data\\empty.txt", "", kAttrArchive, kTime1},  // data length 0
                 {"top.txt", std::string(70000, 't'), kAttrArchive, kTime1}},
                123);
    for (int keepPaths = 0; keepPaths < 2; ++keepPaths) {
        SCOPED_TRACE(keepPaths);
        std::string dest = s / (keepPaths ? "kept" : "flat");
        ExpandOptions options = Options(keepPaths);
        Recorder ui;
        // A trailing separator on the destination is taken off.
        EXPECT_EQ(3, Expand(archive, dest + kPathSeparator, &options, &ui));
        std::vector<std::string> expected =
            keepPaths ? std::vector<std::string>{"data/a/x.txt", "data/ro.txt", "top.txt"}
                      : std::vector<std::string>{"ro.txt", "top.txt", "x.txt"};
        EXPECT_EQ(expected, Tree(dest));
        std::string x = dest + Sep() + (keepPaths ? Native("data/a/x.txt") : "x.txt");
        std::string ro = dest + Sep() + (keepPaths ? Native("data/ro.txt") : "ro.txt");
        EXPECT_EQ("first x", ReadAll(x));
        EXPECT_EQ(std::string(70000, 't'), ReadAll(dest + Sep() + "top.txt"));
        FoundFile info;
        ASSERT_TRUE(GetFileInfo(x.c_str(), &info));
        EXPECT_EQ(kTime1, info.time);
        EXPECT_EQ(0u, info.attributes & kAttrReadOnly);
        ASSERT_TRUE(GetFileInfo(ro.c_str(), &info));
        EXPECT_EQ(kTime2, info.time);
        EXPECT_EQ((uint32_t)kAttrReadOnly, info.attributes & kAttrReadOnly);
        EXPECT_EQ(9, ui.range);
        EXPECT_EQ(4, ui.steps);  // the empty entry too
        EXPECT_EQ((std::vector<std::string>{"Expanded: x.txt", "Expanded: ro.txt",
                                            "Expanded: top.txt", "Quasp"}),
                  ui.statuses);
        EXPECT_EQ(kPromptNone, ui.ui.promptState);
        EXPECT_TRUE(ui.asked.empty());
        EXPECT_TRUE(List(s.temp()).empty());
        SetAttributes(ro.c_str(), kAttrArchive);
    }
}

TEST(ArchiveExpand, ChoosingEntries) {
    struct Case {
        const char* label;
        const char* pattern;
        const char* single;
        std::vector<std::string> files;
        int count;
    };
    const Case cases[] = {
        {"pattern", "*.txt", "", {"a.txt", "sub/a.txt", "sub/b.TXT"}, 3},
        {"pattern ?", "?.txt", "", {"a.txt", "sub/a.txt", "sub/b.TXT"}, 3},
        {"single entry, any case", "", "SUB\\A.TXT", {"sub/a.txt"}, 1},
        // Only the first of two entries of the name, then the run ends.
        {"single duplicate", "", "c.txt.bak", {"c.txt.bak"}, 1},
        {"single missing", "", "nope.txt", {}, 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.label);
        Scratch s;
        std::string archive = s / "a.qsp";
        MakeArchive(s, archive,
                    {{"a.txt", "a"}, {"sub\\b.TXT", "b"}, {"c.txt.bak", "c1"},
                     {"sub\\a.txt", "sa"}, {"c.txt.bak", "c2"}},
                    0);
        ExpandOptions options = Options(1);
        options.usePattern = 1;
        snprintf(options.pattern, sizeof options.pattern, "%s", c.pattern);
        snprintf(options.singleEntry, sizeof options.singleEntry, "%s", c.single);
        Recorder ui;
        EXPECT_EQ(c.count, Expand(archive, s / "out", &options, &ui));
        EXPECT_EQ(c.files, Tree(s / "out"));
        if (std::string(c.label) == "single duplicate") {
            EXPECT_EQ("c1", ReadAll(s / "out/c.txt.bak"));
        }
    }
}

TEST(ArchiveExpand, OverwriteAnswers) {
    struct Case {
        const char* label;
        std::vector<int> answers;
        int presetAll;
        int count;
        size_t questions;
        const char* one;
        const char* two;
        int allAfter;
        bool noQuestion = false;  // the ui has no askOverwrite
    };
    // Entries one.txt and two.txt meet existing files; three.txt does not.
    const Case cases[] = {
        {"yes, yes", {kAnswerYes, kAnswerYes}, 0, 3, 2, "new1", "new2", 0},
        {"no, then a new file", {kAnswerNo, kAnswerNo}, 0, 1, 2, "old1", "old2", 0},
        {"no, yes", {kAnswerNo, kAnswerYes}, 0, 2, 2, "old1", "new2", 0},
        // The third button (also Escape and the close box) answers for all.
        {"yes to all", {kAnswerYesToAll}, 0, 3, 1, "new1", "new2", 1},
        {"already all", {}, 1, 3, 0, "new1", "new2", 1},
        {"no question callback: No", {}, 0, 1, 0, "old1", "old2", 0, true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.label);
        Scratch s;
        std::string archive = s / "a.qsp";
        MakeArchive(s, archive, {{"one.txt", "new1"}, {"three.txt", "new3"}, {"two.txt", "new2"}},
                    0);
        s.Write("out/one.txt", "old1");
        s.Write("out/two.txt", "old2");
        ExpandOptions options = Options(0);
        options.overwriteAll = c.presetAll;
        Recorder ui;
        ui.answers.assign(c.answers.begin(), c.answers.end());
        if (c.noQuestion) ui.ui.askOverwrite = nullptr;
        EXPECT_EQ(c.count, Expand(archive, s / "out", &options, &ui));
        EXPECT_EQ(c.questions, ui.asked.size());
        if (!ui.asked.empty()) {
            EXPECT_EQ(s / "out/one.txt", ui.asked[0]);
        }
        for (int state : ui.promptStateWhileAsked) EXPECT_EQ(0, state);
        EXPECT_EQ(kPromptNone, ui.ui.promptState);
        EXPECT_EQ(c.one, ReadAll(s / "out/one.txt"));
        EXPECT_EQ(c.two, ReadAll(s / "out/two.txt"));
        EXPECT_EQ("new3", ReadAll(s / "out/three.txt"));
        EXPECT_EQ(c.allAfter, options.overwriteAll);
        EXPECT_EQ(3, ui.entriesDone);
    }
}

TEST(ArchiveExpand, SameTargetTwiceAsksAndPromptStateIsVisible) {
    Scratch s;
    std::string archive = s / "a.qsp";
    MakeArchive(s, archive, {{"a\\x.txt", "from a"}, {"b\\x.txt", "from b"}}, 0);
    ExpandOptions options = Options(0);
    Recorder ui;
    ui.answers = {kAnswerNo};
    EXPECT_EQ(1, Expand(archive, s / "out", &options, &ui));
    EXPECT_EQ(std::vector<std::string>{s / "out/x.txt"}, ui.asked);
    EXPECT_EQ("from a", ReadAll(s / "out/x.txt"));
}

TEST(ArchiveExpand, SingleEntryStopsEvenAfterNo) {
    Scratch s;
    std::string archive = s / "a.qsp";
    MakeArchive(s, archive, {{"d\\x.txt", "one"}, {"D\\X.TXT", "two"}}, 0);
    s.Write("out/x.txt", "old");
    ExpandOptions options = Options(0);
    options.usePattern = 1;
    snprintf(options.singleEntry, sizeof options.singleEntry, "d\\x.txt");
    Recorder ui;
    ui.answers = {kAnswerNo, kAnswerYes};
    EXPECT_EQ(0, Expand(archive, s / "out", &options, &ui));
    EXPECT_EQ(1u, ui.asked.size());
    EXPECT_EQ("old", ReadAll(s / "out/x.txt"));
}

TEST(ArchiveExpand, ReadOnlyFileInTheWayIsReplaced) {
    for (uint32_t stored : {(uint32_t)kAttrArchive, (uint32_t)(kAttrArchive | kAttrReadOnly)}) {
        Scratch s;
        std::string archive = s / "a.qsp";
        MakeArchive(s, archive, {{"r.txt", "new", stored, kTime1}}, 0);
        std::string target = s.Write("out/r.txt", "old");
        SetAttributes(target.c_str(), kAttrReadOnly);
        ExpandOptions options = Options(0);
        Recorder ui;
        ui.answers = {kAnswerYes};
        EXPECT_EQ(1, Expand(archive, s / "out", &options, &ui));
        EXPECT_EQ("new", ReadAll(target));
        FoundFile info;
        ASSERT_TRUE(GetFileInfo(target.c_str(), &info));
        EXPECT_EQ(stored & kAttrReadOnly, info.attributes & kAttrReadOnly);
        EXPECT_EQ(kTime1, info.time);
        SetAttributes(target.c_str(), kAttrArchive);
    }
}

// The time goes to the working file through its open handle and the
// attributes are left alone when the new file has them already: whatever
// was stored, a new file and a replaced one end up with exactly the time and
// attributes that the path helpers give a file (only the read-only bit has a
// meaning off Windows).
TEST(ArchiveExpand, StoredTimesAndAttributesExactly) {
    const uint32_t attributeCases[] = {kAttrArchive, kAttrArchive | kAttrReadOnly,
                                       kAttrArchive | kAttrHidden, kAttrArchive | kAttrSystem,
                                       kAttrArchive | kAttrReadOnly | kAttrHidden | kAttrSystem,
                                       0, kAttrReadOnly, kAttrHidden};
    for (uint32_t stored : attributeCases) {
        for (int replaces = 0; replaces < 2; ++replaces) {
            SCOPED_TRACE(testing::Message() << "attributes " << stored << ", replaces " << replaces);
            Scratch s;
            std::string archive = s / "a.qsp";
            MakeArchive(s, archive, {{"f.txt", std::string(5000, 'f'), stored, kTime2}}, 0);
            std::string reference = s.Write("reference.txt", "r");
            ASSERT_EQ(1, SetWriteTime(reference.c_str(), kTime2));
            ASSERT_EQ(1, SetAttributes(reference.c_str(), stored));
            FoundFile expected;
            ASSERT_TRUE(GetFileInfo(reference.c_str(), &expected));
            if (replaces) s.Write("out/f.txt", "old");
            ExpandOptions options = Options(0);
            options.overwriteAll = 1;
            Recorder ui;
            EXPECT_EQ(1, Expand(archive, s / "out", &options, &ui));
            FoundFile info;
            ASSERT_TRUE(GetFileInfo((s / "out/f.txt").c_str(), &info));
            EXPECT_EQ(std::string(5000, 'f'), ReadAll(s / "out/f.txt"));
            EXPECT_EQ(expected.time, info.time);
            EXPECT_EQ(expected.attributes, info.attributes);
            SetAttributes(reference.c_str(), kAttrArchive);
            SetAttributes((s / "out/f.txt").c_str(), kAttrArchive);
        }
    }
}

// Each entry is decoded straight from the archive into a working file beside
// its target: nothing goes through the temporary folder, and a name already
// taken there (a stale file, a planted link) is passed over, never written.
TEST(ArchiveExpand, WorkingFilesBesideTheTargetSkipTakenNames) {
    Scratch s;
    std::string archive = s / "a.qsp";
    MakeArchive(s, archive, {{"skip.dat", "x"}, {"x.txt", "new"}}, 0);
    s.Write("out/x.txt", "old");
    std::vector<std::string> seen;
    Recorder ui;
    ui.onAsk = [&](const std::string&) { seen = List(s / "out", "xpnd*.tmp"); };
    std::string stale = s.Write("out/xpnd0001.tmp", "stale");
    ExpandOptions options = Options(0);
    ui.answers = {kAnswerYes};
    EXPECT_EQ(2, Expand(archive, s / "out", &options, &ui));
    EXPECT_EQ(std::vector<std::string>{"xpnd0001.tmp"}, seen);  // none of ours while asking
    EXPECT_EQ("stale", ReadAll(stale));
    EXPECT_EQ("new", ReadAll(s / "out/x.txt"));
    EXPECT_EQ((std::vector<std::string>{"skip.dat", "x.txt", "xpnd0001.tmp"}), List(s / "out"));
    EXPECT_TRUE(List(s.temp()).empty());
#if !defined(_WIN32)
    std::string victim = s / "victim.txt";
    ASSERT_EQ(0, symlink(victim.c_str(), (s / "out/xpnd0002.tmp").c_str()));
    ui.answers = {kAnswerYes, kAnswerYes};
    EXPECT_EQ(2, Expand(archive, s / "out", &options, &ui));
    EXPECT_FALSE(Exists(victim));
#endif
}

// A new file has nothing to lose and is not flushed; a replaced one is
// flushed before the swap, and each folder where that happened once.
TEST(ArchiveExpand, OnlyReplacedFilesAreFlushed) {
    Scratch s;
    std::string archive = s / "a.qsp";
    MakeArchive(s, archive,
                {{"a\\1.txt", "one"}, {"a\\2.txt", "two"}, {"b\\3.txt", "three"},
                 {"a\\4.txt", "four"}, {"5.txt", "five"}},
                0);
    ExpandOptions options = Options(1);
    options.overwriteAll = 1;
    for (int run = 0; run < 2; ++run) {
        SCOPED_TRACE(run);
        int files = 0, folders = 0, filesAfter = 0, foldersAfter = 0;
        GetFlushCounts(&files, &folders);
        Recorder ui;
        EXPECT_EQ(5, Expand(archive, s / "out", &options, &ui));
        GetFlushCounts(&filesAfter, &foldersAfter);
        EXPECT_EQ(run == 0 ? 0 : 5, filesAfter - files);
        EXPECT_EQ(run == 0 ? 0 : 3, foldersAfter - folders);  // out/a, out/b, out
        EXPECT_EQ("four", ReadAll(s / "out/a/4.txt"));
    }
}

// The walk stops where the archive is cut or damaged: what came before is
// expanded and kept, and the damage is reported, never taken for the end.
TEST(ArchiveExpand, DamageThatHidesEntriesIsReported) {
    struct Case {
        const char* label;
        size_t cutTail;        // bytes taken off the end
        bool longName;         // an entry with a name length of 300 in the middle
        int expanded;
        bool reported;
    };
    const Case cases[] = {
        {"sound", 0, false, 3, false},
        {"total missing", 4, false, 3, true},
        {"last entry cut", 6, false, 2, true},
        {"name length 300", 0, true, 1, true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.label);
        Scratch s;
        std::string archive = s / "a.qsp";
        std::string bytes = MakeArchive(s, archive, {{"a.txt", "first"}, {"b.txt", "second"},
                                                     {"c.txt", "third"}}, 16);
        std::vector<Listed> listed = ReadArchive(s, archive);
        if (c.longName) {
            std::string bad = BE32(kAttrArchive) + BE32(0) + BE32(0) + BE32(300) +
                              std::string(300, 'n') + BE32(0);
            bytes.insert(listed[1].entryOffset, bad);
        }
        bytes.resize(bytes.size() - c.cutTail);
        WriteAll(archive, bytes);
        ExpandOptions options = Options(0);
        Recorder ui;
        EXPECT_EQ(c.expanded, Expand(archive, s / "out", &options, &ui));
        EXPECT_EQ((size_t)c.expanded, List(s / "out").size());
        EXPECT_EQ(c.reported ? std::vector<std::string>{archive} : std::vector<std::string>{},
                  ui.failed);
        EXPECT_EQ(1, ui.ends);
    }
    // An empty file is an empty archive.
    Scratch s;
    std::string empty = s.Write("empty.qsp", "");
    ExpandOptions options = Options(0);
    Recorder ui;
    EXPECT_EQ(0, Expand(empty, s / "out", &options, &ui));
    EXPECT_TRUE(ui.failed.empty());
}

// Replacing swaps names only: the file that stood there, reached through
// another hard link, keeps its data and its attributes.
TEST(ArchiveExpand, ReplacingLeavesTheOldFileAlone) {
    Scratch s;
    std::string archive = s / "a.qsp";
    MakeArchive(s, archive, {{"t.txt", "new", kAttrArchive, kTime1}}, 0);
    std::string target = s.Write("out/t.txt", "old");
    std::string other = s / "other.txt";
#if defined(_WIN32)
    ASSERT_TRUE(CreateHardLinkA(other.c_str(), target.c_str(), nullptr));
    // Windows must clear read-only to replace a file; hidden it need not.
    ASSERT_EQ(1, SetAttributes(target.c_str(), kAttrArchive | kAttrHidden));
#else
    ASSERT_EQ(0, link(target.c_str(), other.c_str()));
    ASSERT_EQ(0, chmod(target.c_str(), 0444));
#endif
    FoundFile before;
    ASSERT_TRUE(GetFileInfo(other.c_str(), &before));
    ExpandOptions options = Options(0);
    Recorder ui;
    ui.answers = {kAnswerYes};
    EXPECT_EQ(1, Expand(archive, s / "out", &options, &ui));
    EXPECT_EQ("new", ReadAll(target));
    EXPECT_EQ("old", ReadAll(other));
    FoundFile after;
    ASSERT_TRUE(GetFileInfo(other.c_str(), &after));
    EXPECT_EQ(before.attributes, after.attributes);
#if !defined(_WIN32)
    struct stat st;
    ASSERT_EQ(0, stat(other.c_str(), &st));
    EXPECT_EQ(0444u, st.st_mode & 07777u);
#endif
    SetAttributes(other.c_str(), kAttrArchive);
}

TEST(ArchiveExpand, FolderInTheWayIsLeftAlone) {
    Scratch s;
    std::string archive = s / "a.qsp";
    MakeArchive(s, archive, {{"name", "file data"}, {"other.txt", "fine"}}, 0);
    s.Write("out/name/inside.txt", "kept");
    ExpandOptions options = Options(0);
    options.overwriteAll = 1;
    Recorder ui;
    EXPECT_EQ(1, Expand(archive, s / "out", &options, &ui));
    EXPECT_EQ((std::vector<std::string>{"name/inside.txt", "other.txt"}), Tree(s / "out"));
    EXPECT_EQ(std::vector<std::string>{"name"}, ui.skipped);
}

TEST(ArchiveExpand, CutShortDataLeavesNoFile) {
    Scratch s;
    std::string archive = s / "a.qsp";
    std::string whole = Compress(s, std::string(40000, 'z') + "tail of the file");
    Entry cut{"cut.txt", "", kAttrArchive, kTime1, whole.substr(0, whole.size() - 5)};
    Entry fresh = cut;
    fresh.name = "fresh.txt";
    MakeArchive(s, archive, {cut, fresh, {"ok.txt", "fine"}}, 0);
    s.Write("out/cut.txt", "old");
    ExpandOptions options = Options(0);
    Recorder ui;
    ui.answers = {kAnswerYes};
    EXPECT_EQ(1, Expand(archive, s / "out", &options, &ui));
    // The file that was to be replaced stays whole; no cut-short file and no
    // working file appear.
    EXPECT_EQ((std::vector<std::string>{"cut.txt", "ok.txt"}), Tree(s / "out"));
    EXPECT_EQ("old", ReadAll(s / "out/cut.txt"));
    EXPECT_EQ((std::vector<std::string>{"cut.txt", "fresh.txt"}), ui.skipped);
}

TEST(ArchiveExpand, MissingArchiveOrDestinationExpandsNothing) {
    Scratch s;
    ExpandOptions options = Options(1);
    Recorder ui;
    EXPECT_EQ(0, Expand(s / "none.qsp", s / "out", &options, &ui));
    EXPECT_FALSE(Exists(s / "out"));
    std::string archive = s / "a.qsp";
    MakeArchive(s, archive, {{"rootless.txt", "x"}}, 1);
    EXPECT_EQ(0, Expand(archive, "", &options, &ui));
    EXPECT_EQ(0, ui.begins);
}

TEST(ArchiveExpand, StoredNameCheck) {
    const char* unsafe[] = {
        "", "\\evil.txt", "/evil.txt", "..\\evil.txt", "../evil.txt", "a\\..\\..\\evil.txt",
        "a/../../evil.txt", "a\\..", ".", "a\\.\\b", "a/./b", "C:evil.txt", "C:\\evil.txt",
        "a:b", "a\\b:stream", "\\\\srv\\share\\evil.txt", "//srv/share/evil.txt",
        "\\\\?\\C:\\evil.txt", "\\\\.\\pipe\\x", "evil.txt.", "evil.txt ", "dir.\\x",
        "dir \\x", "...", "a\\\\b", "a//b", "a\\", "CON", "con.txt", "sub\\Nul.log", "AUX",
        "PRN.x.y", "COM1", "lpt9.txt", "NUL .txt", "conin$", "CONOUT$.txt", ("a\x01" "b"),
        "tab\there", "COM\xB9", "LPT\xB2.txt", "COM0", "lpt0.txt"};
    for (const char* name : unsafe) {
        EXPECT_FALSE(IsSafeStoredName(name)) << name;
        EXPECT_NE(nullptr, UnsafeNameReason(name)) << name;
    }
    const char* safe[] = {"a.txt", "a\\b\\c.txt", "a/b.txt", "..a", "a..b", ".hidden",
                          "a.b\\c", "CONSOLE.txt", "COM10", "LPT", "nul_x", "xCON",
                          "con-1.txt", "with space.txt", " lead", "\xE9t\xE9.txt"};
    for (const char* name : safe) EXPECT_TRUE(IsSafeStoredName(name)) << name;
    // The longest name the format holds is 259 bytes.
    EXPECT_TRUE(IsSafeStoredName(std::string(259, 'n').c_str()));
    EXPECT_FALSE(IsSafeStoredName(std::string(260, 'n').c_str()));
}

TEST(ArchiveExpand, HostileNamesNeverLeaveTheDestination) {
    const char* hostile[] = {
        "..\\..\\..\\evil1.txt", "../../../evil2.txt", "deep\\..\\..\\..\\..\\evil3.txt",
        "deep/../../../../evil4.txt", "\\evil5.txt", "/evil6.txt", "C:evil7.txt",
        "C:\\evil8.txt", "\\\\srv\\share\\evil9.txt", "\\\\?\\C:\\evil10.txt",
        "\\\\.\\evil11", "..", "evil12.txt.", "CON", "nul.txt", ("a\x02" "b"),
    };
    for (int keepPaths = 0; keepPaths < 2; ++keepPaths) {
        SCOPED_TRACE(keepPaths);
        Scratch s;
        std::string archive = s / "a.qsp";
        std::vector<Entry> entries;
        for (const char* name : hostile) entries.push_back({name, "evil"});
        entries.push_back({"good\\fine.txt", "fine"});
        MakeArchive(s, archive, entries, 0);
        ExpandOptions options = Options(keepPaths);
        options.overwriteAll = 1;
        Recorder ui;
        std::string dest = s / "x/y/dest";
        EXPECT_EQ(1, Expand(archive, dest, &options, &ui));
        std::vector<std::string> expectedSkipped(std::begin(hostile), std::end(hostile));
        EXPECT_EQ(expectedSkipped, ui.skipped);
        EXPECT_EQ(std::vector<std::string>{keepPaths ? "good/fine.txt" : "fine.txt"}, Tree(dest));
        std::vector<std::string> everything = Tree(s.root());
        EXPECT_EQ((std::vector<std::string>{"a.qsp", keepPaths ? "x/y/dest/good/fine.txt"
                                                               : "x/y/dest/fine.txt"}),
                  everything);
    }
}

TEST(ArchiveExpand, TargetsOfThePathLimitAreSkipped) {
    Scratch s;
    std::string dest = s / "out";
    // dest + separator + name: 259 characters fit, 260 do not.
    size_t room = 259 - dest.size() - 1;
    std::string fits(room, 'f');
    std::string tooLong(room + 1, 'g');
    std::string archive = s / "a.qsp";
    MakeArchive(s, archive, {{fits, "fits"}, {tooLong, "too long"}}, 0);
    ExpandOptions options = Options(1);
    Recorder ui;
    EXPECT_EQ(1, Expand(archive, dest, &options, &ui));
    EXPECT_EQ("fits", ReadAll(dest + Sep() + fits));
    EXPECT_EQ(std::vector<std::string>{tooLong}, ui.skipped);
}

#if !defined(_WIN32)
TEST(ArchiveExpand, ReplacedFileKeepsItsPermissions) {
    Scratch s;
    std::string archive = s / "a.qsp";
    MakeArchive(s, archive, {{"run.sh", "new script"}}, 0);
    std::string target = s.Write("out/run.sh", "old script");
    ASSERT_EQ(0, chmod(target.c_str(), 0750));
    ExpandOptions options = Options(0);
    options.overwriteAll = 1;
    Recorder ui;
    EXPECT_EQ(1, Expand(archive, s / "out", &options, &ui));
    EXPECT_EQ("new script", ReadAll(target));
    struct stat st;
    ASSERT_EQ(0, stat(target.c_str(), &st));
    EXPECT_EQ(0750u, st.st_mode & 07777u);
}

// Folders on the way keep their permissions: a read-only folder is not made
// writable (as root the file still lands in it; otherwise it is skipped).
TEST(ArchiveExpand, ReadOnlyFoldersOnThePathStayReadOnly) {
    Scratch s;
    std::string archive = s / "a.qsp";
    MakeArchive(s, archive, {{"ro\\a.txt", "a"}, {"ro\\sub\\b.txt", "b"}}, 0);
    std::string dest = s / "out";
    MakeFolder(dest + "/ro/sub");
    ASSERT_EQ(0, chmod((dest + "/ro/sub").c_str(), 0555));
    ASSERT_EQ(0, chmod((dest + "/ro").c_str(), 0555));
    ASSERT_EQ(0, chmod(dest.c_str(), 0555));
    ExpandOptions options = Options(1);
    Recorder ui;
    Expand(archive, dest, &options, &ui);
    for (const char* folder : {"", "/ro", "/ro/sub"}) {
        struct stat st;
        ASSERT_EQ(0, stat((dest + folder).c_str(), &st));
        EXPECT_EQ(0555u, st.st_mode & 07777u) << folder;
        chmod((dest + folder).c_str(), 0755);
    }
}

// A write that fails while an existing file is being replaced (here: a file
// size limit the working file runs into, in the middle of the entry's
// blocks) keeps that file whole and leaves no working file, on any number of
// threads.
TEST(ArchiveExpand, FailedWriteKeepsTheFileItWasToReplace) {
    for (int threads : {1, 2, 7}) {
        SCOPED_TRACE(threads);
        Scratch s;
        std::string archive = s / "a.qsp";
        // Noise, so that the coded entry is long enough for worker threads.
        std::string data(16384 * 70, 0);
        uint32_t seed = 9;
        for (char& c : data) c = (char)((seed = seed * 1103515245u + 12345u) >> 24);
        data += "end";
        MakeArchive(s, archive, {{"x.bin", data}}, 0);
        std::string target = s.Write("out/x.bin", "old");
        ExpandOptions options = Options(0);
        options.overwriteAll = 1;
        options.threads = threads;
        Recorder ui;
        struct rlimit before;
        ASSERT_EQ(0, getrlimit(RLIMIT_FSIZE, &before));
        struct rlimit limited = before;
        limited.rlim_cur = 20000;
        signal(SIGXFSZ, SIG_IGN);
        ASSERT_EQ(0, setrlimit(RLIMIT_FSIZE, &limited));
        int expanded = Expand(archive, s / "out", &options, &ui);
        setrlimit(RLIMIT_FSIZE, &before);
        EXPECT_EQ(0, expanded);
        EXPECT_EQ("old", ReadAll(target));
        EXPECT_EQ(std::vector<std::string>{"x.bin"}, List(s / "out"));
        EXPECT_EQ(std::vector<std::string>{"x.bin"}, ui.skipped);
        EXPECT_EQ(std::vector<std::string>{"cannot be written"}, ui.skippedReasons);
        EXPECT_EQ(1, Expand(archive, s / "out", &options, &ui));
        EXPECT_EQ(data, ReadAll(target));
    }
}

TEST(ArchiveExpand, LinksInTheTargetPathAreNotFollowed) {
    Scratch s;
    std::string outside = s / "outside";
    MakeFolder(outside);
    std::string victim = s.Write("victim.txt", "precious");
    std::string dest = s / "out";
    MakeFolder(dest);
    ASSERT_EQ(0, symlink(outside.c_str(), (dest + "/linked").c_str()));
    ASSERT_EQ(0, symlink(victim.c_str(), (dest + "/file.txt").c_str()));
    std::string archive = s / "a.qsp";
    MakeArchive(s, archive, {{"linked\\x.txt", "evil"}, {"linked\\new\\y.txt", "evil"},
                             {"file.txt", "evil"}, {"plain.txt", "fine"}},
                0);
    ExpandOptions options = Options(1);
    options.overwriteAll = 1;
    Recorder ui;
    // A linked folder on the way is refused; a link at the target itself is
    // replaced by the file, and what it named stays as it was.
    EXPECT_EQ(2, Expand(archive, dest, &options, &ui));
    EXPECT_TRUE(List(outside).empty());
    EXPECT_EQ("precious", ReadAll(victim));
    EXPECT_EQ(2u, ui.skipped.size());
    EXPECT_EQ("evil", ReadAll(dest + "/file.txt"));
    EXPECT_FALSE(IsLinkOrReparsePoint((dest + "/file.txt").c_str()));
    EXPECT_EQ("fine", ReadAll(dest + "/plain.txt"));
}
#endif
