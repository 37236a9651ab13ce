// Block decompressor. It never trusts the block: every item is checked
// against the end of the input, the room of the output and the bytes
// produced so far before anything is read or written.
//
// For speed, a group whose 16 items cannot reach the end of the block or of
// the room is decoded without those checks, one step per code item: the
// literals before it are copied as one 16-byte word, and copies move 8 bytes
// at a time (4 on 32-bit hosts). Whether a group can reach the ends is told
// from the number of code items in its control word, so only the last
// hundred or so bytes of a block take the checked steps. Wide copies may
// write a little past the item (the next items overwrite it), so bytes of dst
// past the result may be written, but never bytes past the room.
#include "codec/Block.h"

#include <string.h>

namespace {

inline bool LittleEndianHost()
{
    const uint16_t one = 1;
    uint8_t first;
    memcpy(&first, &one, 1);
    return first == 1;
}

// Room a group of 16 items needs, after its control word, when `codes` of
// them are copies (runs are checked one by one): its items take at most
// 16 + 3 * codes input bytes, and a literal word read at the last item
// reaches 16 bytes on; they produce at most 16 + 17 * codes bytes, and the
// last move (16 literal bytes, or a wide copy of 24 bytes from at least 3
// bytes before the end) writes at most 21 bytes past them.
inline uint32_t GroupInput(uint32_t codes) { return 32 + 3 * codes; }
inline uint32_t GroupRoom(uint32_t codes) { return 40 + 17 * codes; }
// The room of a group of 16 copies: after a run, the rest of its group must
// fit whatever it holds.
enum { kGroupRoom = 40 + 17 * 16 };

inline uint32_t LoadBE16(const uint8_t* q)
{
    uint16_t v;
    memcpy(&v, q, 2);
    return LittleEndianHost() ? __builtin_bswap16(v) : v;
}

inline void Copy8(uint8_t* d, const uint8_t* s) { memcpy(d, s, 8); }
inline void Copy16(uint8_t* d, const uint8_t* s) { memcpy(d, s, 16); }

// On 64-bit hosts a copy that does not overlap itself is loaded whole (two
// registers) before it is stored. On 32-bit ones that takes too many of the
// few registers, and the extra test costs more than the waits it saves.
enum { kLoadsFirst = sizeof(void*) >= 8 };

// Appends a copy of up to 18 bytes from offset back, with the effect of
// copying one byte after the other: up to 24 bytes are written, the ones past
// the copy's length to be overwritten by the next items. Needs offset <= out
// and 24 bytes of room.
inline void WideCopy(uint8_t* d, uint32_t offset, uint32_t length)
{
    const uint8_t* s = d - offset;
    if (sizeof(void*) < 8 && offset >= 4) {
        // A 32-bit host moves 4 bytes per register anyway: five such moves,
        // each from at least 4 back (written before it starts), cover the
        // longest copy, and offsets 4 to 7 need no byte steps.
        for (uint32_t k = 0; k < 20; k += 4)
            memcpy(d + k, s + k, 4);
    } else if (kLoadsFirst && offset >= length) {
        // The source ends where the copy starts: all of it is loaded before
        // anything is stored, so that no load waits for a store of this
        // copy that it overlaps only in part.
        uint8_t t[24];
        memcpy(t, s, 24);
        memcpy(d, t, 24);
    } else if (offset >= 8) {
        // Each 8-byte move takes bytes from at least 8 back: written
        // before it starts.
        Copy8(d, s);
        Copy8(d + 8, s + 8);
        Copy8(d + 16, s + 16);
    } else if (offset == 1) {
        memset(d, s[0], 24);
    } else {
        // Offsets 2 to 7: the first 8 bytes one by one; from then on the
        // pattern repeats every kPeriodsBack[offset] bytes, a whole number
        // of periods and at least 8, so 8-byte moves take bytes already
        // written.
        static const uint8_t kPeriodsBack[8] = {0, 0, 8, 9, 8, 10, 12, 14};
        for (uint32_t k = 0; k < 8; ++k)
            d[k] = s[k];
        const uint8_t* from = d + 8 - kPeriodsBack[offset];
        Copy8(d + 8, from);
        Copy8(d + 16, from + 8);
    }
}

struct Decoder {
    const uint8_t* src;
    uint32_t n;
    uint8_t* dst;
    uint32_t room;
    uint32_t i;        // input position
    uint32_t out;      // bytes produced
    uint32_t control;  // the group's remaining bits, at the top
    uint32_t left;     // items left in the group
};

// Each byte with its bits in reverse order, and its number of set bits,
// built at compile time.
struct ByteBits {
    uint8_t reversed[256];
    uint8_t ones[256];
    constexpr ByteBits() : reversed(), ones()
    {
        for (int b = 0; b < 256; ++b) {
            int r = 0;
            int count = 0;
            for (int k = 0; k < 8; ++k)
                if (b & (1 << k)) {
                    r |= 0x80 >> k;
                    ++count;
                }
            reversed[b] = (uint8_t)r;
            ones[b] = (uint8_t)count;
        }
    }
};
constexpr ByteBits kByteBits;

// The 16 bits of a control word in reverse order: bit k then describes the
// k-th item of the group.
inline uint32_t Reverse16(uint32_t x)
{
    return kByteBits.reversed[x >> 8] | (uint32_t)kByteBits.reversed[x & 0xFF] << 8;
}

// True when the group of control word `word`, whose items start at ip,
// cannot reach the end of the input or of the room.
inline bool GroupFits(uint32_t word, size_t inputLeft, size_t roomLeft)
{
    // Far from both ends any group fits: the count is needed near them only.
    if (inputLeft >= GroupInput(16) && roomLeft >= GroupRoom(16))
        return true;
    uint32_t codes = (uint32_t)kByteBits.ones[word >> 8] + kByteBits.ones[word & 0xFF];
    return inputLeft >= GroupInput(codes) && roomLeft >= GroupRoom(codes);
}

// Decodes whole groups, from just after a control word, for as long as the
// next group fits (GroupFits); the first one must. It steps from code item to
// code item by the set bits of the reversed control word, which keeps the
// chain of dependent operations per step short. Returns 1 at the start of a
// group that does not fit (its control word read, or not when fewer than 2
// bytes are left), 0 when a run used up the slack inside a group (the
// checked steps take over with d.control and d.left), -1 on a damaged item.
int FastGroups(Decoder& d)
{
    const uint8_t* ip = d.src + d.i;
    const uint8_t* const ipEnd = d.src + d.n;
    uint8_t* const base = d.dst;
    uint8_t* op = d.dst + d.out;
    uint8_t* const opEnd = d.dst + d.room;
    uint32_t word = d.control >> 16;
    uint32_t next;  // the item after the last code item done
    int result = 1;
    for (;;) {
        uint32_t codes = Reverse16(word);
        next = 0;
        while (codes != 0) {
            uint32_t k = (uint32_t)__builtin_ctz(codes);
            codes &= codes - 1;
            uint32_t literals = k - next;
            next = k + 1;
            Copy16(op, ip);
            ip += literals;
            op += literals;
            uint32_t code = LoadBE16(ip);
            uint32_t offset = code >> 4;
            // One test for the common case: a copy from within the output.
            // It fails for a run (offset 0 wraps) and for a damaged copy.
            if (offset - 1 >= (uint32_t)(op - base)) {
                if (offset != 0) {
                    result = -1;
                    goto done;
                }
                uint32_t count = (code & 0xFF) * 256 + ip[2] + 16;
                if (count > (uint32_t)(opEnd - op)) {
                    result = -1;
                    goto done;
                }
                memset(op, ip[3], count);
                op += count;
                ip += 4;
                if ((size_t)(opEnd - op) < kGroupRoom) {
                    result = 0;
                    goto done;
                }
                continue;
            }
            uint32_t length = (code & 0x0F) + 3;
            WideCopy(op, offset, length);
            op += length;
            ip += 2;
        }
        // Literals to the end of the group.
        Copy16(op, ip);
        ip += 16 - next;
        op += 16 - next;
        next = 16;
        if (ipEnd - ip < 2)
            break;
        word = LoadBE16(ip);
        ip += 2;
        next = 0;
        if (!GroupFits(word, (size_t)(ipEnd - ip), (size_t)(opEnd - op)))
            break;
    }
done:
    d.i = (uint32_t)(ip - d.src);
    d.out = (uint32_t)(op - base);
    d.left = 16 - next;
    d.control = (uint32_t)((uint64_t)word << (16 + next));
    return result;
}

// One item with every check; returns 0, or -1 on a damaged item.
inline int CheckedItem(Decoder& d)
{
    const uint8_t* src = d.src;
    if (!(d.control & 0x80000000u)) {
        if (d.out == d.room)
            return -1;
        d.dst[d.out++] = src[d.i++];
    } else {
        if (d.n - d.i < 2)
            return -1;
        uint32_t b0 = src[d.i];
        uint32_t b1 = src[d.i + 1];
        uint32_t offset = (b0 << 4) | (b1 >> 4);
        if (offset != 0) {
            uint32_t len = (b1 & 0x0F) + 3;
            if (offset > d.out || len > d.room - d.out)
                return -1;
            uint8_t* to = d.dst + d.out;
            const uint8_t* from = to - offset;
            for (uint32_t k = 0; k < len; ++k)
                to[k] = from[k];
            d.out += len;
            d.i += 2;
        } else {
            if (d.n - d.i < 4)
                return -1;
            uint32_t count = b1 * 256 + src[d.i + 2] + 16;
            if (count > d.room - d.out)
                return -1;
            memset(d.dst + d.out, src[d.i + 3], count);
            d.out += count;
            d.i += 4;
        }
    }
    d.control <<= 1;
    --d.left;
    return 0;
}

}  // namespace

