// Deleting entries: the other entries stay byte for byte, the total drops by
// the deleted file's size, and no failure ever loses or changes the archive.
#include <gtest/gtest.h>

#include "archive_ops_support.h"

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
    EXPECT_EQ(0, Delete(s / "missing.qsp", "x", &ui));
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
