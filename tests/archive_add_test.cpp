// Adding files: stored names, skip rules, order, appending, totals,
// temporary names, and an archive that survives a failed add unchanged.
#include <gtest/gtest.h>

#if !defined(_WIN32)
#include <signal.h>
#include <sys/resource.h>
#endif

#include "archive_ops_support.h"

using namespace ops_test;

namespace {

// A source tree with every kind of item the skip rules know.
void MakeTree(const Scratch& s) {
    s.Write("proj/a.txt", "alpha alpha alpha");
    s.Write("proj/sub/b.txt", "bee");
    s.Write("proj/sub/deeper/c.txt", std::string(40000, 'c'));
    s.Write("proj/sub/OUT.QSP", "same name as the archive");
    s.Write("proj/empty.txt", "");
    s.Write("proj/.hidden", "dot file");
    s.Write("proj/.dotdir/x.txt", "inside a dot folder");
    s.Write("proj/notes.TXT.bak", "backup");
}

// What a stored name of an absolute folder begins with: the path without
// its root and the separator after it, backslashes between the parts.
std::string StoredPrefix(const std::string& folder) {
    std::string rest = folder.substr(folder.find(kPathSeparator) + 1);
    for (char& c : rest) {
        if (c == kPathSeparator) c = '\\';
    }
    return rest.empty() ? rest : rest + "\\";
}

AddOptions Options(const std::string& folder, const char* pattern, int recurse) {
    AddOptions options;
    memset(&options, 0, sizeof options);
    snprintf(options.sourceFolder, sizeof options.sourceFolder, "%s", folder.c_str());
    snprintf(options.pattern, sizeof options.pattern, "%s", pattern);
    options.includeSubfolders = recurse;
    return options;
}

int Add(const std::string& folder, const char* pattern, int recurse, const std::string& archive,
        Recorder* ui, int* recursiveSetting = nullptr) {
    AddOptions options = Options(folder, pattern, recurse);
    return AddToArchive(&options, archive.c_str(), 2, 7, &ui->ui, recursiveSetting);
}

}  // namespace

TEST(ArchiveAdd, StoredNamesOrderAndSkipRules) {
    struct Case {
        const char* folder;   // relative to the scratch root; '/' separators
        bool absolute;        // given as a full path, or relative to the current folder
        const char* pattern;
        int recurse;
        std::vector<std::string> names;  // after the prefix of an absolute folder
    };
    const Case cases[] = {
        // Subfolders first, depth first; dot names, empty files, the
        // archive's own name (in any folder, any case) left out.
        {"proj", true, "*.*", 1, {"sub\\deeper\\c.txt", "sub\\b.txt", "a.txt", "notes.TXT.bak"}},
        {"proj/", true, "*.*", 0, {"a.txt", "notes.TXT.bak"}},
        {"proj", true, "*.txt", 1, {"sub\\deeper\\c.txt", "sub\\b.txt", "a.txt"}},
        // A folder without a separator is its own root: names start below it,
        // as for the root folder of a drive.
        {"proj", false, "*.*", 1, {"sub\\deeper\\c.txt", "sub\\b.txt", "a.txt", "notes.TXT.bak"}},
        {"proj/sub", false, "*", 0, {"sub\\b.txt"}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string(c.folder) + (c.absolute ? " absolute " : " relative ") + c.pattern);
        Scratch s;
        MakeTree(s);
        ChangeFolder(s.root());
        std::string folder = c.absolute ? s / c.folder : Native(c.folder);
        std::string archive = s / "out.qsp";
        Recorder ui;
        int recursiveSetting = -1;
        int added = Add(folder, c.pattern, c.recurse, archive, &ui, &recursiveSetting);

        std::string prefix = c.absolute ? StoredPrefix(s / "proj") : "";
        std::vector<std::string> expected;
        for (const std::string& name : c.names) expected.push_back(prefix + name);
        std::vector<Listed> entries = ReadArchive(s, archive);
        EXPECT_EQ(expected, Names(entries));
        EXPECT_EQ((int)expected.size(), added);
        EXPECT_EQ(c.recurse, recursiveSetting);
        EXPECT_EQ(7, ui.range);
        EXPECT_EQ((int)expected.size(), ui.steps);
        EXPECT_EQ(1, ui.begins);
        EXPECT_EQ(1, ui.ends);

        uint32_t total = 0;
        for (const Listed& e : entries) {
            // Every case's names lie below proj.
            std::string source = s / ("proj/" + e.name.substr(prefix.size()));
            for (char& ch : source) {
                if (ch == '\\') ch = kPathSeparator;
            }
            FoundFile info;
            ASSERT_TRUE(GetFileInfo(source.c_str(), &info)) << source;
            EXPECT_EQ(ReadAll(source), e.data);
            EXPECT_EQ(info.time, e.time);
            EXPECT_EQ(info.attributes, e.attributes);
            total += (uint32_t)e.data.size();
        }
        std::string bytes = ReadAll(archive);
        EXPECT_EQ("KQSP", bytes.substr(0, 4));
        EXPECT_EQ(total, TotalOf(bytes));
        EXPECT_EQ(entries.empty() ? 8u : entries.back().entryEnd + 4u, bytes.size());
    }
}

