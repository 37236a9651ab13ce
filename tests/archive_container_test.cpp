// The ".qsp" container: byte order, the entry walk over good, cut and damaged
// archives, the archive test and the append writer.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "archive/format/Container.h"
#include "common/FileHelpers.h"
#include "tests/common_scratch.h"

namespace {

const uint64_t kTime = 0x01D2C3B4A5968778ULL;

// The one-file archive: notes\a.txt holding "abc", attributes 0x20.
std::string ExampleArchive() {
    return std::string("KQSP") + std::string("\x00\x00\x00\x20", 4) +
           std::string("\x01\xD2\xC3\xB4\xA5\x96\x87\x78", 8) + std::string("\x00\x00\x00\x0B", 4) +
           "notes\\a.txt" + std::string("\x00\x00\x00\x0A", 4) + "KLZC" +
           std::string("\x04\x00\x80\x61\x62\x63", 6) + std::string("\x00\x00\x00\x03", 4);
}

std::string Be32(uint32_t v) {
    uint8_t b[4];
    StoreBE32(b, v);
    return std::string((const char*)b, 4);
}

std::string Entry(const std::string& name, const std::string& data, uint32_t attributes = 0x20) {
    return Be32(attributes) + Be32(0) + Be32(1) + Be32((uint32_t)name.size()) + name +
           Be32((uint32_t)data.size()) + data;
}

struct Walked {
    std::vector<ArchiveEntry> entries;
    std::vector<std::string> data;
};

Walked WalkFile(const std::string& path, bool readData) {
    Walked walked;
    FILE* file = fopen(path.c_str(), "rb");
    if (file == nullptr) return walked;
    ArchiveWalk walk;
    ArchiveWalkBegin(&walk, file, 0, (uint32_t)FileLength(file));
    ArchiveEntry entry;
    while (ArchiveWalkNext(&walk, &entry)) {
        walked.entries.push_back(entry);
        std::string data;
        if (readData) {
            data.resize(entry.dataLength);
            data.resize(fread(&data[0], 1, entry.dataLength, file));
        }
        walked.data.push_back(data);
    }
    fclose(file);
    return walked;
}

TEST(ArchiveContainer, BigEndianNumbers) {
    const struct {
        uint32_t value;
        const char* bytes;
    } cases[] = {
        {0, "\x00\x00\x00\x00"},
        {3, "\x00\x00\x00\x03"},
        {0x12345678, "\x12\x34\x56\x78"},
        {0xFFFFFFFF, "\xFF\xFF\xFF\xFF"},
        {0x80000001, "\x80\x00\x00\x01"},
    };
    for (const auto& c : cases) {
        uint8_t b[4];
        StoreBE32(b, c.value);
        EXPECT_EQ(0, memcmp(b, c.bytes, 4)) << c.value;
        EXPECT_EQ(c.value, LoadBE32((const uint8_t*)c.bytes));
    }
}

TEST(ArchiveContainer, WriterProducesTheExampleByteForByte) {
    ScratchFolder scratch;
    std::string path = scratch.Write("new.qsp", "");  // an empty file is an empty archive
    FILE* file = fopen(path.c_str(), "r+b");
    ASSERT_NE(nullptr, file);
    uint32_t total = 99;
    ASSERT_EQ(1, ArchiveAppendBegin(file, &total));
    EXPECT_EQ(0u, total);
    ASSERT_EQ(1, WriteEntryHeader(file, 0x20, kTime, "notes\\a.txt", 10));
    ASSERT_EQ(10u, WriteBytes(file, "KLZC\x04\x00\x80\x61\x62\x63", 10));
    ASSERT_EQ(1, WriteArchiveTotal(file, total + 3));
    fclose(file);
    std::string bytes = ScratchFolder::Read(path);
    EXPECT_EQ(49u, bytes.size());
    EXPECT_EQ(ExampleArchive(), bytes);
}

TEST(ArchiveContainer, WalkReadsTheExampleAndAnEmptyArchive) {
    ScratchFolder scratch;
    Walked one = WalkFile(scratch.Write("one.qsp", ExampleArchive()), true);
    ASSERT_EQ(1u, one.entries.size());
    const ArchiveEntry& e = one.entries[0];
    EXPECT_EQ(0x20u, e.attributes);
    EXPECT_EQ(kTime, e.time);
    EXPECT_STREQ("notes\\a.txt", e.name);
    EXPECT_EQ(11u, e.nameLength);
    EXPECT_EQ(10u, e.dataLength);
    EXPECT_EQ(4u, e.entryOffset);
    EXPECT_EQ(35u, e.dataOffset);
    EXPECT_EQ(std::string("KLZC\x04\x00\x80\x61\x62\x63", 10), one.data[0]);

    std::string empty = std::string("KQSP") + Be32(0);
    EXPECT_TRUE(WalkFile(scratch.Write("empty.qsp", empty), true).entries.empty());

    FILE* file = fopen((scratch / "one.qsp").c_str(), "rb");
    uint32_t total = 0;
    EXPECT_EQ(1, ReadArchiveTotal(file, &total));
    EXPECT_EQ(3u, total);
    fclose(file);
}

TEST(ArchiveContainer, WalkGoesOnWhetherTheCallerReadsOrSkipsData) {
    ScratchFolder scratch;
    std::string archive = "KQSP" + Entry("a", "KLZC1") + Entry("empty", "") +
                          Entry("b\\a", "KLZC22") + Entry("a", "KLZC333") + Be32(7);
    std::string path = scratch.Write("many.qsp", archive);
    for (bool readData : {true, false}) {
        Walked walked = WalkFile(path, readData);
        ASSERT_EQ(4u, walked.entries.size());
        const char* names[] = {"a", "empty", "b\\a", "a"};  // duplicates are kept
        const uint32_t lengths[] = {5, 0, 6, 7};
        uint32_t offset = 4;
        for (size_t i = 0; i < 4; ++i) {
            EXPECT_STREQ(names[i], walked.entries[i].name);
            EXPECT_EQ(lengths[i], walked.entries[i].dataLength);
            EXPECT_EQ(offset, walked.entries[i].entryOffset);
            offset += 20 + walked.entries[i].nameLength + lengths[i];
        }
        if (readData) {
            EXPECT_EQ("KLZC333", walked.data[3]);
        }
    }
}

TEST(ArchiveContainer, CutArchiveShowsOnlyWholeEntries) {
    ScratchFolder scratch;
    std::string full = "KQSP" + Entry("first", "KLZC1") + Entry("second", "KLZC22") + Be32(3);
    const size_t firstEnd = 4 + 20 + 5 + 5;
    const size_t secondEnd = firstEnd + 20 + 6 + 6;
    for (size_t cut = 0; cut <= full.size(); ++cut) {
        size_t expected = cut >= secondEnd ? 2 : cut >= firstEnd ? 1 : 0;
        std::string path = scratch.Write("cut.qsp", full.substr(0, cut));
        EXPECT_EQ(expected, WalkFile(path, false).entries.size()) << "cut at " << cut;
    }
}

TEST(ArchiveContainer, WalkStopsAtDamagedLengths) {
    ScratchFolder scratch;
    std::string good = Entry("good", "KLZC");
    std::string name259(259, 'n');
    std::string name260(260, 'n');
    const struct {
        const char* what;
        std::string tail;
        size_t expected;
    } cases[] = {
        {"name of 259 bytes is valid", Entry(name259, "KLZC"), 2},
        {"name of 260 bytes", Entry(name260, "KLZC"), 1},
        {"huge name length", Be32(0x20) + Be32(0) + Be32(0) + Be32(0xFFFFFFF0) + "xx", 1},
        {"data past the end", Be32(0x20) + Be32(0) + Be32(0) + Be32(1) + "x" + Be32(1000) + "KLZC", 1},
        {"data length wraps 32 bits", Be32(0x20) + Be32(0) + Be32(0) + Be32(1) + "x" +
                                          Be32(0xFFFFFFFF) + "KLZC", 1},
    };
    for (const auto& c : cases) {
        std::string path = scratch.Write("damaged.qsp", "KQSP" + good + c.tail + Be32(0));
        Walked walked = WalkFile(path, false);
        EXPECT_EQ(c.expected, walked.entries.size()) << c.what;
        if (c.expected == 2) {
            EXPECT_EQ(name259, walked.entries[1].name);
        }
    }
}

TEST(ArchiveContainer, RecognisesArchivesByMagicOrEmptiness) {
    ScratchFolder scratch;
    const struct {
        const char* bytes;
        size_t size;
        int expected;
    } cases[] = {
        {"", 0, 1},          {"KQS", 3, 0},      {"KQSP", 4, 1},
        {"KQSPxxxx", 8, 1},  {"kqsp\0\0\0\0", 8, 0}, {"KLZC\0\0\0\0", 8, 0},
    };
    for (const auto& c : cases) {
        std::string path = scratch.Write("x.qsp", std::string(c.bytes, c.size));
        EXPECT_EQ(c.expected, IsArchiveFile(path.c_str())) << c.size << " bytes";
    }
    EXPECT_EQ(0, IsArchiveFile((scratch / "missing.qsp").c_str()));
    // A folder or a device reads as nothing, but it is no empty archive.
    scratch.Write("folder.qsp/inside.txt", "x");
    EXPECT_EQ(0, IsArchiveFile((scratch / "folder.qsp").c_str()));
    EXPECT_EQ(0, IsArchiveFile(kPathSeparator == '\\' ? "NUL" : "/dev/null"));
}

TEST(ArchiveContainer, AppendingKeepsEntriesAndReplacesTheTotal) {
    ScratchFolder scratch;
    std::string path = scratch.Write("old.qsp", ExampleArchive());
    FILE* file = fopen(path.c_str(), "r+b");
    ASSERT_NE(nullptr, file);
    uint32_t total = 0;
    ASSERT_EQ(1, ArchiveAppendBegin(file, &total));
    EXPECT_EQ(3u, total);
    ASSERT_EQ(1, WriteEntryHeader(file, 0x21, 1, "b.txt", 4));
    ASSERT_EQ(4u, WriteBytes(file, "KLZC", 4));
    ASSERT_EQ(1, WriteArchiveTotal(file, total + 10));
    fclose(file);

    std::string expected = ExampleArchive().substr(0, 45) + Be32(0x21) + Be32(0) + Be32(1) +
                           Be32(5) + "b.txt" + Be32(4) + "KLZC" + Be32(13);
    EXPECT_EQ(expected, ScratchFolder::Read(path));
}

TEST(ArchiveContainer, WriterRefusesLongNamesAndReportsFailedWrites) {
    ScratchFolder scratch;
    std::string path = scratch.Write("w.qsp", "");
    FILE* file = fopen(path.c_str(), "r+b");
    ASSERT_NE(nullptr, file);
    EXPECT_EQ(0, WriteEntryHeader(file, 0x20, 0, std::string(260, 'n').c_str(), 4));
    EXPECT_EQ(1, WriteEntryHeader(file, 0x20, 0, std::string(259, 'n').c_str(), 4));
    FailNthWrite(1);
    EXPECT_EQ(0, WriteEntryHeader(file, 0x20, 0, "a", 4));
    EXPECT_EQ(1, WriteArchiveTotal(file, 0));  // the hook fails one write only
    FailNthWrite(2);
    EXPECT_EQ(1, WriteArchiveTotal(file, 0));
    EXPECT_EQ(0, WriteArchiveTotal(file, 0));
    FailNthWrite(0);
    fclose(file);
}

}  // namespace
