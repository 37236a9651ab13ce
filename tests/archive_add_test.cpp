// Adding files: stored names, skip rules, order, appending, totals,
// temporary names, and an archive that survives a failed add unchanged.
#include <gtest/gtest.h>

#if !defined(_WIN32)
#include <signal.h>
#include <sys/resource.h>
#endif

#include <algorithm>

#include "archive/format/SafeName.h"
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

// Bytes that hardly compress, so that a file spans several blocks.
std::string Noise(size_t size, uint32_t seed) {
    std::string bytes(size, 0);
    for (char& c : bytes) {
        seed = seed * 1103515245u + 12345u;
        c = (char)(seed >> 24);
    }
    return bytes;
}

// Files of this size and more are coded through a temporary file; smaller
// ones in memory.
const size_t kThroughTempFile = 1 << 20;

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
    // Two files large enough for a temporary file, and a small one that is
    // coded in memory: it takes a number but makes no file.
    std::string a = Noise(kThroughTempFile, 1);
    std::string b = Noise(kThroughTempFile + 1, 2);
    s.Write("src/a.bin", a);
    s.Write("src/b.bin", b);
    s.Write("src/c.txt", "ccc");
    std::vector<std::string> seen;
    Recorder ui;
    // The temporary file exists while its file's status is shown.
    ui.onStatus = [&](const std::string&) {
        for (const std::string& name : List(s.temp(), "xcmp*.tmp")) seen.push_back(name);
    };
    char expected[4][32];
    int start = AddTempCounter();
    snprintf(expected[0], sizeof expected[0], "xcmp%4.4d.tmp", start + 1);
    snprintf(expected[1], sizeof expected[1], "xcmp%4.4d.tmp", start + 2);
    ASSERT_EQ(3, Add(s / "src", "*.*", 0, s / "a.qsp", &ui));
    EXPECT_EQ(start + 3, AddTempCounter());
    EXPECT_EQ((std::vector<std::string>{expected[0], expected[1]}), seen);

    // A file under the next name that appears while an add runs (another
    // program's, or a planted one) is neither used nor removed by that add.
    snprintf(expected[0], sizeof expected[0], "xcmp%4.4d.tmp", start + 4);
    snprintf(expected[1], sizeof expected[1], "xcmp%4.4d.tmp", start + 5);
    snprintf(expected[2], sizeof expected[2], "xcmp%4.4d.tmp", start + 6);
    std::string planted = s / ("temp/" + std::string(expected[1]));
    seen.clear();
    ui.onStatus = [&](const std::string& text) {
        for (const std::string& name : List(s.temp(), "xcmp*.tmp")) seen.push_back(name);
        if (text == "Adding: a.bin") WriteAll(planted, "planted");
    };
    ASSERT_EQ(3, Add(s / "src", "*.*", 0, s / "a.qsp", &ui));
    EXPECT_EQ(start + 7, AddTempCounter());
    EXPECT_EQ("planted", ReadAll(planted));
    // While a.bin is added: its own; while b.bin is added: the planted file
    // and b.bin's own, which passed over the taken number; while c.txt is
    // added: the planted file alone.
    EXPECT_EQ((std::vector<std::string>{expected[0], expected[1], expected[2], expected[1]}),
              seen);
    EXPECT_EQ(std::vector<std::string>{expected[1]}, List(s.temp()));
    std::vector<Listed> entries = ReadArchive(s, s / "a.qsp");
    ASSERT_EQ(6u, entries.size());
    EXPECT_EQ(b, entries[4].data);
    EXPECT_EQ("ccc", entries[5].data);
    EXPECT_EQ(2 * (a.size() + b.size() + 3), TotalOf(ReadAll(s / "a.qsp")));

    // Left behind by a killed add: no program holds it, so the next add
    // removes it before it starts.
    ui.onStatus = nullptr;
    ASSERT_EQ(3, Add(s / "src", "*.*", 0, s / "a.qsp", &ui));
    EXPECT_TRUE(List(s.temp()).empty());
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
            EXPECT_FALSE(Exists(archive + ".add.~!~"));
        }
        EXPECT_GE(failures, 5);  // note, magic, header, data, total at least
        EXPECT_EQ(3u, ReadArchive(s, archive).size() - (existing ? 1 : 0));
    }
}

