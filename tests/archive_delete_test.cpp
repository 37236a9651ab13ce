// Deleting entries: the other entries stay byte for byte, the total drops by
// the deleted file's size, and no failure ever loses or changes the archive.
#include <gtest/gtest.h>

#include "archive_ops_support.h"

#if !defined(_WIN32)
#include <unistd.h>
#endif

using namespace ops_test;

namespace {

const std::vector<Entry> kEntries = {
    {"data\\a.txt", "first file"},
    {"data\\b.txt", std::string(50000, 'b')},  // four blocks
    {"data\\c.txt", "third"},
    {"data\\b.txt", "second b"},
};

std::string LastPartOf(const std::string& name) {
    return name.substr(name.rfind('\\') + 1);
}

int Delete(const std::string& archive, const std::string& name, Recorder* ui) {
    return DeleteEntry(archive.c_str(), name.c_str(), 11, &ui->ui);
}

// The archive without its index-th entry and with the given total.
std::string Without(const std::string& bytes, const Listed& entry, uint32_t total) {
    return bytes.substr(0, entry.entryOffset) +
           bytes.substr(entry.entryEnd, bytes.size() - 4 - entry.entryEnd) + BE32(total);
}

}  // namespace

TEST(ArchiveDelete, RemovesOneEntryAndLowersTheTotal) {
    struct Case {
        const char* name;
        size_t index;  // of the entry that goes
    };
    const Case cases[] = {
        {"data\\a.txt", 0},
        {"data\\b.txt", 1},  // the first of two entries of the name
        {"DATA\\B.TXT", 1},
        {"data\\c.txt", 2},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        Scratch s;
        std::string archive = s / "a.qsp";
        std::string before = MakeArchive(s, archive, kEntries, 100000);
        std::vector<Listed> listed = ReadArchive(s, archive);
        Recorder ui;
        EXPECT_EQ(1, Delete(archive, c.name, &ui));
        uint32_t total = 100000 - (uint32_t)kEntries[c.index].data.size();
        EXPECT_EQ(Without(before, listed[c.index], total), ReadAll(archive));
        EXPECT_EQ(11, ui.range);
        EXPECT_EQ((int)c.index, ui.steps);
        ASSERT_EQ(3u, ui.statuses.size());
        EXPECT_EQ("Searching: " + std::string(LastPartOf(c.name)), ui.statuses[0]);
        EXPECT_EQ("Deleting: " + std::string(LastPartOf(c.name)), ui.statuses[1]);
        EXPECT_EQ("Quasp", ui.statuses[2]);
        EXPECT_EQ(1, ui.ends);
        EXPECT_FALSE(Exists(s / "Quasp.~!~"));
        EXPECT_FALSE(Exists(s / "cwd/Quasp.~!~"));
    }
}

TEST(ArchiveDelete, LastEntryOfANameAndTheOnlyEntry) {
    Scratch s;
    std::string archive = s / "a.qsp";
    MakeArchive(s, archive, kEntries, 10 + 50000 + 5 + 8);
    Recorder ui;
    ASSERT_EQ(1, Delete(archive, "data\\b.txt", &ui));
    ASSERT_EQ(1, Delete(archive, "data\\b.txt", &ui));  // now the last entry
    EXPECT_EQ((std::vector<std::string>{"data\\a.txt", "data\\c.txt"}),
              Names(ReadArchive(s, archive)));
    ASSERT_EQ(1, Delete(archive, "data\\c.txt", &ui));
    ASSERT_EQ(1, Delete(archive, "data\\a.txt", &ui));
    EXPECT_EQ(std::string("KQSP") + BE32(0), ReadAll(archive));
}

TEST(ArchiveDelete, UnknownNameChangesNothing) {
    Scratch s;
    std::string archive = s / "a.qsp";
    std::string before = MakeArchive(s, archive, kEntries, 7);
    Recorder ui;
    EXPECT_EQ(1, Delete(archive, "data\\zzz.txt", &ui));
    EXPECT_EQ(before, ReadAll(archive));
    EXPECT_EQ(4, ui.steps);
    EXPECT_TRUE(ui.failed.empty());
}

// An archive that cannot be opened for writing is left as it is, and the
// user hears of it.
TEST(ArchiveDelete, ArchiveThatCannotBeOpenedIsReported) {
    Scratch s;
    s.Write("folder.qsp/inside.txt", "a folder, not an archive");
    for (const std::string& path : {s / "missing.qsp", s / "folder.qsp"}) {
        SCOPED_TRACE(path);
        Recorder ui;
        EXPECT_EQ(0, Delete(path, "x", &ui));
        EXPECT_EQ(std::vector<std::string>{path}, ui.failed);
        EXPECT_EQ(1, ui.ends);
    }
    EXPECT_EQ("a folder, not an archive", ReadAll(s / "folder.qsp/inside.txt"));
}

