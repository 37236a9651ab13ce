// Throughput of the block coder over 16384-byte blocks, with the default
// compressor of LZ4 measured on the same blocks in the same process so that
// the figures read as ratios. The same program builds natively and as a
// Windows program (LZ4 then built from its sources by the same compiler), and
// both print the same table.
//
// Inputs: the files of FOLDER (the first argument), else of the folder named
// by the environment variable ZS_CORPUS_DIR, else of the shared corpus when
// it exists, else generated runs, random bytes and text. Each file is one
// row; the row "all" is every block of every file.
//
//   codec_bench [FOLDER] [--rounds N] [--all]
//
// Each figure is the best of N rounds (default 5); in a round our coder and
// LZ4 take turns of 0.1 s of the thread's processor time until each has had
// 0.5 s. --all prints the "all" row alone.
#include <lz4.h>

#include <dirent.h>
#include <stdio.h>
#include <stdlib.h>
#include <string.h>

#include <algorithm>
#include <string>
#include <vector>

#include "bench/CpuClock.h"
#include "codec/Block.h"

namespace {

using Bytes = std::vector<uint8_t>;

struct Set {
    std::string name;
    std::vector<Bytes> blocks;
    size_t bytes = 0;
};

bool ReadFile(const std::string& path, Bytes* out)
{
    FILE* f = fopen(path.c_str(), "rb");
    if (!f)
        return false;
    uint8_t buf[65536];
    size_t got;
    while ((got = fread(buf, 1, sizeof buf, f)) > 0)
        out->insert(out->end(), buf, buf + got);
    fclose(f);
    return true;
}

void Cut(const Bytes& data, Set* set)
{
    for (size_t at = 0; at < data.size(); at += kBlockSize) {
        size_t n = std::min(data.size() - at, (size_t)kBlockSize);
        set->blocks.emplace_back(data.begin() + at, data.begin() + at + n);
        set->bytes += n;
    }
}

uint32_t g_seed = 12345;
uint32_t Next()
{
    g_seed ^= g_seed << 13;
    g_seed ^= g_seed >> 17;
    g_seed ^= g_seed << 5;
    return g_seed;
}

std::vector<Set> Generated()
{
    std::vector<Set> sets(3);
    sets[0].name = "gen-runs";
    sets[1].name = "gen-random";
    sets[2].name = "gen-text";
    Bytes runs, random, text;
    while (runs.size() < (1u << 20)) {
        uint32_t len = 1 + Next() % 300;
        runs.insert(runs.end(), len, (uint8_t)(Next() % 4));
    }
    for (int k = 0; k < (1 << 20); ++k)
        random.push_back((uint8_t)Next());
    static const char* const kWords[] = {"the ", "of ", "and ", "archive ", "window ",
                                         "compress ", "folder ", "entry ", ".\n", ", "};
    while (text.size() < (1u << 20)) {
        const char* w = kWords[Next() % 10];
        text.insert(text.end(), w, w + strlen(w));
    }
    Cut(runs, &sets[0]);
    Cut(random, &sets[1]);
    Cut(text, &sets[2]);
    return sets;
}

std::vector<Set> LoadFolder(const std::string& folder)
{
    std::vector<Set> sets;
    DIR* dir = opendir(folder.c_str());
    if (!dir)
        return sets;
    std::vector<std::string> names;
    while (dirent* e = readdir(dir)) {
        std::string name = e->d_name;
        if (name[0] != '.' && name != "README.md")
            names.push_back(name);
    }
    closedir(dir);
    std::sort(names.begin(), names.end());
    for (const std::string& name : names) {
        Set set;
        set.name = name;
        Bytes file;
        if (ReadFile(folder + "/" + name, &file) && !file.empty()) {
            Cut(file, &set);
            sets.push_back(set);
        }
    }
    return sets;
}

std::vector<Set> LoadSets(const char* folder)
{
    std::vector<Set> sets;
    if (!folder)
        folder = getenv("ZS_CORPUS_DIR");
    if (!folder)
        folder = ZS_CORPUS_DIR;
    sets = LoadFolder(folder);
    if (sets.empty())
        sets = Generated();
    Set all;
    all.name = "all";
    for (const Set& s : sets) {
        all.blocks.insert(all.blocks.end(), s.blocks.begin(), s.blocks.end());
        all.bytes += s.bytes;
    }
    sets.insert(sets.begin(), all);
    return sets;
}

volatile uint32_t g_sink;  // keeps the passes from being optimised away

// One pass over a set's blocks; returns the sum of the produced lengths.
typedef size_t (*Pass)(const std::vector<Bytes>& blocks);

size_t OurCompress(const std::vector<Bytes>& blocks)
{
    static uint8_t out[kBlockRoom];
    size_t coded = 0;
    for (const Bytes& b : blocks)
        coded += CompressBlock(b.data(), (uint16_t)b.size(), out);
    g_sink = out[0];
    return coded;
}

size_t OurDecompress(const std::vector<Bytes>& blocks)
{
    static uint8_t back[kBlockSize];
    size_t produced = 0;
    for (const Bytes& c : blocks) {
        int got = DecompressBlock(c.data(), (uint32_t)c.size(), back, kBlockSize);
        if (got < 0) {
            fprintf(stderr, "a block did not decode\n");
            exit(1);
        }
        produced += (size_t)got;
    }
    g_sink = back[0];
    return produced;
}

size_t Lz4Compress(const std::vector<Bytes>& blocks)
{
    static char out[LZ4_COMPRESSBOUND(kBlockSize)];
    size_t coded = 0;
    for (const Bytes& b : blocks)
        coded += (size_t)LZ4_compress_default((const char*)b.data(), out, (int)b.size(), (int)sizeof out);
    g_sink = (uint8_t)out[0];
    return coded;
}

size_t Lz4Decompress(const std::vector<Bytes>& blocks)
{
    static char back[kBlockSize];
    size_t produced = 0;
    for (const Bytes& c : blocks) {
        int got = LZ4_decompress_safe((const char*)c.data(), back, (int)c.size(), kBlockSize);
        if (got < 0) {
            fprintf(stderr, "an LZ4 block did not decode\n");
            exit(1);
        }
        produced += (size_t)got;
    }
    g_sink = (uint8_t)back[0];
    return produced;
}

// The blocks of a set as each coder makes them, for the decoding passes.
std::vector<Bytes> Coded(const Set& set, bool lz4)
{
    std::vector<Bytes> coded;
    for (const Bytes& b : set.blocks) {
        uint8_t out[LZ4_COMPRESSBOUND(kBlockSize) > kBlockRoom ? LZ4_COMPRESSBOUND(kBlockSize) : kBlockRoom];
        size_t len = lz4 ? (size_t)LZ4_compress_default((const char*)b.data(), (char*)out, (int)b.size(),
                                                        (int)sizeof out)
                         : CompressBlock(b.data(), (uint16_t)b.size(), out);
        coded.emplace_back(out, out + len);
    }
    return coded;
}

size_t TotalSize(const std::vector<Bytes>& blocks)
{
    size_t total = 0;
    for (const Bytes& b : blocks)
        total += b.size();
    return total;
}

// Repeats a pass for at least `slice` seconds of the thread's processor time
// (the thread clock of some systems ticks only every 10 to 16 ms); adds the
// passes made and the seconds they took.
void Slice(Pass pass, const std::vector<Bytes>& blocks, double slice, size_t* passes, double* seconds)
{
    double start = ThreadSeconds();
    double spent = 0;
    do {
        pass(blocks);
        ++*passes;
        spent = ThreadSeconds() - start;
    } while (spent < slice);
    *seconds += spent;
}

// One round of our pass and LZ4's: slices of 0.1 s in turn until each has
// had 0.5 s, so that a change in the machine's load reaches both alike.
// Stores their MB/s (10^6 bytes of uncompressed data per second).
void PairedRound(const Pass passes[2], const std::vector<Bytes>* inputs[2], size_t bytes, double mbs[2])
{
    size_t count[2] = {0, 0};
    double seconds[2] = {0, 0};
    while (seconds[0] < 0.5 || seconds[1] < 0.5)
        for (int k = 0; k < 2; ++k)
            Slice(passes[k], *inputs[k], 0.1, &count[k], &seconds[k]);
    for (int k = 0; k < 2; ++k)
        mbs[k] = (double)bytes * (double)count[k] / seconds[k] / 1e6;
}

// Compression, then decompression, each ours and LZ4's in turn within every
// round; each figure is the best of its rounds.
void PrintRow(const Set& set, int rounds)
{
    const std::vector<Bytes>* inputs[4];
    std::vector<Bytes> ours = Coded(set, false);
    std::vector<Bytes> theirs = Coded(set, true);
    const Pass passes[4] = {OurCompress, Lz4Compress, OurDecompress, Lz4Decompress};
    inputs[0] = inputs[1] = &set.blocks;
    inputs[2] = &ours;
    inputs[3] = &theirs;
    double best[4] = {0, 0, 0, 0};
    for (int k = 0; k < 4; ++k)
        passes[k](*inputs[k]);  // warm the caches
    for (int r = 0; r < rounds; ++r)
        for (int k = 0; k < 4; k += 2) {
            double mbs[2];
            PairedRound(passes + k, inputs + k, set.bytes, mbs);
            best[k] = std::max(best[k], mbs[0]);
            best[k + 1] = std::max(best[k + 1], mbs[1]);
        }
    printf("%-18s %10zu %6.3f %6.3f %8.0f %8.0f %6.2fx %8.0f %8.0f %6.2fx\n", set.name.c_str(), set.bytes,
           (double)TotalSize(ours) / (double)set.bytes, (double)TotalSize(theirs) / (double)set.bytes, best[0],
           best[1], best[0] / best[1], best[2], best[3], best[2] / best[3]);
    fflush(stdout);
}

}  // namespace

int main(int argc, char** argv)
{
    const char* folder = NULL;
    int rounds = 5;
    bool allOnly = false;
    for (int k = 1; k < argc; ++k) {
        if (strcmp(argv[k], "--rounds") == 0 && k + 1 < argc)
            rounds = atoi(argv[++k]);
        else if (strcmp(argv[k], "--all") == 0)
            allOnly = true;
        else if (argv[k][0] != '-')
            folder = argv[k];
        else {
            fprintf(stderr, "usage: codec_bench [FOLDER] [--rounds N] [--all]\n");
            return 2;
        }
    }
    if (rounds < 1)
        rounds = 1;
    std::vector<Set> sets = LoadSets(folder);
    printf("16384-byte blocks, %s pointers; MB/s = 10^6 input bytes per second of thread time, best of %d rounds\n",
           sizeof(void*) == 8 ? "64-bit" : "32-bit", rounds);
    printf("%-18s %10s %6s %6s %8s %8s %7s %8s %8s %7s\n", "input", "bytes", "ratio", "lz4", "comp", "lz4",
           "x", "decomp", "lz4", "x");
    for (const Set& s : sets) {
        PrintRow(s, rounds);
        if (allOnly)
            break;
    }
    return 0;
}
