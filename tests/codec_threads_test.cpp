// The stream on worker threads: the same bytes, results and reports as the
// one-thread stream for every thread count, on whole files, damaged streams
// and failed writes.
#include <gtest/gtest.h>

#include <filesystem>
#include <random>
#include <string>

#include "codec/Stream.h"
#include "common/FileHelpers.h"
#include "tests/codec_support.h"

using namespace codec_support;
namespace fs = std::filesystem;

namespace {

const int kThreadCounts[] = {1, 2, 7, 0};

struct Outcome {
    int result;
    StreamReport report;
    Bytes output;
};

bool operator==(const Outcome& a, const Outcome& b)
{
    return a.result == b.result && a.report.sourceBytes == b.report.sourceBytes &&
           a.report.codedBytes == b.report.codedBytes && a.report.outputBytes == b.report.outputBytes &&
           a.output == b.output;
}

std::ostream& operator<<(std::ostream& os, const Outcome& o)
{
    return os << "result " << o.result << ", report " << o.report.sourceBytes << "/" << o.report.codedBytes
              << "/" << o.report.outputBytes << ", " << o.output.size() << " bytes out";
}

// Every test works in a fresh folder of its own.
class CodecThreads : public testing::Test {
protected:
    void SetUp() override
    {
        const testing::TestInfo* info = testing::UnitTest::GetInstance()->current_test_info();
        std::random_device random;
        dir_ = fs::temp_directory_path() /
               (std::string("zs_threads_") + info->name() + "_" + std::to_string(random()));
        fs::remove_all(dir_);
        fs::create_directories(dir_);
    }
    void TearDown() override
    {
        FailNthStreamWrite(0);
        std::error_code ec;
        fs::remove_all(dir_, ec);
    }
    std::string Path(const char* name) const { return (dir_ / name).string(); }

    // Runs one conversion of `input` (threads < 0: the one-thread call),
    // with the failWrite-th write and the failRead-th read made to fail.
    Outcome Run(bool decode, const Bytes& input, int threads, int failWrite = 0, int failRead = 0)
    {
        Outcome o = {0, {0, 0, 0}, Bytes()};
        EXPECT_TRUE(WriteWholeFile(Path("in"), input));
        FILE* in = fopen(Path("in").c_str(), "rb");
        FILE* out = fopen(Path("out").c_str(), "wb");
        EXPECT_TRUE(in && out);
        if (!in || !out)
            return o;
        FailNthStreamWrite(failWrite);
        FailNthRead(failRead);
        if (decode)
            o.result = threads < 0 ? DecodeStream(in, UINT32_MAX, out, &o.report)
                                   : DecodeStreamThreaded(in, UINT32_MAX, out, &o.report, threads);
        else
            o.result = threads < 0 ? EncodeStream(in, out, &o.report)
                                   : EncodeStreamThreaded(in, out, &o.report, threads);
        FailNthStreamWrite(0);
        FailNthRead(0);
        fclose(in);
        fclose(out);
        ReadWholeFile(Path("out"), &o.output);
        return o;
    }