// Deleting several names in one call gives, byte for byte, what deleting them
// one after another gives: each name takes the first entry of its name that
// is left, so a name given twice takes two entries.
TEST(ArchiveDelete, SeveralNamesInOnePassEqualOneByOne) {
    const std::vector<Entry> entries = {
        {"a.txt", "a1"},  {"d\\b.txt", std::string(40000, 'b')}, {"c.txt", "c"},
        {"A.TXT", "a2"},  {"e.txt", "e"},  {"a.txt", "a3"},  {"f.txt", std::string(20000, 'f')},
    };
    struct Case {
        const char* label;
        std::vector<std::string> names;
        std::vector<int> removed;
    };
    const Case cases[] = {
        {"one", {"c.txt"}, {1}},
        {"first and last", {"f.txt", "a.txt"}, {1, 1}},
        {"duplicates", {"a.txt", "A.txt", "a.TXT", "a.txt"}, {1, 1, 1, 0}},
        {"unknown among them", {"zz", "D\\B.TXT", "e.txt"}, {0, 1, 1}},
        {"everything", {"f.txt", "e.txt", "d\\b.txt", "c.txt", "a.txt", "a.txt", "a.txt"},
         {1, 1, 1, 1, 1, 1, 1}},
        {"none", {}, {}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.label);
        Scratch s;
        std::string single = s / "single.qsp";
        std::string multi = s / "multi.qsp";
        std::string before = MakeArchive(s, single, entries, 123456);
        WriteAll(multi, before);
        for (const std::string& name : c.names) {
            Recorder ui;
            ASSERT_EQ(1, Delete(single, name, &ui));
        }
        std::vector<const char*> names;
        for (const std::string& name : c.names) names.push_back(name.c_str());
        std::vector<int> removed(c.names.size() + 1, -1);
        Recorder ui;
        EXPECT_EQ(1, DeleteEntries(multi.c_str(), names.data(), (int)names.size(), 7, &ui.ui,
                                   removed.data()));
        removed.pop_back();
        EXPECT_EQ(ReadAll(single), ReadAll(multi));
        EXPECT_EQ(c.removed, removed);
        EXPECT_EQ(1, ui.begins);
        EXPECT_EQ(1, ui.ends);
        EXPECT_EQ("Quasp", ui.statuses.back());
        EXPECT_FALSE(Exists(s / "Quasp.~!~"));
    }
}

// A failure at any write of a several-name delete leaves the archive byte for
// byte as it was.
TEST(ArchiveDelete, FailedWriteOfSeveralLeavesTheArchive) {
    Scratch s;
    std::string archive = s / "a.qsp";
    std::string before = MakeArchive(s, archive, kEntries, 100000);
    const char* names[] = {"data\\b.txt", "data\\a.txt", "data\\b.txt"};
    int failures = 0;
    for (int nth = 1; nth < 100; ++nth) {
        SCOPED_TRACE(nth);
        Recorder ui;
        FailNthWrite(nth);
        int result = DeleteEntries(archive.c_str(), names, 3, 4, &ui.ui, nullptr);
        FailNthWrite(0);
        if (result == 1) break;
        ++failures;
        EXPECT_EQ(-1, result);
        ASSERT_EQ(before, ReadAll(archive));
        EXPECT_EQ(std::vector<std::string>{archive}, ui.failed);
        EXPECT_FALSE(Exists(s / "Quasp.~!~"));
    }
    EXPECT_GE(failures, 3);
    EXPECT_EQ((std::vector<std::string>{"data\\c.txt"}), Names(ReadArchive(s, archive)));
    EXPECT_EQ(100000u - 10 - 50000 - 8, TotalOf(ReadAll(archive)));
}

TEST(ArchiveDelete, DamagedDataIsRemovedAndCountsWhatDecoded) {
    Scratch s;
    std::string archive = s / "a.qsp";
    std::string good = Compress(s, std::string(20000, 'q'));
    // The first block decodes (16384 bytes), the second is cut off.
    Entry cut{"cut.bin", "", kAttrArchive, 0, good.substr(0, good.size() - 3)};
    std::string before = MakeArchive(s, archive, {{"keep.txt", "keep"}, cut}, 20004);
    std::vector<Listed> listed = ReadArchive(s, archive);
    Recorder ui;
    EXPECT_EQ(1, Delete(archive, "cut.bin", &ui));
    EXPECT_EQ(Without(before, listed[1], 20004 - 16384), ReadAll(archive));
}

