// Building archives and self-extracting files byte by byte for the
// self-extractor tests, independent of the encoder: every entry's data is a
// stream of stored blocks. Also hostile variants of both.
#pragma once
#include <stdint.h>
#include <stdio.h>

#include <string>
#include <vector>

namespace sfxtest {

struct Entry {
    std::string name;          // stored name, backslashes
    std::string data;          // the file's bytes
    uint32_t attributes = 0x20;
    uint64_t time = 132000000000000000ull;   // 2019, a Windows file time
    int32_t dataLengthOverride = -1;          // >= 0: write this D (and at most D bytes)
    int32_t nameLengthOverride = -1;          // >= 0: write this N instead
    std::string stream = std::string();       // non-empty: these stream bytes, as they are
};

inline void Put32(std::string& out, uint32_t v) {
    out += (char)(v >> 24);
    out += (char)(v >> 16);
    out += (char)(v >> 8);
    out += (char)v;
}

// "KLZC" and one stored block per 16384 bytes.
inline std::string StoredStream(const std::string& data) {
    std::string out = "KLZC";
    for (size_t at = 0; at < data.size(); at += 16384) {
        std::string block = data.substr(at, 16384);
        uint16_t length = (uint16_t)(block.size() + 1);
        out += (char)(length & 0xFF);
        out += (char)(length >> 8);
        out += (char)0x80;
        out += block;
    }
    return out;
}

inline std::string Archive(const std::vector<Entry>& entries) {
    std::string out = "KQSP";
    uint32_t total = 0;
    for (const Entry& e : entries) {
        std::string stream = e.stream.empty() ? StoredStream(e.data) : e.stream;
        Put32(out, e.attributes);
        Put32(out, (uint32_t)(e.time >> 32));
        Put32(out, (uint32_t)e.time);
        Put32(out, e.nameLengthOverride >= 0 ? (uint32_t)e.nameLengthOverride : (uint32_t)e.name.size());
        out += e.name;
        if (e.dataLengthOverride >= 0) {
            // A damaged length: as much of the stream as it claims, at most all.
            Put32(out, (uint32_t)e.dataLengthOverride);
            out += stream.substr(0, (size_t)e.dataLengthOverride);
        } else {
            Put32(out, (uint32_t)stream.size());
            out += stream;
        }
        total += (uint32_t)e.data.size();
    }
    Put32(out, total);
    return out;
}

// The trailer as the builder lays it out.
inline std::string Trailer(const std::string& folder, int overwrite, int setup,
                           uint32_t offset = 45056) {
    std::string out = folder;
    Put32(out, (uint32_t)folder.size());
    out += (char)overwrite;
    out += (char)setup;
    Put32(out, offset);
    return out;
}

// A stand-in stub image for tests that never run it.
inline std::string FakeStub() {
    std::string stub(45056, '\0');
    stub[0] = 'M';
    stub[1] = 'Z';
    return stub;
}

inline bool WriteFile(const std::string& path, const std::string& bytes) {
    FILE* f = fopen(path.c_str(), "wb");
    if (f == nullptr) return false;
    bool ok = fwrite(bytes.data(), 1, bytes.size(), f) == bytes.size();
    return fclose(f) == 0 && ok;
}

inline std::string ReadFile(const std::string& path) {
    std::string bytes;
    FILE* f = fopen(path.c_str(), "rb");
    if (f == nullptr) return "<missing>";
    char piece[4096];
    size_t got;
    while ((got = fread(piece, 1, sizeof piece, f)) > 0) bytes.append(piece, got);
    fclose(f);
    return bytes;
}

}  // namespace sfxtest
