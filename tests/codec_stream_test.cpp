// The "KLZC" file stream: exact streams, whole-file round trips, the decoder's
// handling of cut and damaged streams, and failed writes.
#include <gtest/gtest.h>

#include <filesystem>
#include <random>
#include <string>

#include "codec/Block.h"
#include "codec/Stream.h"
#include "common/FileHelpers.h"
#include "tests/codec_support.h"

using namespace codec_support;
namespace fs = std::filesystem;

namespace {

// Every test works in a fresh folder of its own.
class CodecStream : public testing::Test {
protected:
    // Runs before each test. Every path from Path() lies under the folder made here, and TearDown
    // removes it.
    void SetUp() override
    {
        const testing::TestInfo* info = testing::UnitTest::GetInstance()->current_test_info();
        // The name carries a random part: several build trees may run the
        // same test at once.
        std::random_device random;
        // The folder name joins the test's name with a random number, so two runs of one test do
        // not share files.
        dir_ = fs::temp_directory_path() /
               (std::string("zs_codec_") + info->name() + "_" + std::to_string(random()));
        // Anything left under the same name is cleared first, so each test starts from an empty
        // folder.
        fs::remove_all(dir_);
        fs::create_directories(dir_);
    }
    void TearDown() override
    {
        std::error_code ec;
        // The error_code overload reports failure through `ec` instead of throwing, so a folder
        // that cannot be removed does not fail the test.
        fs::remove_all(dir_, ec);
    }
    std::string Path(const char* name) const { return (dir_ / name).string(); }

    // Compresses `data` with mode 0; returns the result and the stream.
    int Encode(const Bytes& data, Bytes* stream)
    {
        // Encode always uses the names "in" and "in.klzc". Later tests open these files again
        // after calling it.
        EXPECT_TRUE(WriteWholeFile(Path("in"), data));
        int result = StreamFile(kStreamCompress, Path("in").c_str(), Path("in.klzc").c_str());
        EXPECT_TRUE(ReadWholeFile(Path("in.klzc"), stream));
        return result;
    }

    // Decodes `stream` with DecodeStreamFile; returns its result and output.
    int Decode(const Bytes& stream, Bytes* out)
    {
        EXPECT_TRUE(WriteWholeFile(Path("s.klzc"), stream));
        // Decode always writes to "out", so each call replaces what the last one wrote.
        int result = DecodeStreamFile(Path("s.klzc").c_str(), Path("out").c_str());
        EXPECT_TRUE(ReadWholeFile(Path("out"), out));
        return result;
    }