// A file coded in memory needs no temporary file; a larger one is left out
// without one.
TEST(ArchiveAdd, NoTemporaryFileMeansNoEntry) {
    Scratch s;
    s.Write("src/a.bin", Noise(kThroughTempFile, 4));
    s.Write("src/b.txt", "bbb");
    std::string archive = s / "a.qsp";
    MakeArchive(s, archive, {{"x\\y.txt", "yyy"}}, 3);
    // The temporary folder is a file: nothing can be made in it.
    ScratchFolder::RemoveTree(s.temp());
    s.Write("temp", "in the way");
    Recorder ui;
    EXPECT_EQ(1, Add(s / "src", "*.*", 0, archive, &ui));
    EXPECT_EQ(std::vector<std::string>{s / "src/a.bin"}, ui.skipped);
    EXPECT_EQ(std::vector<std::string>{"temporary file cannot be created"}, ui.skippedReasons);
    EXPECT_EQ(2, ui.steps);
    std::vector<Listed> entries = ReadArchive(s, archive);
    ASSERT_EQ(2u, entries.size());
    EXPECT_EQ("bbb", entries[1].data);
    EXPECT_EQ(6u, TotalOf(ReadAll(archive)));
}

// Files are compressed on worker threads; the archive, the reports and
// their order are the same for every thread count.
TEST(ArchiveAdd, EveryThreadCountWritesTheSameArchive) {
    Scratch s;
    std::string text;
    // Long enough for worker threads (files under 1 MB are coded on one).
    for (int i = 0; text.size() < 1500000; ++i) text += std::to_string(i * 7919) + " lines\n";
    s.Write("src/text.txt", text);
    s.Write("src/noise.bin", Noise(16384 * 70 + 5, 7));
    s.Write("src/sub/one_block.bin", Noise(16384, 3));
    s.Write("src/sub/small.txt", "small");
    std::string first;
    std::vector<std::string> firstStatuses;
    for (int threads : {1, 2, 7, 0}) {
        SCOPED_TRACE(threads);
        std::string archive = s / ("t" + std::to_string(threads) + ".qsp");
        AddOptions options = Options(s / "src", "*.*", 1);
        options.threads = threads;
        Recorder ui;
        EXPECT_EQ(4, AddToArchive(&options, archive.c_str(), 2, 4, &ui.ui, nullptr));
        EXPECT_EQ(4, ui.steps);
        if (threads == 1) {
            first = ReadAll(archive);
            firstStatuses = ui.statuses;
            ASSERT_EQ(text, ReadArchive(s, archive)[3].data);  // after sub's files and noise.bin
        }
        EXPECT_EQ(first, ReadAll(archive));
        EXPECT_EQ(firstStatuses, ui.statuses);
    }
}