int DecompressBlock(const uint8_t* src, uint32_t n, uint8_t* dst, uint32_t room)
{
    if (n == 0)
        return -1;  // not even the form byte
    if (src[0] == 0x80) {
        if (n - 1 > room)
            return -1;
        memcpy(dst, src + 1, n - 1);
        return (int)(n - 1);
    }
    if (n <= 3)
        return 0;
    // The control bits stand at the top of a 32-bit word, so that the
    // number of literals ahead is the count of leading zeros.
    Decoder d = {src, n, dst, room, 3, 0, (((uint32_t)src[1] << 8) | src[2]) << 16, 16};
    bool fresh = true;  // at the start of a group
    // The decoder stops when the block is used up: control bits after the
    // last item describe nothing.
    while (d.i < n) {
        if (d.left == 0) {
            if (n - d.i < 2)
                return -1;
            d.control = (((uint32_t)src[d.i] << 8) | src[d.i + 1]) << 16;
            d.i += 2;
            d.left = 16;
            fresh = true;
            continue;
        }
        if (fresh && GroupFits(d.control >> 16, n - d.i, room - d.out)) {
            int r = FastGroups(d);
            if (r < 0)
                return -1;
            fresh = r == 1;
            continue;
        }
        fresh = false;
        if (CheckedItem(d) < 0)
            return -1;
    }
    return (int)d.out;
}