    fs::path dir_;
};

// The expected result compares the block bytes (without the magic and the length fields) to the
// input size as a percentage. Four block bytes for 3 input bytes give 133, 7 for 20 give 35, and
// 24 for 16385 give 0. Empty input gives -1 and a stream that is only the magic.
TEST_F(CodecStream, ExactStreamsAndPercentages)
{
    struct Case {
        const char* name;
        Bytes input;
        const char* stream;  // after the magic
        int result;
    };
    // The run of 16385 becomes a coded block of 22 bytes for the first 16384 bytes, then a stored
    // block "80 41" of length 2 for the last byte.
    const Case kCases[] = {
        {"abc", FromHex("61 62 63"), "04 00 80 61 62 63", 133},
        {"run of 20", Bytes(20, 0x41), "07 00 40 80 00 00 00 04 41", 35},
        {"run of 16385", Bytes(16385, 0x41),
         "16 00 40 F4 00 00 0F EF 41 00 0F EF 41 00 0F EF 41 00 0F EF 41 41 00 10 02 00 80 41", 0},
        {"empty", Bytes(), "", -1},
    };
    for (const Case& c : kCases) {
        SCOPED_TRACE(c.name);
        Bytes stream;
        EXPECT_EQ(Encode(c.input, &stream), c.result);
        Bytes expected = Bytes{'K', 'L', 'Z', 'C'};
        Bytes rest = FromHex(c.stream);
        expected.insert(expected.end(), rest.begin(), rest.end());
        EXPECT_EQ(Hex(stream), Hex(expected));
    }
}

TEST_F(CodecStream, PrintsTheAddedLine)
{
    ASSERT_TRUE(WriteWholeFile(Path("in"), Bytes(20, 0x41)));
    testing::internal::CaptureStdout();
    int result = StreamFile(kStreamCompress, Path("in").c_str(), Path("out").c_str());
    // stdout is flushed first, so text still buffered by the C library is in the capture before it
    // is read.
    fflush(stdout);
    std::string printed = testing::internal::GetCapturedStdout();
    EXPECT_EQ(result, 35);
    // The printed sizes are the input and the block bytes, as in the result: 20 bytes give 7 bytes
    // and 35%.
    EXPECT_EQ(printed, "Added: " + Path("in") + " 20 bytes -> 7 bytes 35%\n");
}

TEST_F(CodecStream, WholeFilesRoundTrip)
{
    // The sizes cover empty input, a few bytes, each side of one block, whole blocks, and several
    // blocks with a short tail.
    const size_t kSizes[] = {0, 1, 2, 3, 4, 16383, 16384, 16385, 2 * 16384, 3 * 16384 + 77};
    for (size_t n : kSizes) {
        for (int kind = 0; kind < 3; ++kind) {
            SCOPED_TRACE(testing::Message() << "size " << n << " kind " << kind);
            Bytes data = kind == 0 ? Mixed(n, n) : kind == 1 ? RandomBytes(n, n) : Text(n, n);
            Bytes stream;
            Encode(data, &stream);
            // Even empty input yields the four-byte magic.
            ASSERT_GE(stream.size(), 4u);
            // Mode 1 always answers -1; the destination tells the outcome.
            EXPECT_EQ(StreamFile(kStreamDecompress, Path("in.klzc").c_str(), Path("back").c_str()), -1);
            Bytes back;
            ASSERT_TRUE(ReadWholeFile(Path("back"), &back));
            EXPECT_EQ(back, data);
            // DecodeStreamFile answers 0 when the whole stream decodes.
            EXPECT_EQ(Decode(stream, &back), 0);
            EXPECT_EQ(back, data);
        }
    }
}

TEST_F(CodecStream, CutStreamDecodesUpToTheLastWholeBlock)
{
    Bytes data = Mixed(3 * 16384 + 500, 5);
    Bytes stream;
    Encode(data, &stream);
    // Where each block's length field starts.
    std::vector<size_t> starts;
    // Starts after the magic at index 4. Each step skips the two-byte length field plus the
    // little-endian length it holds. 3 × 16384 + 500 bytes make four blocks.
    for (size_t at = 4; at < stream.size(); at += 2 + (stream[at] | stream[at + 1] << 8))
        starts.push_back(at);
    ASSERT_EQ(starts.size(), 4u);
    for (size_t b = 0; b < starts.size(); ++b) {
        for (size_t extra : {1, 2, 3, 40}) {
            SCOPED_TRACE(testing::Message() << "block " << b << " cut after " << extra);
            // Keeping 1 byte leaves half a length field, 2 a length with no block after it, and 3
            // or 40 a block cut short. Each case must give result 1 and exactly the b blocks
            // before the cut.
            Bytes cut(stream.begin(), stream.begin() + starts[b] + extra);
            Bytes out;
            EXPECT_EQ(Decode(cut, &out), 1);
            EXPECT_EQ(out, Bytes(data.begin(), data.begin() + b * 16384));
        }
    }
}

TEST_F(CodecStream, DecodeStreamStopsAtItsLimit)
{
    // A stream between other bytes, as it sits inside an archive.
    Bytes data = Text(40000, 3);
    Bytes stream;
    Encode(data, &stream);
    Bytes file = Bytes(10, 0xEE);
    file.insert(file.end(), stream.begin(), stream.end());
    file.insert(file.end(), 100, 0x00);
    ASSERT_TRUE(WriteWholeFile(Path("archive"), file));

    FILE* in = fopen(Path("archive").c_str(), "rb");
    FILE* out = fopen(Path("out").c_str(), "wb");
    ASSERT_TRUE(in && out);
    // Skips the ten filler bytes, so reading starts at the magic.
    fseek(in, 10, SEEK_SET);
    StreamReport report = {0, 0, 0};
    // With the limit equal to the stream's size, decoding stops exactly at its end, leaving the
    // trailing zero bytes unread, as the ftell check shows.
    EXPECT_EQ(DecodeStream(in, (uint32_t)stream.size(), out, &report), 0);
    EXPECT_EQ(ftell(in), (long)(10 + stream.size()));
    EXPECT_EQ(report.sourceBytes, stream.size());
    EXPECT_EQ(report.outputBytes, data.size());
    // The same stream with a limit that cuts its last block.
    fseek(in, 10, SEEK_SET);
    // A limit one byte short cuts the third of the stream's three blocks (40000 = 2 × 16384 +
    // 7232). The decoder answers 1 after writing the first two blocks, and `report` now holds this
    // second call's counts.
    EXPECT_EQ(DecodeStream(in, (uint32_t)stream.size() - 1, out, &report), 1);
    EXPECT_EQ(report.outputBytes, 2u * 16384);
    fclose(in);
    fclose(out);
    Bytes back;
    ASSERT_TRUE(ReadWholeFile(Path("out"), &back));
    // `out` stays open across both calls, so the file holds all the data followed by the first two
    // blocks again.
    EXPECT_EQ(back.size(), data.size() + 2u * 16384);
    EXPECT_TRUE(std::equal(data.begin(), data.end(), back.begin()));
}

std::string DataDir(const char* kind)
{
    return std::string(ZS_SOURCE_DIR) + "/tests/data/codec_streams/" + kind;
}

// Every saved .klzc must decode with 0. With a matching .out file the output must equal it;
// without one, encoding the output again must give back the saved stream byte for byte.
TEST_F(CodecStream, SavedGoodStreamsDecode)
{
    int seen = 0;
    for (const auto& entry : fs::directory_iterator(DataDir("good"))) {
        if (entry.path().extension() != ".klzc")
            continue;
        SCOPED_TRACE(entry.path().filename().string());
        ++seen;
        Bytes stream, out, expected;
        ASSERT_TRUE(ReadWholeFile(entry.path().string(), &stream));
        EXPECT_EQ(Decode(stream, &out), 0);
        fs::path outFile = entry.path();
        outFile.replace_extension(".out");
        if (ReadWholeFile(outFile.string(), &expected)) {
            EXPECT_EQ(out, expected);
        } else {
            Bytes again;
            Encode(out, &again);
            EXPECT_EQ(Hex(again), Hex(stream));
        }
    }
    EXPECT_GE(seen, 5);
}

// Every saved stream here must give 1. The output must equal a matching .out if there is one;
// "full-then-cut.klzc" must give one whole block of 16384 'A' bytes; any other file must give
// nothing.
TEST_F(CodecStream, SavedDamagedStreamsAreRejected)
{
    int seen = 0;
    for (const auto& entry : fs::directory_iterator(DataDir("bad"))) {
        if (entry.path().extension() != ".klzc")
            continue;
        SCOPED_TRACE(entry.path().filename().string());
        ++seen;
        Bytes stream, out, expected;
        ASSERT_TRUE(ReadWholeFile(entry.path().string(), &stream));
        EXPECT_EQ(Decode(stream, &out), 1);
        fs::path outFile = entry.path();
        outFile.replace_extension(".out");
        if (ReadWholeFile(outFile.string(), &expected))
            EXPECT_EQ(out, expected);
        else if (entry.path().filename() == "full-then-cut.klzc")
            EXPECT_EQ(out, Bytes(16384, 0x41));
        else
            EXPECT_TRUE(out.empty());
    }
    EXPECT_GE(seen, 8);
}

TEST_F(CodecStream, MissingFilesFail)
{
    ASSERT_TRUE(WriteWholeFile(Path("in"), Bytes(100, 1)));
    std::string missing = Path("no such file");
    std::string badDest = Path("no folder") + "/out";
    EXPECT_EQ(StreamFile(kStreamCompress, missing.c_str(), Path("out").c_str()), -1);
    EXPECT_FALSE(fs::exists(Path("out")));  // nothing is created without a source
    EXPECT_EQ(StreamFile(kStreamCompress, Path("in").c_str(), badDest.c_str()), -1);
    EXPECT_EQ(DecodeStreamFile(missing.c_str(), Path("out").c_str()), -1);
    EXPECT_EQ(DecodeStreamFile(Path("in").c_str(), badDest.c_str()), -1);
    // A mode other than compress or decompress is refused with -1.
    EXPECT_EQ(StreamFile(7, Path("in").c_str(), Path("out").c_str()), -1);
}

TEST_F(CodecStream, FailedWritesAreReported)
{
    // Writes to /dev/full fail for lack of space. Systems without it skip the test.
    FILE* full = fopen("/dev/full", "wb");
    if (!full)
        GTEST_SKIP() << "no device that refuses writes";
    Bytes data = Mixed(70000, 9);
    Bytes stream;
    Encode(data, &stream);
    FILE* in = fopen(Path("in").c_str(), "rb");
    ASSERT_TRUE(in);
    // EncodeStream answers -1 when writing fails; a NULL report is accepted.
    EXPECT_EQ(EncodeStream(in, full, NULL), -1);
    fclose(in);
    in = fopen(Path("in.klzc").c_str(), "rb");
    ASSERT_TRUE(in);
    // A limit of UINT32_MAX is larger than the stream, so decoding runs until the write fails.
    EXPECT_EQ(DecodeStream(in, UINT32_MAX, full, NULL), -1);
    fclose(in);
    fclose(full);
    // The file-level calls pass the failure on as -1.
    EXPECT_EQ(StreamFile(kStreamCompress, Path("in").c_str(), "/dev/full"), -1);
    EXPECT_EQ(DecodeStreamFile(Path("in.klzc").c_str(), "/dev/full"), -1);
}

// A read error is not the end of the data: the encoder says so instead of
// leaving a stream that looks whole and holds part of the file.
TEST_F(CodecStream, ReadErrorsAreReported)
{
    Bytes data = Mixed(40000, 4);  // three pieces
    Bytes stream;
    Encode(data, &stream);
    // For each nth from 1 to 3, EncodeStream must answer -2. FailNthRead(0) is called right after
    // each attempt, before the files are closed.
    for (int nth = 1; nth <= 3; ++nth) {
        FILE* in = fopen(Path("in").c_str(), "rb");
        FILE* out = fopen(Path("out").c_str(), "wb");
        ASSERT_TRUE(in && out);
        FailNthRead(nth);
        EXPECT_EQ(EncodeStream(in, out, NULL), -2) << nth;
        FailNthRead(0);
        fclose(in);
        fclose(out);
    }
    FailNthRead(2);
    // At the file level the same failure is answered with -1.
    EXPECT_EQ(StreamFile(kStreamCompress, Path("in").c_str(), Path("out").c_str()), -1);
    FailNthRead(0);
}

}  // namespace