#if !defined(_WIN32)
// A write of the temporary file that fails in the middle of the stream
// leaves the file out, on any number of threads.
TEST(ArchiveAdd, FileWhoseCompressionFailsWritesNoEntry) {
    for (int threads : {1, 2, 7}) {
        SCOPED_TRACE(threads);
        Scratch s;
        // Incompressible, so its stream outgrows the file-size limit set below
        // while the small file's stream and the archive stay under it.
        s.Write("src/a_noise.bin", Noise(1200000, 12345));
        s.Write("src/b_small.txt", "small");
        std::string archive = s / "a.qsp";
        struct rlimit old;
        getrlimit(RLIMIT_FSIZE, &old);
        struct rlimit limit = old;
        limit.rlim_cur = 100000;
        signal(SIGXFSZ, SIG_IGN);
        setrlimit(RLIMIT_FSIZE, &limit);
        Recorder ui;
        AddOptions options = Options(s / "src", "*.*", 0);
        options.threads = threads;
        int added = AddToArchive(&options, archive.c_str(), 2, 7, &ui.ui, nullptr);
        setrlimit(RLIMIT_FSIZE, &old);
        EXPECT_EQ(1, added);
        std::vector<Listed> entries = ReadArchive(s, archive);
        ASSERT_EQ(1u, entries.size());
        EXPECT_EQ("small", entries[0].data);
        EXPECT_EQ(5u, TotalOf(ReadAll(archive)));
        EXPECT_EQ(std::vector<std::string>{s / "src/a_noise.bin"}, ui.skipped);
        EXPECT_EQ(std::vector<std::string>{"temporary file cannot be written; the file was not added"},
                  ui.skippedReasons);
        EXPECT_TRUE(List(s.temp()).empty());
    }
}
#endif

// ---- nothing lost --------------------------------------------------------

namespace {

std::string NotePath(const std::string& archive) {
    return archive + ".add.~!~";
}

}  // namespace

TEST(ArchiveAdd, RefusesWhatIsNotAnArchive) {
    const char* contents[] = {"abc", "KQS", "PK\x03\x04 a zip file", "KQSq and more"};
    for (const char* content : contents) {
        SCOPED_TRACE(content);
        Scratch s;
        s.Write("src/f.txt", "12345");
        std::string path = s.Write("other.bin", content);
        Recorder ui;
        EXPECT_EQ(0, Add(s / "src", "*.*", 0, path, &ui));
        EXPECT_EQ(content, ReadAll(path));
        ASSERT_EQ(std::vector<std::string>{path}, ui.failed);
        EXPECT_EQ("this file is not a .qsp archive; it was left as it was", ui.failedReasons[0]);
        EXPECT_EQ(0, ui.begins);
        EXPECT_FALSE(Exists(NotePath(path)));
    }
}

TEST(ArchiveAdd, NeverAppendsBehindDamage) {
    Scratch fixture;
    std::string sound = MakeArchive(fixture, fixture / "a.qsp", {{"x\\a.txt", "aaaa"},
                                                                 {"x\\b.txt", "bbbb"}}, 8);
    std::vector<Listed> entries = ReadArchive(fixture, fixture / "a.qsp");
    const std::string cuts[] = {
        sound.substr(0, sound.size() - 6),                      // the last entry cut short
        sound.substr(0, entries[1].entryOffset + 10) + "1234",  // its header cut, a "total" after
        sound.substr(0, sound.size() - 4) + "xyz" + BE32(8),    // bytes between the entries and the total
        sound.substr(0, 4) + std::string(20, '\xff') + BE32(0), // a name length beyond any name
    };
    for (const std::string& before : cuts) {
        SCOPED_TRACE(before.size());
        Scratch s;
        s.Write("src/new.txt", "new");
        std::string archive = s.Write("a.qsp", before);
        Recorder ui;
        EXPECT_EQ(0, Add(s / "src", "*.*", 0, archive, &ui));
        EXPECT_EQ(before, ReadAll(archive));
        ASSERT_EQ(1u, ui.failedReasons.size());
        EXPECT_EQ(0u, ui.failedReasons[0].find("the archive is damaged")) << ui.failedReasons[0];
        EXPECT_FALSE(Exists(NotePath(archive)));
    }
    // The sound archive takes the file.
    Scratch s;
    s.Write("src/new.txt", "new");
    std::string archive = s.Write("a.qsp", sound);
    Recorder ui;
    EXPECT_EQ(1, Add(s / "src", "*.*", 0, archive, &ui));
    EXPECT_EQ(3u, ReadArchive(s, archive).size());
}