TEST(ArchiveAdd, StatusNamesEachFile) {
    Scratch s;
    s.Write("src/one.txt", "1");
    s.Write("src/two.txt", "22");
    Recorder ui;
    ASSERT_EQ(2, Add(s / "src", "*.*", 0, s / "a.qsp", &ui));
    EXPECT_EQ((std::vector<std::string>{"Adding: one.txt", "Adding: two.txt"}), ui.statuses);
}

TEST(ArchiveAdd, CountFilesCountsWhatTheAddMayMeet) {
    Scratch s;
    MakeTree(s);
    // a.txt, empty.txt, notes.TXT.bak, OUT.QSP, b.txt, c.txt; sub and deeper
    // count only without recursion; dot names never.
    EXPECT_EQ(6, CountFiles((s / "proj").c_str(), 1));
    EXPECT_EQ(4, CountFiles((s / "proj").c_str(), 0));
    EXPECT_EQ(4, CountFiles((s / "proj/").c_str(), 0));
    EXPECT_EQ(0, CountFiles((s / "missing").c_str(), 1));
}

TEST(ArchiveAdd, AppendsToWhatIsThere) {
    struct Case {
        const char* label;
        bool exists;
        std::string before;  // file content before the add
        bool keepsOld;       // the old entries stay in front
    };
    Scratch fixture;  // only to compress the old archive's entry
    std::string old = MakeArchive(fixture, fixture / "old.qsp", {{"old\\o.txt", "ooo"}}, 1000);
    const Case cases[] = {
        {"new file", false, "", false},
        {"empty file", true, "", false},
        {"three bytes", true, "abc", false},
        {"magic without a total", true, "KQSP", false},
        {"seven bytes", true, "KQSP123", false},
        {"existing archive", true, old, true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.label);
        for (int withFiles = 0; withFiles < 2; ++withFiles) {
            Scratch s;
            std::string archive = s / "a.qsp";
            if (c.exists) s.Write("a.qsp", c.before);
            s.Write("src/f.txt", withFiles ? "12345" : "");
            Recorder ui;
            EXPECT_EQ(withFiles, Add(s / "src", "*.*", 0, archive, &ui));
            std::string after = ReadAll(archive);
            std::string front = c.keepsOld ? old.substr(0, old.size() - 4) : "KQSP";
            ASSERT_GE(after.size(), front.size() + 4);
            EXPECT_EQ(front, after.substr(0, front.size()));
            uint32_t oldTotal = c.keepsOld ? 1000 : 0;
            EXPECT_EQ(oldTotal + (withFiles ? 5u : 0u), TotalOf(after));
            if (!withFiles) {
                EXPECT_EQ(front.size() + 4, after.size());
            }
            std::vector<Listed> entries = ReadArchive(s, archive);
            ASSERT_EQ((c.keepsOld ? 1u : 0u) + (unsigned)withFiles, entries.size());
            if (withFiles) {
                EXPECT_EQ("12345", entries.back().data);
            }
        }
    }
}

TEST(ArchiveAdd, TemporaryNamesContinueAndSkipTakenOnes) {
    Scratch s;
    s.Write("src/a.txt", "aaa");
    s.Write("src/b.txt", "bbb");
    std::vector<std::string> seen;
    Recorder ui;
    // The temporary file exists while its file's status is shown.
    ui.onStatus = [&](const std::string&) {
        for (const std::string& name : List(s.temp(), "xcmp*.tmp")) seen.push_back(name);
    };
    char expected[3][32];
    int start = AddTempCounter();
    ASSERT_EQ(2, Add(s / "src", "*.*", 0, s / "a.qsp", &ui));
    EXPECT_EQ(start + 2, AddTempCounter());

    // A stale file under the next name is neither used nor removed.
    snprintf(expected[0], sizeof expected[0], "xcmp%4.4d.tmp", start + 3);
    std::string stale = s.Write("temp/" + std::string(expected[0]), "stale");
    seen.clear();
    ASSERT_EQ(2, Add(s / "src", "*.*", 0, s / "a.qsp", &ui));
    snprintf(expected[1], sizeof expected[1], "xcmp%4.4d.tmp", start + 4);
    snprintf(expected[2], sizeof expected[2], "xcmp%4.4d.tmp", start + 5);
    EXPECT_EQ(start + 5, AddTempCounter());
    EXPECT_EQ("stale", ReadAll(stale));
    // While a.txt is added: the stale file and a.txt's own; while b.txt is
    // added: the stale file and b.txt's own.
    EXPECT_EQ((std::vector<std::string>{expected[0], expected[1], expected[0], expected[2]}), seen);
    EXPECT_EQ(std::vector<std::string>{expected[0]}, List(s.temp()));
    std::vector<Listed> entries = ReadArchive(s, s / "a.qsp");
    ASSERT_EQ(4u, entries.size());
    EXPECT_EQ("bbb", entries[3].data);
    EXPECT_EQ(12u, TotalOf(ReadAll(s / "a.qsp")));
}

