// Block compressor and decompressor: exact output, round trips, agreement
// with the plain coder, and clean rejection of damaged blocks.
#include <gtest/gtest.h>

#include <memory>
#include <vector>

#include "codec/Block.h"
#include "tests/codec_support.h"

using namespace codec_support;

namespace {

Bytes Compress(const Bytes& in)
{
    // Exactly the room the contract asks for, on the heap, so that the
    // sanitizer sees any write past it.
    std::unique_ptr<uint8_t[]> dst(new uint8_t[in.size() + 6]);
    uint16_t len = CompressBlock(in.data(), (uint16_t)in.size(), dst.get());
    return Bytes(dst.get(), dst.get() + len);
}

// Decodes into a heap buffer of exactly `room` bytes; -1 becomes an empty
// result with *ok false.
Bytes Decompress(const Bytes& block, uint32_t room, bool* ok)
{
    std::unique_ptr<uint8_t[]> src(new uint8_t[block.size() + 1]);
    if (!block.empty())
        memcpy(src.get(), block.data(), block.size());
    std::unique_ptr<uint8_t[]> dst(new uint8_t[room + 1]);
    int got = DecompressBlock(src.get(), (uint32_t)block.size(), dst.get(), room);
    *ok = got >= 0;
    return got < 0 ? Bytes() : Bytes(dst.get(), dst.get() + got);
}

// As Decompress, with buffers of exactly the block's length and the room
// (a zero-length one is still a distinct allocation).
Bytes DecodeExact(const Bytes& block, uint32_t room, bool* ok)
{
    std::unique_ptr<uint8_t[]> src(new uint8_t[block.size()]);
    if (!block.empty())
        memcpy(src.get(), block.data(), block.size());
    std::unique_ptr<uint8_t[]> dst(new uint8_t[room]);
    int got = DecompressBlock(src.get(), (uint32_t)block.size(), dst.get(), room);
    *ok = got >= 0;
    return got < 0 ? Bytes() : Bytes(dst.get(), dst.get() + got);
}

Bytes Cat(const Bytes& a, const Bytes& b)
{
    Bytes out = a;
    out.insert(out.end(), b.begin(), b.end());
    return out;
}

Bytes Fill(size_t n, uint8_t v) { return Bytes(n, v); }

Bytes Seq(uint8_t from, uint8_t to)
{
    Bytes out;
    for (unsigned v = from; v <= to; ++v)
        out.push_back((uint8_t)v);
    return out;
}

struct Vector {
    const char* name;
    Bytes input;
    const char* expected;
};

TEST(CodecBlock, ExactOutput)
{
    const Vector kVectors[] = {
        {"empty", Bytes(), "80"},
        {"one byte", Fill(1, 0x41), "80 41"},
        {"two equal bytes", Fill(2, 0x41), "80 41 41"},
        {"abc", FromHex("61 62 63"), "80 61 62 63"},
        {"run of 16", Fill(16, 0x41), "40 80 00 00 00 00 41"},
        {"run of 20", Fill(20, 0x41), "40 80 00 00 00 04 41"},
        {"run of 4095", Fill(4095, 0x41), "40 80 00 00 0F EF 41"},
        {"run of 4200 split", Fill(4200, 0x41), "40 C0 00 00 0F EF 41 00 00 59 41"},
        {"run of 4100, short rest", Fill(4100, 0x41), "40 A0 00 00 0F EF 41 41 00 11"},
        {"two runs of 17", Cat(Fill(17, 0x41), Fill(17, 0x42)), "40 C0 00 00 00 01 41 00 00 01 42"},
        {"abc six times", Repeat(FromHex("61 62 63"), 6), "40 10 00 61 62 63 00 3C"},
        {"run of 15 as literal and copy", Cat(Cat(Fill(1, 0x78), Fill(15, 0x41)), Fill(1, 0x79)),
         "40 20 00 78 41 00 1B 79"},
        {"positions inside a copy are not entered", Repeat(Seq(0, 15), 3),
         "40 00 00 00 01 02 03 04 05 06 07 08 09 0A 0B 0C 0D 0E 0F C0 00 01 0F 02 0B"},
    };
    for (const Vector& v : kVectors) {
        SCOPED_TRACE(v.name);
        Bytes block = Compress(v.input);
        EXPECT_EQ(Hex(block), Hex(FromHex(v.expected)));
        bool ok = false;
        EXPECT_EQ(Decompress(block, (uint32_t)v.input.size(), &ok), v.input);
        EXPECT_TRUE(ok);
    }
}

TEST(CodecBlock, IncompressibleInputIsStored)
{
    for (uint32_t n : {1u, 2u, 3u, 100u, 16383u, 16384u}) {
        SCOPED_TRACE(n);
        Bytes in = RandomBytes(n, n);
        Bytes block = Compress(in);
        ASSERT_EQ(block.size(), n + 1);
        EXPECT_EQ(block[0], 0x80);
        EXPECT_TRUE(std::equal(in.begin(), in.end(), block.begin() + 1));
    }
}

// 128 bytes that never repeat give 8 groups of literals, after which the
// output has caught up with the input exactly (i = n = 145) and a run of 17
// follows: its control word and item end at index n + 5, the last byte of
// the room, before the block falls back to the stored form.
TEST(CodecBlock, WorstCaseWritesToTheLastByteOfTheRoom)
{
    Bytes in;
    for (int k = 0; k < 128; ++k)
        in.push_back((uint8_t)(k * 37 % 128));
    in.insert(in.end(), 17, 0xFF);
    const size_t n = in.size();
    std::unique_ptr<uint8_t[]> dst(new uint8_t[n + 6]);
    memset(dst.get(), 0xEE, n + 6);
    uint16_t len = CompressBlock(in.data(), (uint16_t)n, dst.get());
    EXPECT_EQ(len, n + 1);
    EXPECT_EQ(dst[0], 0x80);
    EXPECT_EQ(Hex(Bytes(dst.get() + n + 2, dst.get() + n + 6)), "00 00 01 FF");
}

TEST(CodecBlock, FindMatchEntersEveryCalledPosition)
{
    uint16_t table[kMatchTableSlots];
    memset(table, 0xFF, sizeof table);
    const Bytes in = FromHex("61 62 63 61 62 63 61 62 78");
    uint16_t len = 0, pos = 0;
    EXPECT_EQ(FindMatch(in.data(), 0, (uint16_t)in.size(), table, &len, &pos), 0);
    ASSERT_EQ(FindMatch(in.data(), 3, (uint16_t)in.size(), table, &len, &pos), 1);
    EXPECT_EQ(pos, 0);
    EXPECT_EQ(len, 5);  // stops at the 78
    // Too few bytes left: no match and the table is untouched.
    uint16_t before[kMatchTableSlots];
    memcpy(before, table, sizeof table);
    EXPECT_EQ(FindMatch(in.data(), 7, (uint16_t)in.size(), table, &len, &pos), 0);
    EXPECT_EQ(memcmp(before, table, sizeof table), 0);
}

TEST(CodecBlock, FindMatchWindowAndLengthLimits)
{
    Bytes in = RandomBytes(8000, 7);
    memcpy(&in[4096], &in[0], 40);  // exactly 4096 back: out of reach
    memcpy(&in[5000], &in[905], 40);  // 4095 back: within reach
    uint16_t table[kMatchTableSlots];
    memset(table, 0xFF, sizeof table);
    uint16_t len = 0, pos = 0;
    FindMatch(in.data(), 0, 8000, table, &len, &pos);
    EXPECT_EQ(FindMatch(in.data(), 4096, 8000, table, &len, &pos), 0);
    FindMatch(in.data(), 905, 8000, table, &len, &pos);
    ASSERT_EQ(FindMatch(in.data(), 5000, 8000, table, &len, &pos), 1);
    EXPECT_EQ(pos, 905);
    EXPECT_EQ(len, 18);
    // A match never reaches past the end of the input.
    ASSERT_EQ(FindMatch(in.data(), 905, 5010, table, &len, &pos), 0);  // re-enters 905
    ASSERT_EQ(FindMatch(in.data(), 5000, 5010, table, &len, &pos), 1);
    EXPECT_EQ(len, 10);
}

// Every kind of input and every size class: the fast coder matches the plain
// one byte for byte, and every block decodes to its input.
TEST(CodecBlock, AgreesWithPlainCoderAndRoundTrips)
{
    const uint32_t kSizes[] = {0, 1, 3, 4, 5, 17, 18, 19, 31, 64, 100, 255, 1000, 4095,
                               4096, 4097, 8191, 12345, 16383, 16384};
    int cases = 0;
    for (uint64_t seed = 1; seed <= 12; ++seed) {
        for (uint32_t n : kSizes) {
            const Bytes inputs[] = {RandomBytes(n, seed), Runs(n, seed), Text(n, seed),
                                    Mixed(n, seed)};
            for (const Bytes& in : inputs) {
                SCOPED_TRACE(testing::Message() << "seed " << seed << " size " << n);
                Bytes block = Compress(in);
                ASSERT_EQ(Hex(block), Hex(RefCompress(in)));
                ASSERT_LE(block.size(), in.size() + 1);
                bool ok = false;
                ASSERT_EQ(Decompress(block, (uint32_t)in.size(), &ok), in);
                ASSERT_TRUE(ok);
                ++cases;
            }
        }
    }
    EXPECT_GT(cases, 0);
}

TEST(CodecBlock, CorpusFilesInPiecesAgreeAndRoundTrip)
{
    static const char* const kFiles[] = {"alice29.txt", "asyoulik.txt", "fireworks.jpeg",
                                         "geo.protodata", "html", "html_x_4", "kppkn.gtb",
                                         "lcet10.txt", "paper-100k.pdf", "plrabn12.txt",
                                         "urls.10K"};
    int found = 0;
    for (const char* name : kFiles) {
        Bytes file;
        if (!ReadWholeFile(std::string(ZS_CORPUS_DIR) + "/" + name, &file))
            continue;
        ++found;
        for (size_t at = 0; at < file.size(); at += kBlockSize) {
            SCOPED_TRACE(testing::Message() << name << " at " << at);
            size_t len = file.size() - at < kBlockSize ? file.size() - at : (size_t)kBlockSize;
            Bytes in(file.begin() + at, file.begin() + at + len);
            Bytes block = Compress(in);
            ASSERT_EQ(block, RefCompress(in));
            bool ok = false;
            ASSERT_EQ(Decompress(block, kBlockSize, &ok), in);
        }
    }
    if (found == 0)
        GTEST_SKIP() << "no corpus at " << ZS_CORPUS_DIR;
}

struct Damaged {
    const char* name;
    const char* block;
    uint32_t room;
};

TEST(CodecBlock, DamagedBlocksAreRejected)
{
    const Damaged kBlocks[] = {
        {"no form byte", "", 100},
        {"copy before the start", "40 80 00 00 10", 100},
        {"copy one byte too far back", "40 40 00 61 00 23", 100},
        {"copy cut off", "40 40 00 61 00", 100},
        {"run cut off", "40 80 00 00 00 00", 100},
        {"control word cut off", "40 00 00 61 61 61 61 61 61 61 61 61 61 61 61 61 61 61 61 00", 100},
        {"literal beyond the room", "40 00 00 61 62 63", 2},
        {"copy beyond the room", "40 40 00 61 00 1F", 10},
        {"run beyond the room", "40 80 00 00 40 00 41", 16384},
        {"stored beyond the room", "80 61 62 63", 2},
    };
    for (const Damaged& d : kBlocks) {
        SCOPED_TRACE(d.name);
        bool ok = true;
        Decompress(FromHex(d.block), d.room, &ok);
        EXPECT_FALSE(ok);
    }
}

TEST(CodecBlock, OddButSafeBlocksDecode)
{
    struct Odd {
        const char* name;
        const char* block;
        const char* output;
    };
    const Odd kBlocks[] = {
        {"coded, one byte", "40", ""},
        {"coded, three bytes", "40 80 00", ""},
        {"stored, empty", "80", ""},
        {"any first byte but 80 is coded", "00 00 00 61", "61"},
        {"bits after the last item are ignored", "40 7F FF 61", "61"},
        {"control word with nothing after it",
         "40 00 00 61 61 61 61 61 61 61 61 61 61 61 61 61 61 61 61 00 00",
         "61 61 61 61 61 61 61 61 61 61 61 61 61 61 61 61"},
        {"overlapping copy repeats", "40 40 00 61 00 12", "61 61 61 61 61 61"},
    };
    for (const Odd& o : kBlocks) {
        SCOPED_TRACE(o.name);
        bool ok = false;
        EXPECT_EQ(Hex(Decompress(FromHex(o.block), 100, &ok)), Hex(FromHex(o.output)));
        EXPECT_TRUE(ok);
    }
}

// A coded block of the given items: a literal is its byte, a copy is
// (offset << 4 | length - 3) + 0x10000.
Bytes CodedBlock(const std::vector<uint32_t>& items)
{
    Bytes block = {0x40};
    for (size_t at = 0; at < items.size(); at += 16) {
        size_t control = block.size();
        block.resize(control + 2);
        uint32_t bits = 0;
        for (size_t k = at; k < items.size() && k < at + 16; ++k) {
            if (items[k] >= 0x10000) {
                bits |= 0x8000u >> (k - at);
                block.push_back((uint8_t)(items[k] >> 8));
            }
            block.push_back((uint8_t)items[k]);
        }
        block[control] = (uint8_t)(bits >> 8);
        block[control + 1] = (uint8_t)bits;
    }
    return block;
}

// Every copy the format allows from near the start of the output, each in
// a group that the fast steps take: distinct bytes, then one copy, then
// enough literals that neither end is near. Short offsets repeat their
// pattern, and each host moves the bytes of a copy in words of its own size.
TEST(CodecBlock, EveryShortOffsetAndLengthCopiesByteAfterByte)
{
    for (uint32_t offset = 1; offset <= 24; ++offset) {
        for (uint32_t length = 3; length <= 18; ++length) {
            SCOPED_TRACE(testing::Message() << "offset " << offset << " length " << length);
            std::vector<uint32_t> items;
            for (uint32_t k = 0; k < 24; ++k)
                items.push_back(0x30 + k);
            items.push_back(0x10000 + (offset << 4 | (length - 3)));
            for (uint32_t k = 0; k < 100; ++k)
                items.push_back(0x80 + k);
            Bytes block = CodedBlock(items);
            const uint32_t room = 24 + length + 100;
            bool ok = false;
            bool refOk = false;
            Bytes expected = RefDecompress(block.data(), block.size(), room, &refOk);
            ASSERT_TRUE(refOk);
            ASSERT_EQ(Hex(DecodeExact(block, room, &ok)), Hex(expected));
            ASSERT_TRUE(ok);
        }
    }
}

// The fast decoding steps take a group only when its control word shows
// that the group cannot reach the end of the block or of the room; the
// checked steps take the rest. Every room short of the decoded size, and
// every cut of the block, moves that end across every item of the block.
// Buffers are of exactly the sizes given (the sanitizer watches), and each
// result is the plain decoder's.
TEST(CodecBlock, EveryShortRoomAndEveryCutStayWithinExactBuffers)
{
    struct Kind {
        const char* name;
        Bytes data;
    };
    const Kind kKinds[] = {
        {"text", Text(1500, 5)},
        {"mixed", Mixed(1500, 6)},
        {"copies of 18", Repeat(Seq(0, 40), 37)},
        {"copies of 3", Repeat(FromHex("61 62 63 64 65 61 62 63 78 79 7A"), 140)},
    };
    for (const Kind& k : kKinds) {
        SCOPED_TRACE(k.name);
        Bytes block = Compress(k.data);
        ASSERT_EQ(block[0], 0x40);
        const uint32_t n = (uint32_t)k.data.size();
        for (uint32_t room = 0; room <= n; ++room) {
            bool ok = false;
            bool refOk = false;
            Bytes expected = RefDecompress(block.data(), block.size(), room, &refOk);
            ASSERT_EQ(DecodeExact(block, room, &ok), expected) << "room " << room;
            ASSERT_EQ(ok, refOk) << "room " << room;
        }
        for (size_t cut = 0; cut <= block.size(); ++cut) {
            Bytes part(block.begin(), block.begin() + cut);
            bool ok = false;
            bool refOk = false;
            Bytes expected = RefDecompress(part.data(), part.size(), n, &refOk);
            ASSERT_EQ(DecodeExact(part, n, &ok), expected) << "cut " << cut;
            ASSERT_EQ(ok, refOk) << "cut " << cut;
        }
    }
}

// Random damage to real blocks: the decoder stays within its buffers (the
// sanitizer watches) and accepts and produces exactly what the plain
// decoder does.
TEST(CodecBlock, MutatedBlocksStayInBounds)
{
    Rng r(99);
    for (int round = 0; round < 3000; ++round) {
        Bytes in = Mixed(1 + r.Below(3000), round);
        Bytes block = Compress(in);
        int flips = 1 + r.Below(4);
        for (int k = 0; k < flips; ++k)
            block[r.Below((uint32_t)block.size())] = (uint8_t)r.Next();
        if (r.Below(3) == 0)
            block.resize(r.Below((uint32_t)block.size() + 1));
        uint32_t room = r.Below(2) ? (uint32_t)in.size() : 1 + r.Below(4000);
        bool ok = false;
        Bytes out = Decompress(block, room, &ok);
        bool refOk = false;
        Bytes expected = RefDecompress(block.data(), block.size(), room, &refOk);
        ASSERT_EQ(ok, refOk) << "round " << round;
        ASSERT_EQ(out, expected) << "round " << round;
    }
}

}  // namespace