// A kill stops the add between any two bytes it writes: the archive then
// holds the new bytes up to that point and the old ones after it, and the
// note lies beside it. Whoever opens it next puts the old archive back; once
// the note says the add finished, the new one stays.
TEST(ArchiveAdd, AnAddCutAtAnyByteIsUndoneByTheNextOpener) {
    struct Case {
        const char* label;
        bool exists;
        bool withEntry;
    };
    const Case cases[] = {{"existing archive", true, true}, {"empty file", true, false},
                          {"no archive yet", false, false}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.label);
        Scratch s;
        s.Write("src/a.txt", Noise(20000, 1));  // two blocks
        s.Write("src/b.txt", "bee");
        std::string archive = s / "a.qsp";
        std::string old = "<missing>";
        if (c.exists && c.withEntry) old = MakeArchive(s, archive, {{"x\\o.txt", "ooo"}}, 3);
        if (c.exists && !c.withEntry) {
            s.Write("a.qsp", "");
            old = "";
        }
        std::string note;
        Recorder ui;
        ui.onStatus = [&](const std::string&) { note = ReadAll(NotePath(archive)); };
        ASSERT_EQ(2, Add(s / "src", "*.*", 0, archive, &ui));
        std::string fresh = ReadAll(archive);
        ASSERT_EQ(32u, note.size());
        EXPECT_EQ("KQSPnote", note.substr(0, 8));
        EXPECT_FALSE(Exists(NotePath(archive)));

        size_t from = old.size() >= 8 ? old.size() - 4 : 0;
        if (old == "<missing>") from = 0;
        // Every byte near the writes' edges, a spread of points between.
        for (size_t cut = from; cut <= fresh.size();
             cut += (cut < from + 64 || cut + 64 > fresh.size()) ? 1 : 97) {
            std::string left = fresh.substr(0, cut);
            if (old != "<missing>" && cut < old.size()) left += old.substr(cut);
            WriteAll(archive, left);
            WriteAll(NotePath(archive), note);
            FILE* opened = OpenArchive(archive.c_str(), "rb");
            if (opened != nullptr) fclose(opened);
            ASSERT_EQ(old, ReadAll(archive)) << "cut at " << cut;
            ASSERT_FALSE(Exists(NotePath(archive)));
        }
        // Killed after the note was marked finished: the new archive stays.
        std::string done = note;
        done[8] = 2;
        WriteAll(archive, fresh);
        WriteAll(NotePath(archive), done);
        EXPECT_EQ(kRecoverNothing, RecoverArchive(archive.c_str()));
        EXPECT_EQ(fresh, ReadAll(archive));
        // Killed while the note was written: the archive was not touched yet.
        WriteAll(archive, old == "<missing>" ? "" : old);
        for (size_t length = 0; length < note.size(); ++length) {
            WriteAll(NotePath(archive), note.substr(0, length));
            EXPECT_EQ(kRecoverNothing, RecoverArchive(archive.c_str()));
            EXPECT_FALSE(Exists(NotePath(archive)));
        }
        // An add that meets a cut archive puts it back, then adds: the new
        // files are where every reader finds them.
        WriteAll(archive, fresh.substr(0, fresh.size() - 7));
        WriteAll(NotePath(archive), note);
        Recorder again;
        ASSERT_EQ(2, Add(s / "src", "*.*", 0, archive, &again));
        std::vector<Listed> entries = ReadArchive(s, archive);
        ASSERT_EQ((c.withEntry ? 1u : 0u) + 2u, entries.size());
        EXPECT_EQ("bee", entries.back().data);
        EXPECT_EQ((c.withEntry ? 3u : 0u) + 20003u, TotalOf(ReadAll(archive)));
        EXPECT_EQ(entries.back().entryEnd + 4u, ReadAll(archive).size());
    }
}