TEST(ArchiveAdd, FileOf4GBIsSkippedWithAReason) {
    Scratch s;
    s.Write("src/small.txt", "small");
    std::string big = s / "src/big.bin";
    FILE* file = fopen(big.c_str(), "wb");
    ASSERT_NE(nullptr, file);
    // Sparse, exactly 4 GB: the low half of its size is 0, yet it is not empty.
    ASSERT_TRUE(SeekFile(file, 0xFFFFFFFFull));
    fputc('x', file);
    fclose(file);
    Recorder ui;
    EXPECT_EQ(1, Add(s / "src", "*.*", 0, s / "a.qsp", &ui));
    EXPECT_EQ(std::vector<std::string>{big}, ui.skipped);
    std::vector<Listed> entries = ReadArchive(s, s / "a.qsp");
    ASSERT_EQ(1u, entries.size());
    EXPECT_EQ("small", entries[0].data);
    EXPECT_EQ(5u, TotalOf(ReadAll(s / "a.qsp")));
    EXPECT_EQ(2, ui.steps);
}

TEST(ArchiveAdd, FailedWriteLeavesTheArchiveAsItWas) {
    for (int existing = 0; existing < 2; ++existing) {
        Scratch s;
        s.Write("src/a.txt", std::string(50000, 'a'));
        s.Write("src/b.txt", "bbbbbb");
        s.Write("src/sub/c.txt", "c");
        std::string archive = s / "a.qsp";
        std::string before =
            existing ? MakeArchive(s, archive, {{"x\\y.txt", "yyy"}}, 3) : "<missing>";
        int failures = 0;
        for (int nth = 1; nth < 100; ++nth) {
            SCOPED_TRACE(nth);
            FailNthWrite(nth);
            Recorder ui;
            int added = Add(s / "src", "*.*", 1, archive, &ui);
            FailNthWrite(0);
            if (added == 3) break;  // the nth write came after the last one
            ++failures;
            EXPECT_EQ(0, added);
            EXPECT_EQ(std::vector<std::string>{archive}, ui.failed);
            ASSERT_EQ(before, ReadAll(archive));
            EXPECT_TRUE(List(s.temp()).empty());
        }
        EXPECT_GE(failures, 4);  // magic, header, data, total at least
        EXPECT_EQ(3u, ReadArchive(s, archive).size() - (existing ? 1 : 0));
    }
}

TEST(ArchiveAdd, NoTemporaryFileMeansNoEntry) {
    Scratch s;
    s.Write("src/a.txt", "aaa");
    std::string archive = s / "a.qsp";
    std::string before = MakeArchive(s, archive, {{"x\\y.txt", "yyy"}}, 3);
    // The temporary folder is a file: nothing can be made in it.
    RemoveTree(s.temp());
    s.Write("temp", "in the way");
    Recorder ui;
    EXPECT_EQ(0, Add(s / "src", "*.*", 0, archive, &ui));
    EXPECT_EQ(before, ReadAll(archive));
    EXPECT_EQ(1u, ui.skipped.size());
    EXPECT_EQ(1, ui.steps);
}

#if !defined(_WIN32)
TEST(ArchiveAdd, FileWhoseCompressionFailsWritesNoEntry) {
    Scratch s;
    // Incompressible, so its stream outgrows the file-size limit set below
    // while the small file's stream and the archive stay under it.
    std::string noise(300000, 0);
    uint32_t x = 12345;
    for (char& c : noise) {
        x = x * 1103515245u + 12345u;
        c = (char)(x >> 24);
    }
    s.Write("src/a_noise.bin", noise);
    s.Write("src/b_small.txt", "small");
    std::string archive = s / "a.qsp";
    struct rlimit old;
    getrlimit(RLIMIT_FSIZE, &old);
    struct rlimit limit = old;
    limit.rlim_cur = 100000;
    signal(SIGXFSZ, SIG_IGN);
    setrlimit(RLIMIT_FSIZE, &limit);
    Recorder ui;
    int added = Add(s / "src", "*.*", 0, archive, &ui);
    setrlimit(RLIMIT_FSIZE, &old);
    EXPECT_EQ(1, added);
    std::vector<Listed> entries = ReadArchive(s, archive);
    ASSERT_EQ(1u, entries.size());
    EXPECT_EQ("small", entries[0].data);
    EXPECT_EQ(5u, TotalOf(ReadAll(archive)));
    EXPECT_EQ(std::vector<std::string>{s / "src/a_noise.bin"}, ui.skipped);
    EXPECT_TRUE(List(s.temp()).empty());
}
#endif
