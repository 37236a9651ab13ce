// Helpers shared by the codec tests: deterministic input generators, file
// reading, a 64-bit FNV-1a digest, and a plain, unoptimised transcription of
// the block coder that the fast one must match byte for byte.
#pragma once
#include <stdint.h>
#include <stdio.h>
#include <string.h>

#include <string>
#include <vector>

namespace codec_support {

using Bytes = std::vector<uint8_t>;

// A xorshift generator with shifts 13, 7 and 17. The seed is scrambled by multiplying and adding
// 1, so seed 0 starts at state 1 and not at 0, where xorshift would stay forever.
struct Rng {
    uint64_t s;
    explicit Rng(uint64_t seed) : s(seed * 0x9E3779B97F4A7C15ull + 1) {}
    uint32_t Next()
    {
        s ^= s << 13;
        s ^= s >> 7;
        s ^= s << 17;
        // Returns bits 16 to 47 of the 64-bit state.
        return (uint32_t)(s >> 16);
    }
    // Takes the remainder, so k must be at least 1; k = 0 divides by zero. Callers pass a size
    // plus one, or a constant.
    uint32_t Below(uint32_t k) { return Next() % k; }
};

inline Bytes Repeat(const Bytes& unit, size_t times)
{
    Bytes out;
    for (size_t k = 0; k < times; ++k)
        out.insert(out.end(), unit.begin(), unit.end());
    return out;
}

// Each byte is the low byte of one Next().
inline Bytes RandomBytes(size_t n, uint64_t seed)
{
    Rng r(seed);
    Bytes out(n);
    for (auto& b : out)
        b = (uint8_t)r.Next();
    return out;
}

// Runs of random lengths (1..5000) of few byte values.
inline Bytes Runs(size_t n, uint64_t seed)
{
    Rng r(seed);
    Bytes out;
    while (out.size() < n) {
        // One run in four is up to 5000 bytes long, the rest up to 40. The inner Below is drawn
        // first, so the order of draws is fixed.
        uint32_t len = 1 + r.Below(r.Below(4) == 0 ? 5000 : 40);
        uint8_t v = (uint8_t)r.Below(4);
        // The last run is cut short at n.
        for (uint32_t k = 0; k < len && out.size() < n; ++k)
            out.push_back(v);
    }
    return out;
}

// Word salad from a small vocabulary: compressible like prose.
inline Bytes Text(size_t n, uint64_t seed)
{
    static const char* const kWords[] = {
        "the ", "of ", "and ", "a ", "to ", "in ", "is ", "you ", "that ", "it ",
        "he ", "was ", "for ", "on ", "are ", "as ", "with ", "his ", "they ", "I ",
        "archive ", "compress ", "window ", "folder ", "entry ", "stream ", "block ",
        ".\n", ", ", "Alice ", "rabbit ", "queen ", "said ", "little ", "very "};
    Rng r(seed);
    Bytes out;
    while (out.size() < n) {
        // A word is cut off partway if it would pass n.
        const char* w = kWords[r.Below(sizeof kWords / sizeof kWords[0])];
        for (; *w && out.size() < n; ++w)
            out.push_back((uint8_t)*w);
    }
    return out;
}

// Pieces of the other kinds, short periodic patterns and near-repeats mixed:
// it reaches every item kind, offsets near 4095 and runs near 16.
inline Bytes Mixed(size_t n, uint64_t seed)
{
    Rng r(seed);
    Bytes out;
    while (out.size() < n) {
        // Each piece is 1 to 600 bytes long. The six cases below pick its kind, with the default
        // taking case 5.
        size_t len = 1 + r.Below(600);
        Bytes part;
        switch (r.Below(6)) {
        case 0: part = RandomBytes(len, r.Next()); break;
        case 1: part = Runs(len, r.Next()); break;
        case 2: part = Text(len, r.Next()); break;
        case 3: {  // a period of 1..20 bytes
            uint32_t period = 1 + r.Below(20);
            Bytes unit = RandomBytes(period, r.Next());
            // len / period + 1 copies of the unit cover at least len bytes; the loop at the end
            // drops the surplus.
            part = Repeat(unit, len / unit.size() + 1);
            break;
        }
        case 4: {  // an earlier stretch again, some bytes changed
            // With no output yet there is nothing to repeat, so the loop starts over. The draws
            // already made stay used.
            if (out.empty())
                continue;
            // `from` lies 1 to min(size, 5000) bytes back. For a size of 10, Below(10) gives 0 to
            // 9, so `from` runs from 9 down to 0.
            size_t from = out.size() - 1 - r.Below((uint32_t)(out.size() < 5000 ? out.size() : 5000));
            for (size_t k = 0; k < len; ++k)
                part.push_back(out[from + k % (out.size() - from)]);
            // Flips the low bit of up to three bytes; `part` is never empty here, since len is at
            // least 1.
            for (int k = r.Below(4); k > 0; --k)
                part[r.Below((uint32_t)part.size())] ^= 1;
            break;
        }
        default: {  // one draw per statement: argument order differs between compilers
            uint32_t count = 10 + r.Below(20);
            part.assign(count, (uint8_t)r.Below(3));
            break;
        }
        }
        // Only as much of the piece as still fits under n is added.
        for (size_t k = 0; k < part.size() && out.size() < n; ++k)
            out.push_back(part[k]);
    }
    return out;
}

// Returns false only when the file cannot be opened. A false return leaves *out as it was, since
// it is cleared only after the open succeeds.
inline bool ReadWholeFile(const std::string& path, Bytes* out)
{
    FILE* f = fopen(path.c_str(), "rb");
    if (!f)
        return false;
    out->clear();
    uint8_t buf[65536];
    size_t got;
    // fread returning 0 ends the loop; a file of any length is read in chunks of 64 KiB.
    while ((got = fread(buf, 1, sizeof buf, f)) > 0)
        out->insert(out->end(), buf, buf + got);
    fclose(f);
    return true;
}

inline bool WriteWholeFile(const std::string& path, const Bytes& data)
{
    FILE* f = fopen(path.c_str(), "wb");
    if (!f)
        return false;
    bool ok = fwrite(data.data(), 1, data.size(), f) == data.size();
    // fclose runs even when fwrite fell short, and a failed close counts as a failure too, since
    // buffered bytes may only be written then.
    return fclose(f) == 0 && ok;
}

// 64-bit FNV-1a: start from the offset basis, and for each byte xor it in and then multiply by the
// prime. Empty data gives the offset basis itself.
inline uint64_t Fnv1a64(const Bytes& data)
{
    uint64_t h = 0xcbf29ce484222325ull;
    for (uint8_t b : data) {
        h ^= b;
        h *= 0x100000001b3ull;
    }
    return h;
}

// Uppercase digit pairs separated by single spaces, with no space at the ends: the form the tests'
// expected strings use.
inline std::string Hex(const Bytes& data)
{
    static const char kDigits[] = "0123456789ABCDEF";
    std::string s;
    for (size_t k = 0; k < data.size(); ++k) {
        if (k)
            s += ' ';
        s += kDigits[data[k] >> 4];
        s += kDigits[data[k] & 15];
    }
    return s;
}

inline Bytes FromHex(const char* hex)
{
    Bytes out;
    unsigned v;
    int used;
    // " %2x" skips white space and reads one or two hex digits, and %n records how many characters
    // that took. Parsing stops at the end or at the first character that is not hex; an empty
    // string gives no bytes.
    while (sscanf(hex, " %2x%n", &v, &used) == 1) {
        out.push_back((uint8_t)v);
        hex += used;
    }
    return out;
}

// --- The plain coder, step by step as the format describes it -------------

inline int RefFindMatch(const uint8_t* src, uint32_t p, uint32_t n, uint16_t* table,
                        uint32_t* length, uint32_t* position)
{
    // Fewer than three bytes left gives no match and leaves the table untouched.
    if (p + 3 > n)
        return 0;
    uint32_t x = ((uint32_t)src[p] << 8) ^ ((uint32_t)src[p + 1] << 4) ^ src[p + 2];
    // Mixes the three next bytes and keeps 12 bits of the product, so the slot is 0 to 4095 within
    // the 4096-entry table.
    uint32_t h = ((x * 40543u) >> 4) & 0xFFF;
    uint32_t cand = table[h];
    // The position enters the table before any check, so every position it is called for replaces
    // the slot's older entry, whether a match is found or not.
    table[h] = (uint16_t)p;
    // 0xFFFF marks an empty slot. A distance of 4096 or more does not fit the 12-bit offset field.
    if (cand == 0xFFFF || p - cand >= 4096)
        return 0;
    uint32_t len = 0;
    // At most 18 bytes, since the 4-bit field holds len - 3, and never past n. The two stretches
    // may overlap, as copies do when decoded.
    while (len < 18 && p + len < n && src[p + len] == src[cand + len])
        ++len;
    // Slots are shared by hashes, so the bytes found may not even begin alike.
    if (len < 3)
        return 0;
    *length = len;
    *position = cand;
    return 1;
}

inline Bytes RefCompress(const Bytes& in)
{
    const uint32_t n = (uint32_t)in.size();
    const uint8_t* src = in.data();
    // n + 6 covers the furthest a coded block can reach before it gives way to the stored form.
    Bytes dst(n + 6);
    uint16_t table[4096];
    memset(table, 0xFF, sizeof table);
    dst[0] = 0x40;
    // `i` is the write index, past the form byte and the first control word at 1 and 2. `control`
    // is where the current control word goes, `j` counts items in the group, and `p` is the read
    // position.
    uint32_t i = 3, control = 1, j = 0, p = 0;
    uint16_t bits = 0;
    if (n != 0) {
        for (;;) {
            // Once the output is longer than the input, coding stops: the stored form will be
            // used.
            if (i > n)
                break;
            // After 16 items, the finished control word is written and two bytes are kept back for
            // the next one.
            if (j == 16) {
                dst[control] = (uint8_t)(bits >> 8);
                dst[control + 1] = (uint8_t)bits;
                control = i;
                i += 2;
                j = 0;
            }
            uint32_t r = 0;
            // `r` counts equal bytes from p, up to 4095. Runs of 16 or more become run items,
            // which never enter the match table.
            if (p + 1 < n && src[p] == src[p + 1]) {
                r = 1;
                while (p + r < n && r < 4095 && src[p + r] == src[p])
                    ++r;
            }
            uint32_t len, pos;
            if (r >= 16) {
                dst[i] = 0;
                // The run item is a zero byte, r - 16 as two bytes high first, then the byte. For
                // 20 'A' bytes that is "00 00 04 41"; 4095 gives "00 0F EF 41".
                dst[i + 1] = (uint8_t)((r - 16) >> 8);
                dst[i + 2] = (uint8_t)(r - 16);
                dst[i + 3] = src[p];
                i += 4;
                bits = (uint16_t)((bits << 1) | 1);
                p += r;
            } else if (RefFindMatch(src, p, n, table, &len, &pos)) {
                // The offset takes the high 12 bits and len - 3 the low 4. For "abc" six times,
                // offset 3 and length 15 give 0x3C, written "00 3C".
                uint32_t code = ((p - pos) << 4) | (len - 3);
                dst[i] = (uint8_t)(code >> 8);
                dst[i + 1] = (uint8_t)code;
                i += 2;
                bits = (uint16_t)((bits << 1) | 1);
                p += len;
            } else {
                // A literal costs one byte and a 0 bit. Positions inside a copy or a run are never
                // passed to RefFindMatch.
                dst[i++] = src[p++];
                bits = (uint16_t)(bits << 1);
            }
            ++j;
            if (p >= n)
                break;
        }
    }
    if (j != 16)
        bits = (uint16_t)(bits << (16 - j));
    dst[control] = (uint8_t)(bits >> 8);
    dst[control + 1] = (uint8_t)bits;
    // The coded block is kept only if it is no longer than the input, one byte shorter than the
    // stored form. Empty input has i = 3 > 0 and so yields "80" alone.
    if (i <= n) {
        dst.resize(i);
        return dst;
    }
    Bytes stored(1, 0x80);
    stored.insert(stored.end(), in.begin(), in.end());
    return stored;
}

// The plain decoder with the checks every sound decoder makes: it accepts
// and rejects exactly the blocks the fast one must. Returns the output, or
// *ok = false for a damaged block.
inline Bytes RefDecompress(const uint8_t* src, size_t n, size_t room, bool* ok)
{
    Bytes out;
    *ok = false;
    // A block with no form byte is rejected.
    if (n == 0)
        return out;
    if (src[0] == 0x80) {
        // The stored bytes must fit in the room, or the block is rejected.
        if (n - 1 > room)
            return out;
        out.assign(src + 1, src + n);
        *ok = true;
        return out;
    }
    *ok = true;
    // Three bytes or fewer hold no items and decode to nothing, as with "40" or "40 80 00".
    if (n <= 3)
        return out;
    uint32_t control = (uint32_t)src[1] << 8 | src[2];
    // `left` counts the flags still unread in the current control word.
    int left = 16;
    size_t i = 3;
    while (i < n) {
        if (left == 0) {
            // A control word cut short leaves the loop with i < n, which rejects the block.
            if (n - i < 2)
                break;
            control = (uint32_t)src[i] << 8 | src[i + 1];
            i += 2;
            left = 16;
            continue;
        }
        if (control & 0x8000) {
            if (n - i < 2)
                break;
            // The first 12 bits are the offset; 0 marks a run and anything else a copy.
            uint32_t offset = (uint32_t)src[i] << 4 | src[i + 1] >> 4;
            if (offset != 0) {
                size_t len = (src[i + 1] & 15) + 3;
                // A copy may not reach before the first output byte or past the room.
                if (offset > out.size() || out.size() + len > room)
                    break;
                // Copying byte by byte lets an overlapping copy repeat itself. "40 40 00 61 00 12"
                // has offset 1 and length 5, so one 'a' becomes six.
                for (size_t k = 0; k < len; ++k)
                    out.push_back(out[out.size() - offset]);
                i += 2;
            } else {
                if (n - i < 4)
                    break;
                // The run's count is 16 plus the next two bytes taken high first, so up to 65551;
                // the room check bounds it.
                size_t count = (size_t)src[i + 1] * 256 + src[i + 2] + 16;
                if (out.size() + count > room)
                    break;
                out.insert(out.end(), count, src[i + 3]);
                i += 4;
            }
        } else {
            if (out.size() + 1 > room)
                break;
            out.push_back(src[i++]);
        }
        // Moves the next item's flag to bit 15. Leftover flags after the last item are ignored,
        // since the loop ends when i reaches n.
        control = (control << 1) & 0xFFFF;
        --left;
    }
    // Every item step checks its bytes before moving i, so i never passes n. A complete decode
    // ends with i = n, and any damaged block returns an empty output.
    if (i < n) {  // left the loop at a damaged item
        *ok = false;
        out.clear();
    }
    return out;
}

}  // namespace codec_support