// While an add runs, its note is locked: nobody undoes it, a second add is
// refused, readers see the archive as it is, and its temporary file is not
// taken for a leftover.
TEST(ArchiveAdd, AnAddStillRunningIsLeftAlone) {
    Scratch s;
    s.Write("src/a.txt", "aaa");
    s.Write("src/b.txt", "bbb");
    s.Write("other/c.txt", "ccc");
    std::string archive = s / "a.qsp";
    MakeArchive(s, archive, {{"x\\o.txt", "ooo"}}, 3);
    Recorder ui;
    Recorder second;
    int nested = -1;
    ui.onStatus = [&](const std::string& text) {
        if (text != "Adding: b.txt") return;
        EXPECT_EQ(kRecoverBusy, RecoverArchive(archive.c_str()));
        EXPECT_EQ(nullptr, OpenArchive(archive.c_str(), "r+b"));
        FILE* reader = OpenArchive(archive.c_str(), "rb");
        EXPECT_NE(nullptr, reader);
        if (reader != nullptr) fclose(reader);
        nested = Add(s / "other", "*.*", 0, archive, &second);
        // Another archive's add runs, and passes over this add's temporary file.
        EXPECT_EQ(1, Add(s / "other", "*.*", 0, s / "b.qsp", &second));
    };
    EXPECT_EQ(2, Add(s / "src", "*.*", 0, archive, &ui));
    EXPECT_EQ(0, nested);
    ASSERT_EQ(1u, second.failedReasons.size());
    EXPECT_EQ("the archive is being changed by another program; nothing was added",
              second.failedReasons[0]);
    std::vector<Listed> entries = ReadArchive(s, archive);
    ASSERT_EQ(3u, entries.size());
    EXPECT_EQ("bbb", entries[2].data);
    EXPECT_TRUE(ui.skipped.empty());
    EXPECT_FALSE(Exists(NotePath(archive)));
}

// Ctrl-C and the like ask for a stop: the add puts the archive back itself,
// also the entries it had already written, and says so; on any number of
// threads, with files read ahead behind the one that sees the stop.
TEST(ArchiveAdd, AStopRequestPutsTheArchiveBack) {
    for (int threads : {1, 2, 7}) {
        for (int early = 0; early < 2; ++early) {
            SCOPED_TRACE(std::string(early ? "before the add" : "after the first file") +
                         ", threads " + std::to_string(threads));
            Scratch s;
            s.Write("src/a.txt", Noise(40000, 2));
            s.Write("src/b.txt", "bbb");
            for (int i = 0; i < 100; ++i) s.Write("src/c" + std::to_string(i) + ".txt", Noise(3000, i));
            std::string archive = s / "a.qsp";
            std::string before = MakeArchive(s, archive, {{"x\\o.txt", "ooo"}}, 3);
            Recorder ui;
            if (early) SetStopRequest(1);
            ui.onStatus = [&](const std::string& text) {
                if (text == "Adding: b.txt") SetStopRequest(1);
            };
            AddOptions options = Options(s / "src", "*.*", 0);
            options.threads = threads;
            int added = AddToArchive(&options, archive.c_str(), 2, 102, &ui.ui, nullptr);
            SetStopRequest(0);
            EXPECT_EQ(0, added);
            EXPECT_EQ(before, ReadAll(archive));
            EXPECT_EQ(std::vector<std::string>{"interrupted; the archive was left as it was"},
                      ui.failedReasons);
            EXPECT_TRUE(ui.skipped.empty());
            // Nothing is said of the files behind the one that saw the stop.
            EXPECT_EQ(early ? 1u : 2u, ui.statuses.size());
            EXPECT_FALSE(Exists(NotePath(archive)));
            EXPECT_TRUE(List(s.temp()).empty());
        }
    }
}