    fs::path dir_;
};

std::vector<Bytes> Inputs()
{
    std::vector<Bytes> inputs = {Bytes(), Bytes(1, 'a'), RandomBytes(16384, 1), RandomBytes(16385, 2),
                                 Text(16384 * 5, 3), Mixed(300000, 4), Runs(100000, 5)};
    static const char* const kCorpus[] = {"alice29.txt", "fireworks.jpeg", "kppkn.gtb", "urls.10K"};
    for (const char* name : kCorpus) {
        Bytes file;
        if (ReadWholeFile(std::string(ZS_CORPUS_DIR) + "/" + name, &file))
            inputs.push_back(file);
    }
    return inputs;
}

TEST_F(CodecThreads, EveryThreadCountGivesTheSameStreamAndFileBack)
{
    for (const Bytes& data : Inputs()) {
        Outcome encoded = Run(false, data, -1);
        ASSERT_EQ(encoded.result, 0);
        Outcome decoded = Run(true, encoded.output, -1);
        ASSERT_EQ(decoded.output, data);
        for (int threads : kThreadCounts) {
            SCOPED_TRACE("threads " + std::to_string(threads) + ", " + std::to_string(data.size()) + " bytes");
            EXPECT_EQ(Run(false, data, threads), encoded);
            EXPECT_EQ(Run(true, encoded.output, threads), decoded);
        }
    }
}

// Damaged streams stop where the one-thread decoder stops, with its result
// and report.
TEST_F(CodecThreads, DamagedStreamsEndAsWithOneThread)
{
    Bytes data = Mixed(16384 * 6 + 100, 7);
    Bytes stream = Run(false, data, -1).output;
    std::vector<Bytes> damaged;
    for (size_t cut : {2, 4, 5, 6, 100, 16390, 40000})
        damaged.emplace_back(stream.begin(), stream.begin() + std::min(cut, stream.size() - 1));
    Bytes zeroLength = stream;  // the second block's length field made 0
    size_t second = 4 + 2 + (zeroLength[4] | zeroLength[5] << 8);
    zeroLength[second] = zeroLength[second + 1] = 0;
    damaged.push_back(zeroLength);
    Bytes tooLong = stream;
    tooLong[second] = 0xFF;
    tooLong[second + 1] = 0xFF;
    damaged.push_back(tooLong);
    Bytes badBlock = stream;  // a copy reaching before the start of the second block
    badBlock[second + 2] = 0x40;
    badBlock[second + 3] = 0xFF;
    badBlock[second + 4] = 0xFF;
    badBlock[second + 5] = 0xFF;
    badBlock[second + 6] = 0xFF;
    damaged.push_back(badBlock);
    // A short block in the middle: the first block again after the last one.
    Bytes shortFirst = Run(false, Bytes(data.begin(), data.begin() + 500), -1).output;
    Bytes shortThenMore = shortFirst;
    shortThenMore.insert(shortThenMore.end(), stream.begin() + 4, stream.end());
    damaged.push_back(shortThenMore);

    for (size_t k = 0; k < damaged.size(); ++k) {
        Outcome once = Run(true, damaged[k], -1);
        for (int threads : kThreadCounts) {
            SCOPED_TRACE("case " + std::to_string(k) + ", threads " + std::to_string(threads));
            EXPECT_EQ(Run(true, damaged[k], threads), once);
        }
    }
}

// A write that fails mid-stream ends the conversion with -1; the destination
// holds what was written before it and the report counts the blocks written
// whole, as with one thread.
TEST_F(CodecThreads, AFailedWriteEndsTheStreamAsWithOneThread)
{
    Bytes data = Text(16384 * 8 + 77, 11);
    Outcome encoded = Run(false, data, -1);
    ASSERT_EQ(encoded.result, 0);
    // The one-thread stream's writes: the magic, then each block's length and
    // its bytes.
    std::vector<size_t> writeEnds = {4};
    std::vector<size_t> blockEnds = {4};
    for (size_t at = 4; at < encoded.output.size();) {
        size_t len = encoded.output[at] | encoded.output[at + 1] << 8;
        writeEnds.push_back(at + 2);
        writeEnds.push_back(at + 2 + len);
        at += 2 + len;
        blockEnds.push_back(at);
    }
    for (int failAt : {1, 2, 3, 6, 9, (int)writeEnds.size()}) {
        size_t kept = failAt == 1 ? 0 : writeEnds[failAt - 2];
        size_t wholeBlocks = failAt < 2 ? 0 : (size_t)(failAt - 2) / 2;
        for (int threads : {2, 7}) {
            SCOPED_TRACE("write " + std::to_string(failAt) + " fails, threads " + std::to_string(threads));
            Outcome o = Run(false, data, threads, failAt);
            EXPECT_EQ(o.result, -1);
            EXPECT_EQ(o.output, Bytes(encoded.output.begin(), encoded.output.begin() + kept));
            EXPECT_EQ(o.report.outputBytes, failAt == 1 ? 0u : (uint32_t)blockEnds[wholeBlocks]);
            EXPECT_EQ(o.report.sourceBytes, (uint32_t)(wholeBlocks * 16384));
        }
    }
    // Decoding: each block's bytes are one write.
    for (int failAt : {1, 3, 9}) {
        for (int threads : {2, 7}) {
            SCOPED_TRACE("decoded write " + std::to_string(failAt) + " fails, threads " + std::to_string(threads));
            Outcome o = Run(true, encoded.output, threads, failAt);
            EXPECT_EQ(o.result, -1);
            EXPECT_EQ(o.output, Bytes(data.begin(), data.begin() + (failAt - 1) * 16384));
            EXPECT_EQ(o.report.outputBytes, (uint32_t)((failAt - 1) * 16384));
        }
    }
}

// A read that fails ends the stream with -2 once everything read before it
// is written, as with one thread; so does a stop request.
TEST_F(CodecThreads, AFailedReadEndsTheStreamAsWithOneThread)
{
    Bytes data = Mixed(16384 * 20 + 5, 13);
    for (int failAt : {1, 2, 9, 17, 21}) {
        Outcome once = Run(false, data, -1, 0, failAt);
        EXPECT_EQ(once.result, -2);
        for (int threads : {2, 7}) {
            SCOPED_TRACE("read " + std::to_string(failAt) + " fails, threads " + std::to_string(threads));
            EXPECT_EQ(Run(false, data, threads, 0, failAt), once);
        }
    }
    SetStopRequest(1);
    Outcome stopped = Run(false, data, 2);
    SetStopRequest(0);
    EXPECT_EQ(stopped.result, -2);
    EXPECT_EQ(stopped.output, Bytes({'K', 'L', 'Z', 'C'}));
}

}  // namespace
