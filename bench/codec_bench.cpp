// Throughput of the block coder over 16384-byte blocks, with the default
// compressor of LZ4 measured on the same blocks in the same run so that the
// figures read as ratios. Inputs: the files of ZS_CORPUS_DIR when it exists,
// otherwise generated runs, random bytes and text plus a dictionary and some
// system headers when the machine has them. The environment variable
// ZS_CORPUS_DIR names another folder for one run.
//
//   build/native/bench/codec_bench --benchmark_min_time=1
//   build/native/bench/codec_bench --benchmark_filter=/all$
#include <benchmark/benchmark.h>
#include <lz4.h>

#include <dirent.h>
#include <stdio.h>
#include <stdlib.h>
#include <string.h>

#include <algorithm>
#include <string>
#include <vector>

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
    Set sys;
    sys.name = "system-text";
    Bytes file;
    if (ReadFile("/usr/share/dict/words", &file))
        Cut(file, &sys);
    if (DIR* dir = opendir("/usr/include")) {
        while (dirent* e = readdir(dir)) {
            std::string name = e->d_name;
            if (name.size() > 2 && name.compare(name.size() - 2, 2, ".h") == 0 && sys.bytes < (4u << 20)) {
                file.clear();
                if (ReadFile("/usr/include/" + name, &file))
                    Cut(file, &sys);
            }
        }
        closedir(dir);
    }
    if (!sys.blocks.empty())
        sets.push_back(sys);
    return sets;
}

std::vector<Set> LoadSets()
{
    std::vector<Set> sets;
    const char* folder = getenv("ZS_CORPUS_DIR");  // a run may name another corpus
    if (!folder)
        folder = ZS_CORPUS_DIR;
    if (DIR* dir = opendir(folder)) {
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
            if (ReadFile(std::string(folder) + "/" + name, &file) && !file.empty()) {
                Cut(file, &set);
                sets.push_back(set);
            }
        }
    }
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

void Report(benchmark::State& state, size_t bytes, size_t coded)
{
    state.SetBytesProcessed((int64_t)state.iterations() * (int64_t)bytes);
    state.counters["in_bytes"] = (double)bytes;
    state.counters["out_bytes"] = (double)coded;
    state.counters["ratio"] = (double)coded / (double)bytes;
}

void OurCompress(benchmark::State& state, const Set* set)
{
    uint8_t out[kBlockRoom];
    size_t coded = 0;
    for (auto _ : state) {
        coded = 0;
        for (const Bytes& b : set->blocks)
            coded += CompressBlock(b.data(), (uint16_t)b.size(), out);
        benchmark::DoNotOptimize(out);
    }
    Report(state, set->bytes, coded);
}

void OurDecompress(benchmark::State& state, const Set* set)
{
    std::vector<Bytes> coded;
    size_t codedBytes = 0;
    for (const Bytes& b : set->blocks) {
        uint8_t out[kBlockRoom];
        uint16_t len = CompressBlock(b.data(), (uint16_t)b.size(), out);
        coded.emplace_back(out, out + len);
        codedBytes += len;
    }
    uint8_t back[kBlockSize];
    for (auto _ : state) {
        for (const Bytes& c : coded) {
            int got = DecompressBlock(c.data(), (uint32_t)c.size(), back, kBlockSize);
            if (got < 0)
                state.SkipWithError("a block did not decode");
        }
        benchmark::DoNotOptimize(back);
    }
    Report(state, set->bytes, codedBytes);
}

void Lz4Compress(benchmark::State& state, const Set* set)
{
    std::vector<char> out(LZ4_compressBound(kBlockSize));
    size_t coded = 0;
    for (auto _ : state) {
        coded = 0;
        for (const Bytes& b : set->blocks)
            coded += LZ4_compress_default((const char*)b.data(), out.data(), (int)b.size(),
                                          (int)out.size());
        benchmark::DoNotOptimize(out.data());
    }
    Report(state, set->bytes, coded);
}

void Lz4Decompress(benchmark::State& state, const Set* set)
{
    std::vector<std::vector<char>> coded;
    size_t codedBytes = 0;
    for (const Bytes& b : set->blocks) {
        std::vector<char> out(LZ4_compressBound(kBlockSize));
        int len = LZ4_compress_default((const char*)b.data(), out.data(), (int)b.size(),
                                       (int)out.size());
        out.resize(len);
        codedBytes += len;
        coded.push_back(out);
    }
    char back[kBlockSize];
    for (auto _ : state) {
        for (const auto& c : coded) {
            int got = LZ4_decompress_safe(c.data(), back, (int)c.size(), kBlockSize);
            if (got < 0)
                state.SkipWithError("a block did not decode");
        }
        benchmark::DoNotOptimize(back);
    }
    Report(state, set->bytes, codedBytes);
}

}  // namespace

int main(int argc, char** argv)
{
    static std::vector<Set> sets = LoadSets();
    for (const Set& s : sets) {
        benchmark::RegisterBenchmark(("Compress/ours/" + s.name).c_str(), OurCompress, &s);
        benchmark::RegisterBenchmark(("Compress/lz4/" + s.name).c_str(), Lz4Compress, &s);
        benchmark::RegisterBenchmark(("Decompress/ours/" + s.name).c_str(), OurDecompress, &s);
        benchmark::RegisterBenchmark(("Decompress/lz4/" + s.name).c_str(), Lz4Decompress, &s);
    }
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}