// A read error fails that file alone; a file that changes size while it is
// read is stored as read, with a warning. On one thread each file's status
// comes before its read, so the status can change the file.
TEST(ArchiveAdd, ReadErrorsFailTheFileAndChangesAreWarned) {
    struct Case {
        size_t brokenSize;
        int failingRead;
    };
    // In memory a file is one read; through a temporary file it is read in
    // pieces, and the second fails.
    const Case cases[] = {{40000, 1}, {kThroughTempFile + 40000, 2}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.brokenSize);
        Scratch s;
        s.Write("src/a_broken.bin", Noise(c.brokenSize, 3));
        s.Write("src/b_grows.txt", "short");
        s.Write("src/c_fine.txt", "fine");
        s.Write("src/d_shrinks.txt", "longer than it will be");
        std::string archive = s / "a.qsp";
        Recorder ui;
        ui.onStatus = [&](const std::string& text) {
            if (text == "Adding: a_broken.bin") FailNthRead(c.failingRead);
            if (text == "Adding: b_grows.txt") WriteAll(s / "src/b_grows.txt", "longer than before");
            if (text == "Adding: d_shrinks.txt") WriteAll(s / "src/d_shrinks.txt", "shorter");
        };
        AddOptions options = Options(s / "src", "*.*", 0);
        options.threads = 1;
        EXPECT_EQ(3, AddToArchive(&options, archive.c_str(), 2, 4, &ui.ui, nullptr));
        FailNthRead(0);
        EXPECT_EQ(std::vector<std::string>{s / "src/a_broken.bin"}, ui.skipped);
        EXPECT_EQ(std::vector<std::string>{"read error; the file was not added"}, ui.skippedReasons);
        EXPECT_EQ((std::vector<std::string>{s / "src/b_grows.txt", s / "src/d_shrinks.txt"}),
                  ui.warned);
        std::vector<Listed> entries = ReadArchive(s, archive);
        ASSERT_EQ(3u, entries.size());
        EXPECT_EQ("longer than before", entries[0].data);
        EXPECT_EQ("fine", entries[1].data);
        EXPECT_EQ("shorter", entries[2].data);
        EXPECT_EQ(29u, TotalOf(ReadAll(archive)));
        EXPECT_EQ(4, ui.steps);
        EXPECT_TRUE(List(s.temp()).empty());
    }
}

// Each file's entry holds the stream the codec makes of it, whether it was
// coded in memory or through a temporary file, on one thread or several:
// the archive is byte for byte the one the container's writer makes.
TEST(ArchiveAdd, EntriesAreTheCodecsStreamsOnEitherSideOfTheMemoryLimit) {
    const size_t sizes[] = {1, 16384, 16385, kThroughTempFile - 1, kThroughTempFile,
                            kThroughTempFile + 16385};
    Scratch s;
    std::vector<Entry> expected;
    uint32_t total = 0;
    for (size_t i = 0; i < sizeof sizes / sizeof sizes[0]; ++i) {
        std::string name = "src/f" + std::to_string(i) + ".bin";
        // Half noise, half runs: blocks of both kinds.
        std::string bytes = Noise(sizes[i] / 2, (uint32_t)i) + std::string(sizes[i] - sizes[i] / 2, 'r');
        s.Write(name, bytes);
        FoundFile info;
        ASSERT_TRUE(GetFileInfo((s / name).c_str(), &info));
        std::string stored = StoredPrefix(s / "src") + "f" + std::to_string(i) + ".bin";
        expected.emplace_back(stored, bytes, info.attributes, info.time);
        total += (uint32_t)bytes.size();
    }
    std::string wanted = MakeArchive(s, s / "expected.qsp", expected, total);
    for (int threads : {1, 2, 7}) {
        SCOPED_TRACE(threads);
        std::string archive = s / ("t" + std::to_string(threads) + ".qsp");
        AddOptions options = Options(s / "src", "*.*", 0);
        options.threads = threads;
        Recorder ui;
        EXPECT_EQ(6, AddToArchive(&options, archive.c_str(), 2, 6, &ui.ui, nullptr));
        EXPECT_TRUE(ReadAll(archive) == wanted);
    }
}

