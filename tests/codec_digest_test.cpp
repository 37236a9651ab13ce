// Golden digests of the coder's output. The same table must hold for the
// native build and the Windows build, so the two produce the same bytes for
// every corpus file and every generated input.
//
// To rewrite the table after a deliberate format change:
//   ZS_WRITE_CODEC_DIGESTS=tests/data/codec_digests.txt build/native/tests/codec_digest_test
#include <gtest/gtest.h>

#include <map>
#include <stdlib.h>
#include <string>

#include "codec/Block.h"
#include "tests/codec_support.h"

using namespace codec_support;

namespace {

// Corpus files are optional. Each one found adds a row named "corpus/" plus the file name; a
// missing file adds no row and is never looked up.
const char* const kCorpusFiles[] = {"alice29.txt", "asyoulik.txt", "fireworks.jpeg",
                                    "geo.protodata", "html", "html_x_4", "kppkn.gtb",
                                    "lcet10.txt", "paper-100k.pdf", "plrabn12.txt",
                                    "urls.10K"};

// The whole stream, built in memory from the block coder; each block is also
// decoded again and compared, so a decoder difference shows here too.
Bytes StreamOf(const Bytes& data, bool* roundTrips)
{
    // The stream is four magic bytes and then, for each block, its length as two bytes (low byte
    // first) followed by the block itself. A run of 20 bytes, for example, gives "07 00" and seven
    // block bytes.
    Bytes stream = {'K', 'L', 'Z', 'C'};
    // `block` has the compressor's full room and `back` has one block's worth; both live on the
    // stack for the whole call.
    uint8_t block[kBlockRoom];
    uint8_t back[kBlockSize];
    *roundTrips = true;
    // Pieces are kBlockSize long, except the last, which holds what is left. Empty data runs no
    // pass and returns the magic alone.
    for (size_t at = 0; at < data.size(); at += kBlockSize) {
        size_t n = data.size() - at < kBlockSize ? data.size() - at : (size_t)kBlockSize;
        uint16_t len = CompressBlock(data.data() + at, (uint16_t)n, block);
        stream.push_back((uint8_t)len);
        stream.push_back((uint8_t)(len >> 8));
        stream.insert(stream.end(), block, block + len);
        // Each block is decoded with a whole block of room, and the result must have both the
        // piece's length and its bytes. A difference only clears *roundTrips, so the stream and
        // its digest are still built in full.
        int got = DecompressBlock(block, len, back, kBlockSize);
        if (got != (int)n || memcmp(back, data.data() + at, n) != 0)
            *roundTrips = false;
    }
    return stream;
}

struct Input {
    std::string name;
    Bytes data;
};

std::vector<Input> GeneratedInputs()
{
    std::vector<Input> inputs;
    // The sizes sit on both sides of the block size and go up to many blocks. 16385, for instance,
    // leaves a second block of one byte.
    const size_t kSizes[] = {1, 5, 100, 4096, 16384, 16385, 50000, 200000};
    for (size_t n : kSizes) {
        for (uint64_t seed = 1; seed <= 2; ++seed) {
            // Names such as "gen/text-100-2" differ by kind, size and seed, so each one is a
            // distinct key into the table.
            std::string tail = std::to_string(n) + "-" + std::to_string(seed);
            inputs.push_back({"gen/random-" + tail, RandomBytes(n, seed)});
            inputs.push_back({"gen/runs-" + tail, Runs(n, seed)});
            inputs.push_back({"gen/text-" + tail, Text(n, seed)});
            inputs.push_back({"gen/mixed-" + tail, Mixed(n, seed)});
        }
    }
    return inputs;
}

// A row is the name, the stream size in decimal and the digest as 16 lowercase hex digits. The
// name must hold no space, because ReadTable keys each row by the text before its first space.
std::string FormatRow(const std::string& name, size_t streamSize, uint64_t digest)
{
    // snprintf cuts a row longer than 255 characters. Such a row would then not match a
    // full-length row.
    char line[256];
    snprintf(line, sizeof line, "%s %zu %016llx", name.c_str(), streamSize,
             (unsigned long long)digest);
    return line;
}

// Empty lines and lines starting with '#' are skipped, and '\r' is dropped, so a table with
// Windows line ends reads the same. Only text ending in '\n' becomes a row, so a final line with
// no newline is ignored.
std::map<std::string, std::string> ReadTable()
{
    std::map<std::string, std::string> rows;
    Bytes text;
    // The return value is not checked: a missing file leaves `text` empty and the map empty, which
    // the assertion after the call reports.
    ReadWholeFile(std::string(ZS_SOURCE_DIR) + "/tests/data/codec_digests.txt", &text);
    std::string line;
    for (uint8_t c : text) {
        if (c == '\n') {
            if (!line.empty() && line[0] != '#')
                rows[line.substr(0, line.find(' '))] = line;
            line.clear();
        } else if (c != '\r') {
            line += (char)c;
        }
    }
    return rows;
}

TEST(CodecDigest, OutputMatchesTheCheckedInTable)
{
    std::vector<Input> inputs = GeneratedInputs();
    bool haveCorpus = false;
    for (const char* name : kCorpusFiles) {
        Input in = {std::string("corpus/") + name, Bytes()};
        if (ReadWholeFile(std::string(ZS_CORPUS_DIR) + "/" + name, &in.data)) {
            haveCorpus = true;
            inputs.push_back(in);
        }
    }

    std::string written;
    std::vector<std::string> rows;
    for (const Input& in : inputs) {
        bool roundTrips = false;
        Bytes stream = StreamOf(in.data, &roundTrips);
        rows.push_back(FormatRow(in.name, stream.size(), Fnv1a64(stream)));
        written += rows.back() + "\n";
        EXPECT_TRUE(roundTrips) << in.name;
    }
    // The table is rewritten only when the variable is set and the corpus was found, so a run
    // without the corpus never writes a table that lacks the corpus rows. The comparison below
    // still reads the table under ZS_SOURCE_DIR, not the path just written.
    const char* out = getenv("ZS_WRITE_CODEC_DIGESTS");
    if (out && haveCorpus) {
        std::string text = "# name, stream size, FNV-1a 64 of the stream; see codec_digest_test.cpp\n";
        text += written;
        ASSERT_TRUE(WriteWholeFile(out, Bytes(text.begin(), text.end())));
    }

    std::map<std::string, std::string> table = ReadTable();
    ASSERT_FALSE(table.empty()) << "tests/data/codec_digests.txt is missing";
    // table[] inserts an empty string for a name the table lacks, so a missing row fails as a
    // mismatch. Rows in the table with no matching input are not checked.
    for (size_t k = 0; k < inputs.size(); ++k)
        EXPECT_EQ(rows[k], table[inputs[k].name]);
    // The skip comes after every comparison, so a failure in a generated input is still reported
    // when the corpus is absent.
    if (!haveCorpus)
        GTEST_SKIP() << "generated inputs checked; no corpus at " << ZS_CORPUS_DIR;
}

}  // namespace