TEST(ArchiveDelete, StaleWorkingFileBesideTheArchiveIsReplaced) {
    Scratch s;
    std::string archive = s / "a.qsp";
    std::string before = MakeArchive(s, archive, kEntries, 100000);
    std::vector<Listed> listed = ReadArchive(s, archive);
    s.Write("Quasp.~!~", "left from an earlier run");
    s.Write("cwd/Quasp.~!~", "not ours to touch");
    Recorder ui;
    EXPECT_EQ(1, Delete(archive, "data\\c.txt", &ui));
    EXPECT_EQ(Without(before, listed[2], 100000 - 5), ReadAll(archive));
    EXPECT_FALSE(Exists(s / "Quasp.~!~"));
    EXPECT_EQ("not ours to touch", ReadAll(s / "cwd/Quasp.~!~"));
#if !defined(_WIN32)
    // A link in its place is removed, not written through.
    std::string victim = s.Write("victim.txt", "precious");
    ASSERT_EQ(0, symlink(victim.c_str(), (s / "Quasp.~!~").c_str()));
    EXPECT_EQ(1, Delete(archive, "data\\a.txt", &ui));
    EXPECT_EQ("precious", ReadAll(victim));
    EXPECT_EQ(2u, ReadArchive(s, archive).size());
    EXPECT_FALSE(Exists(s / "Quasp.~!~"));
#endif
}

#if !defined(_WIN32)
// Through a link, the archive it names is rewritten (its working file beside
// it) and the link stays a link.
TEST(ArchiveDelete, ArchiveReachedThroughALink) {
    Scratch s;
    std::string real = s / "real/a.qsp";
    MakeFolder(s / "real");
    std::string before = MakeArchive(s, real, kEntries, 100000);
    std::vector<Listed> listed = ReadArchive(s, real);
    std::string alias = s / "alias.qsp";
    ASSERT_EQ(0, symlink("real/a.qsp", alias.c_str()));
    Recorder ui;
    EXPECT_EQ(1, Delete(alias, "data\\c.txt", &ui));
    EXPECT_TRUE(IsLinkOrReparsePoint(alias.c_str()));
    EXPECT_EQ(Without(before, listed[2], 100000 - 5), ReadAll(real));
    EXPECT_FALSE(Exists(s / "Quasp.~!~"));
    EXPECT_FALSE(Exists(s / "real/Quasp.~!~"));
}
#endif

TEST(ArchiveDelete, WorkingFileThatCannotBeMadeLeavesTheArchive) {
    Scratch s;
    std::string archive = s / "a.qsp";
    std::string before = MakeArchive(s, archive, kEntries, 100000);
    s.Write("Quasp.~!~/occupied", "a folder in the way");
    Recorder ui;
    EXPECT_EQ(-1, Delete(archive, "data\\a.txt", &ui));
    EXPECT_EQ(before, ReadAll(archive));
    EXPECT_EQ(std::vector<std::string>{archive}, ui.failed);
    EXPECT_EQ(1, ui.ends);
}

TEST(ArchiveDelete, FailedWriteLeavesTheArchive) {
    Scratch s;
    std::string archive = s / "a.qsp";
    std::string before = MakeArchive(s, archive, kEntries, 100000);
    std::vector<Listed> listed = ReadArchive(s, archive);
    int failures = 0;
    for (int nth = 1; nth < 100; ++nth) {
        SCOPED_TRACE(nth);
        FailNthWrite(nth);
        Recorder ui;
        int result = Delete(archive, "data\\a.txt", &ui);
        FailNthWrite(0);
        if (result == 1) break;
        ++failures;
        EXPECT_EQ(-1, result);
        ASSERT_EQ(before, ReadAll(archive));
        EXPECT_FALSE(Exists(s / "Quasp.~!~"));
    }
    EXPECT_GE(failures, 3);  // the tail of several pieces, and the total
    EXPECT_EQ(Without(before, listed[0], 100000 - 10), ReadAll(archive));
}

TEST(ArchiveDelete, CopyFileRange) {
    struct Case {
        const char* label;
        const char* source;  // null: no source file
        uint32_t start;
        uint32_t length;
        uint32_t result;
        const char* copied;  // null: no destination file
    };
    const Case cases[] = {
        {"middle", "0123456789", 2, 5, 7, "23456"},
        {"whole", "0123456789", 0, 10, 10, "0123456789"},
        {"past the end", "0123456789", 6, 100, 10, "6789"},
        {"length 0", "0123456789", 4, 0, 4, nullptr},
        {"start at the end", "0123456789", 10, 3, 0, nullptr},
        {"empty source", "", 0, 3, 0, nullptr},
        {"no source", nullptr, 0, 3, 0, nullptr},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.label);
        Scratch s;
        std::string source = s / "src.bin";
        if (c.source != nullptr) s.Write("src.bin", c.source);
        std::string dest = s / "made/for/it/dst.bin";
        EXPECT_EQ(c.result, CopyFileRange(source.c_str(), dest.c_str(), c.start, c.length));
        EXPECT_EQ(c.copied != nullptr ? c.copied : "<missing>", ReadAll(dest));
    }
    Scratch s;
    std::string source = s.Write("big.bin", std::string(100000, 'x') + "end");
    std::string dest = s.Write("dst.bin", "stale");
    EXPECT_EQ(100003u, CopyFileRange(source.c_str(), dest.c_str(), 99000, 5000));
    EXPECT_EQ(std::string(1000, 'x') + "end", ReadAll(dest));
}