// Many small files (read ahead and coded on the workers), a large one, a
// refused one and subfolders between them: the archive, the reports and
// their order are the same for every thread count, also when a read fails.
TEST(ArchiveAdd, ManyFilesGiveTheSameArchiveAndReportsOnEveryThreadCount) {
    Scratch s;
    for (int i = 0; i < 300; ++i) {
        char name[64];
        snprintf(name, sizeof name, "src/%sf%03d.bin", i % 60 == 0 ? "sub/" : "", i);
        size_t size = 1 + (size_t)i * 7919 % 70000;
        std::string bytes = i % 3 == 0 ? Noise(size, (uint32_t)i) : std::string();
        for (int line = 0; bytes.size() < size; ++line) bytes += "line " + std::to_string(line % 97) + "\n";
        s.Write(name, bytes.substr(0, size));
    }
    s.Write("src/f150_large.bin", Noise(kThroughTempFile + 5, 8));
#if !defined(_WIN32)
    s.Write("src/f2/aux.c", "a device name on Windows: refused");
#endif
    for (int failingRead : {0, 37}) {
        std::string first;
        Recorder firstUi;
        for (int threads : {1, 2, 7, 0}) {
            SCOPED_TRACE("read " + std::to_string(failingRead) + " fails, threads " +
                         std::to_string(threads));
            std::string archive = s / ("t" + std::to_string(threads) + ".qsp");
            AddOptions options = Options(s / "src", "*.*", 1);
            options.threads = threads;
            Recorder ui;
            FailNthRead(failingRead);
            int added = AddToArchive(&options, archive.c_str(), 2, 302, &ui.ui, nullptr);
            FailNthRead(0);
            EXPECT_EQ(failingRead != 0 ? 300 : 301, added);
            EXPECT_EQ(302 - (kPathSeparator == '\\' ? 1 : 0), ui.steps);
            if (threads == 1) {
                first = ReadAll(archive);
                firstUi = ui;
                EXPECT_EQ(failingRead != 0 ? 1u : 0u, ui.skippedReasons.size() -
                                                          (kPathSeparator == '\\' ? 0u : 1u));
            }
            EXPECT_TRUE(ReadAll(archive) == first);
            EXPECT_EQ(firstUi.statuses, ui.statuses);
            EXPECT_EQ(firstUi.skipped, ui.skipped);
            EXPECT_EQ(firstUi.skippedReasons, ui.skippedReasons);
            EXPECT_EQ(firstUi.warned, ui.warned);
            ScratchFolder::RemoveTree(archive);
            EXPECT_TRUE(List(s.temp()).empty());
        }
    }
}

#if !defined(_WIN32)
// Names no reader could expand are left out with their reason, as the
// expand would refuse them; the rest goes in.
TEST(ArchiveAdd, NamesNoReaderCanExpandAreSkipped) {
    const char* refused[] = {"back\\slash.txt", "trailing.", "trailing ", "10:30 meeting.txt",
                             "tab\there.txt", "aux.c", "con.h", "nul.json", "COM0.txt",
                             "lpt0", "dir./inside.txt", "PRN/inside.txt"};
    Scratch s;
    std::vector<std::string> expected;
    for (const char* name : refused) expected.push_back(s.Write(std::string("src/") + name, "x"));
    s.Write("src/fine.txt", "fine");
    std::string archive = s / "a.qsp";
    Recorder ui;
    EXPECT_EQ(1, Add(s / "src", "*.*", 1, archive, &ui));
    std::vector<std::string> skipped = ui.skipped;
    std::sort(skipped.begin(), skipped.end());
    std::sort(expected.begin(), expected.end());
    EXPECT_EQ(expected, skipped);
    for (const std::string& reason : ui.skippedReasons) EXPECT_FALSE(reason.empty());
    std::vector<Listed> entries = ReadArchive(s, archive);
    ASSERT_EQ(1u, entries.size());
    EXPECT_EQ("fine", entries[0].data);
    for (const Listed& e : entries) EXPECT_TRUE(IsSafeStoredName(e.name.c_str()));
}
#endif
