// Block decompressor. It never trusts the block: every item is checked
// against the end of the input, the room of the output and the bytes
// produced so far before anything is read or written.
//
// For speed, a group whose 16 items cannot reach the end of the block or of
// the room is decoded without those checks, one step per code item: the
// literals before it are copied as one 16-byte word, and copies move 8 bytes
// at a time. Wide copies may write a little past the item (the next
// items overwrite it), so bytes of dst past the result may be written, but
// never bytes past the room.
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

// Slack for the unchecked group: its input is at most 2 + 16 * 4 bytes and
// a literal word read at the last item reaches 16 bytes on; its output is
// at most 18 bytes per item, and a wide copy writes at most 24 bytes from its
// start (32 leaves a margin).
enum { kGroupInput = 80, kGroupRoom = 16 * 18 + 32 };

inline uint32_t LoadBE16(const uint8_t* q)
{
    uint16_t v;
    memcpy(&v, q, 2);
    return LittleEndianHost() ? __builtin_bswap16(v) : v;
}

inline void Copy8(uint8_t* d, const uint8_t* s) { memcpy(d, s, 8); }
inline void Copy16(uint8_t* d, const uint8_t* s) { memcpy(d, s, 16); }

// Appends a copy of up to 18 bytes from offset back, with the effect of
// copying one byte after the other: 24 bytes are written, the ones past the
// copy's length to be overwritten by the next items. Needs offset <= out and
// 24 bytes of room.
inline void WideCopy(uint8_t* d, uint32_t offset)
{
    const uint8_t* s = d - offset;
    if (offset >= 8) {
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

// Each byte with its bits in reverse order, built at compile time.
struct ReversedBytes {
    uint8_t value[256];
    constexpr ReversedBytes() : value()
    {
        for (int b = 0; b < 256; ++b) {
            int r = 0;
            for (int k = 0; k < 8; ++k)
                if (b & (1 << k))
                    r |= 0x80 >> k;
            value[b] = (uint8_t)r;
        }
    }
};
constexpr ReversedBytes kReversed;

// The 16 bits of a control word in reverse order: bit k then describes the
// k-th item of the group.
inline uint32_t Reverse16(uint32_t x)
{
    return kReversed.value[x >> 8] | (uint32_t)kReversed.value[x & 0xFF] << 8;
}

// Decodes whole groups, from just after a control word, for as long as the
// slack above covers the next group. It steps from code item to code item by
// the set bits of the reversed control word, which keeps the chain of
// dependent operations per step short. Returns 1 at a group boundary (the
// control word there not yet read), 0 when a run used up the slack inside a
// group (the checked steps take over with d.control and d.left), -1 on a
// damaged item.
int FastGroups(Decoder& d)
{
    const uint8_t* ip = d.src + d.i;
    const uint8_t* const ipLimit = d.src + d.n - (2 + kGroupInput);
    uint8_t* const base = d.dst;
    uint8_t* op = d.dst + d.out;
    uint8_t* const opLimit = d.dst + d.room - kGroupRoom;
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
                if (count > (uint32_t)(opLimit + kGroupRoom - op)) {
                    result = -1;
                    goto done;
                }
                memset(op, ip[3], count);
                op += count;
                ip += 4;
                if (op > opLimit) {
                    result = 0;
                    goto done;
                }
                continue;
            }
            WideCopy(op, offset);
            op += (code & 0x0F) + 3;
            ip += 2;
        }
        // Literals to the end of the group.
        Copy16(op, ip);
        ip += 16 - next;
        op += 16 - next;
        next = 16;
        if (ip > ipLimit || op > opLimit)
            break;
        word = ((uint32_t)ip[0] << 8) | ip[1];
        ip += 2;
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
        if (fresh && n - d.i >= kGroupInput && room - d.out >= kGroupRoom) {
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
