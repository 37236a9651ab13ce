// Block compressor: one pass of an LZ77 coder with a one-deep hash table.
//
// The output is fixed to the last bit by the format (tests compare it with
// a plain step-by-step coder), so every speed-up here only changes how the
// same decisions are reached:
// - the hash of every position is computed up front in one vector loop,
//   with SSE2 (i686), AVX2 or AVX-512 (x86-64) where the processor has it;
// - a table slot holds, beside its position, two of the three bytes there,
//   which with the slot's hash tell all three, so that the literal-or-copy
//   decision does not wait for a load from the entry's position;
// - an empty slot and a slot out of the 4095-byte window fail the same
//   unsigned distance test, and that test is folded into the compare of
//   those bytes, so a literal costs one well-predicted branch;
// - matches and runs are measured a machine word at a time, and on i686
//   processors with SSE2 a match 16 bytes at a time;
// - the output limit is tested once per group of 16 items when the group
//   cannot reach it, and the end of the input once per group when the
//   group cannot reach it either;
// - the fast loop codes only literals and copies, with its state in
//   registers; where a run may start (9 equal bytes) the plain step takes
//   that one item.
// Near the end of the block the plain per-byte steps take over.
#include "codec/Block.h"

#include <assert.h>
#include <string.h>

// Wider steps where the processor has them: SSE2 in i686 code, which is
// built for processors without it, and AVX2 or AVX-512 on x86-64. (Tests
// build the coder without them, and without AVX-512 alone, to run what
// other processors run.)
#if defined(__GNUC__) && !defined(ZS_CODER_BASELINE_ONLY)
#if defined(__i386__)
#define CODER_SSE2 1
#include <emmintrin.h>
#elif defined(__x86_64__)
#define CODER_AVX2 1
#if !defined(ZS_CODER_NO_AVX512)
#define CODER_AVX512 1
#endif
#include <immintrin.h>
#endif
#endif

namespace {

// Bytes the fast steps may look ahead of the current position: the run
// filter reads up to p + 8 and a match compare up to p + 17.
enum { kLookAhead = 24 };

// The fast steps compare a machine word at a time: 8 bytes on 64-bit hosts,
// 4 on 32-bit ones, where a 64-bit value would take two of the few
// registers.
typedef uintptr_t Word;

inline Word LoadWord(const uint8_t* q)
{
    Word v;
    memcpy(&v, q, sizeof v);
    return v;
}

inline bool LittleEndian()
{
    const uint16_t one = 1;
    uint8_t first;
    memcpy(&first, &one, 1);
    return first == 1;
}

// Index of the first differing byte of two words that differ, in memory
// order.
inline uint32_t FirstDifference(Word x)
{
    if (sizeof(Word) == 8)
        return (LittleEndian() ? (uint32_t)__builtin_ctzll(x) : (uint32_t)__builtin_clzll(x)) >> 3;
    return (LittleEndian() ? (uint32_t)__builtin_ctz((uint32_t)x) : (uint32_t)__builtin_clz((uint32_t)x)) >> 3;
}

// Length (3..18) of a match at s against the earlier c, whose first word
// (the first three bytes equal) differs from s's by x.
inline uint32_t MatchLength(const uint8_t* c, const uint8_t* s, Word x)
{
    if (sizeof(Word) == 8) {
        Word y = LoadWord(c + 8) ^ LoadWord(s + 8);
        uint32_t tail = 16 + (c[16] == s[16]) * (1 + (c[17] == s[17]));
        uint32_t second = y != 0 ? 8 + FirstDifference(y) : tail;
        return x != 0 ? FirstDifference(x) : second;
    }
    uint32_t k = 0;
    while (x == 0) {
        k += sizeof(Word);
        if (k == 16)
            return 16 + (c[16] == s[16]) * (1 + (c[17] == s[17]));
        x = LoadWord(c + k) ^ LoadWord(s + k);
    }
    return k + FirstDifference(x);
}

#if defined(CODER_SSE2)
// MatchLength with one 16-byte compare, for i686 processors with SSE2: in
// 4-byte words the length takes a loop whose exit is hard to predict.
__attribute__((target("sse2"))) inline uint32_t MatchLengthWide(const uint8_t* c, const uint8_t* s)
{
    __m128i same = _mm_cmpeq_epi8(_mm_loadu_si128((const __m128i*)c), _mm_loadu_si128((const __m128i*)s));
    uint32_t mask = (uint32_t)_mm_movemask_epi8(same);
    if (mask != 0xFFFF)
        return (uint32_t)__builtin_ctz(~mask);
    return 16 + (c[16] == s[16]) * (1 + (c[17] == s[17]));
}
#endif

// True when the 9 bytes from q are equal (v: the word at q): a run item may
// start there.
inline bool NineEqual(const uint8_t* q, Word v)
{
    if (LoadWord(q + 1) != v)
        return false;
    return sizeof(Word) >= 8 || LoadWord(q + 5) == v;
}

// Bits 4 to 15 of the product of the three-byte key and 40543, computed
// unsigned: the product passes INT32_MAX.
inline uint32_t HashAt(const uint8_t* q)
{
    uint32_t x = ((uint32_t)q[0] << 8) ^ ((uint32_t)q[1] << 4) ^ (uint32_t)q[2];
    return ((x * 40543u) >> 4) & 0xFFFu;
}

#if defined(CODER_SSE2)
// Hashes 16 positions at a time (see HashAll) while 18 bytes remain; returns
// the first position left to the caller. A 16-bit lane of a load at q holds
// the bytes at q + 2k and q + 2k + 1 (little-endian), so the loads at p,
// p + 1 and p + 2 hold the three bytes of every even position in the low
// halves of their lanes and those of every odd one in the high halves:
// shifts and masks put them in place, and one interleave restores the order
// of the positions.
__attribute__((target("sse2"))) uint32_t HashWide(const uint8_t* src, uint32_t n, uint16_t* hashes)
{
    const __m128i factor = _mm_set1_epi16((short)40543);
    const __m128i lowByte = _mm_set1_epi16(0x00FF);
    const __m128i highByte = _mm_set1_epi16((short)0xFF00);
    const __m128i middle = _mm_set1_epi16(0x0FF0);
    uint32_t p = 0;
    for (; p + 18 <= n; p += 16) {
        __m128i a = _mm_loadu_si128((const __m128i*)(src + p));
        __m128i b = _mm_loadu_si128((const __m128i*)(src + p + 1));
        __m128i c = _mm_loadu_si128((const __m128i*)(src + p + 2));
        __m128i even = _mm_xor_si128(_mm_slli_epi16(a, 8), _mm_slli_epi16(_mm_and_si128(b, lowByte), 4));
        even = _mm_xor_si128(even, _mm_and_si128(c, lowByte));
        __m128i odd = _mm_xor_si128(_mm_and_si128(a, highByte), _mm_and_si128(_mm_srli_epi16(b, 4), middle));
        odd = _mm_xor_si128(odd, _mm_srli_epi16(c, 8));
        even = _mm_srli_epi16(_mm_mullo_epi16(even, factor), 4);
        odd = _mm_srli_epi16(_mm_mullo_epi16(odd, factor), 4);
        _mm_storeu_si128((__m128i*)(hashes + p), _mm_unpacklo_epi16(even, odd));
        _mm_storeu_si128((__m128i*)(hashes + p + 8), _mm_unpackhi_epi16(even, odd));
    }
    return p;
}

inline uint32_t HashWideWhereAble(const uint8_t* src, uint32_t n, uint16_t* hashes)
{
    return __builtin_cpu_supports("sse2") ? HashWide(src, n, hashes) : 0;
}
#elif defined(CODER_AVX2)
// As the SSE2 HashWide, 32 positions at a time while 34 bytes remain; the
// interleave works within each 128-bit half (positions 0-7 and 16-23, then
// 8-15 and 24-31), and a permute puts the halves in order.
__attribute__((target("avx2"))) uint32_t HashWide(const uint8_t* src, uint32_t n, uint16_t* hashes)
{
    const __m256i factor = _mm256_set1_epi16((short)40543);
    const __m256i lowByte = _mm256_set1_epi16(0x00FF);
    const __m256i highByte = _mm256_set1_epi16((short)0xFF00);
    const __m256i middle = _mm256_set1_epi16(0x0FF0);
    uint32_t p = 0;
    for (; p + 34 <= n; p += 32) {
        __m256i a = _mm256_loadu_si256((const __m256i*)(src + p));
        __m256i b = _mm256_loadu_si256((const __m256i*)(src + p + 1));
        __m256i c = _mm256_loadu_si256((const __m256i*)(src + p + 2));
        __m256i even = _mm256_xor_si256(_mm256_slli_epi16(a, 8), _mm256_slli_epi16(_mm256_and_si256(b, lowByte), 4));
        even = _mm256_xor_si256(even, _mm256_and_si256(c, lowByte));
        __m256i odd = _mm256_xor_si256(_mm256_and_si256(a, highByte), _mm256_and_si256(_mm256_srli_epi16(b, 4), middle));
        odd = _mm256_xor_si256(odd, _mm256_srli_epi16(c, 8));
        even = _mm256_srli_epi16(_mm256_mullo_epi16(even, factor), 4);
        odd = _mm256_srli_epi16(_mm256_mullo_epi16(odd, factor), 4);
        __m256i first = _mm256_unpacklo_epi16(even, odd);
        __m256i second = _mm256_unpackhi_epi16(even, odd);
        _mm256_storeu_si256((__m256i*)(hashes + p), _mm256_permute2x128_si256(first, second, 0x20));
        _mm256_storeu_si256((__m256i*)(hashes + p + 16), _mm256_permute2x128_si256(first, second, 0x31));
    }
    return p;
}

#if defined(CODER_AVX512)
// As the AVX2 HashWide, 64 positions at a time while 66 bytes remain; the
// interleave leaves positions 0-7, 16-23, 32-39 and 48-55 in one vector and
// the others in the second, and two two-vector permutes of their 64-bit
// halves put them in order.
__attribute__((target("avx512f,avx512bw"))) uint32_t HashWide512(const uint8_t* src, uint32_t n,
                                                                 uint16_t* hashes)
{
    const __m512i factor = _mm512_set1_epi16((short)40543);
    const __m512i lowByte = _mm512_set1_epi16(0x00FF);
    const __m512i highByte = _mm512_set1_epi16((short)0xFF00);
    const __m512i middle = _mm512_set1_epi16(0x0FF0);
    const __m512i firstHalf = _mm512_set_epi64(11, 10, 3, 2, 9, 8, 1, 0);
    const __m512i secondHalf = _mm512_set_epi64(15, 14, 7, 6, 13, 12, 5, 4);
    uint32_t p = 0;
    for (; p + 66 <= n; p += 64) {
        __m512i a = _mm512_loadu_si512((const void*)(src + p));
        __m512i b = _mm512_loadu_si512((const void*)(src + p + 1));
        __m512i c = _mm512_loadu_si512((const void*)(src + p + 2));
        __m512i even = _mm512_xor_si512(_mm512_slli_epi16(a, 8), _mm512_slli_epi16(_mm512_and_si512(b, lowByte), 4));
        even = _mm512_xor_si512(even, _mm512_and_si512(c, lowByte));
        __m512i odd = _mm512_xor_si512(_mm512_and_si512(a, highByte), _mm512_and_si512(_mm512_srli_epi16(b, 4), middle));
        odd = _mm512_xor_si512(odd, _mm512_srli_epi16(c, 8));
        even = _mm512_srli_epi16(_mm512_mullo_epi16(even, factor), 4);
        odd = _mm512_srli_epi16(_mm512_mullo_epi16(odd, factor), 4);
        __m512i first = _mm512_unpacklo_epi16(even, odd);
        __m512i second = _mm512_unpackhi_epi16(even, odd);
        _mm512_storeu_si512((void*)(hashes + p), _mm512_permutex2var_epi64(first, firstHalf, second));
        _mm512_storeu_si512((void*)(hashes + p + 32), _mm512_permutex2var_epi64(first, secondHalf, second));
    }
    return p;
}
#endif

inline uint32_t HashWideWhereAble(const uint8_t* src, uint32_t n, uint16_t* hashes)
{
#if defined(CODER_AVX512)
    if (__builtin_cpu_supports("avx512bw"))
        return HashWide512(src, n, hashes);
#endif
    return __builtin_cpu_supports("avx2") ? HashWide(src, n, hashes) : 0;
}
#else
inline uint32_t HashWideWhereAble(const uint8_t*, uint32_t, uint16_t*)
{
    return 0;
}
#endif

// Fills hashes[0..n]: the hash of every position that has three bytes, and
// 0 for the last ones, which the fast steps may look up but never use.
// Bits 4 to 15 of a product depend on its low 16 bits alone, so 16-bit
// arithmetic gives the same hash as HashAt, in vector lanes: HashWide where
// the processor has the wider steps, else the loop below, which 64-bit
// compilers vectorise themselves. The hashes inside copies are never used,
// but one wide pass over all of them costs less than hashing each position
// the coding loop visits.
void HashAll(const uint8_t* src, uint32_t n, uint16_t* hashes)
{
    uint32_t p = HashWideWhereAble(src, n, hashes);
    for (; p + 2 < n; ++p) {
        uint16_t x = (uint16_t)((src[p] << 8) ^ (src[p + 1] << 4) ^ src[p + 2]);
        hashes[p] = (uint16_t)((uint16_t)(x * 40543u) >> 4);
    }
    for (; p <= n; ++p)
        hashes[p] = 0;
}

// A slot of the match table holds a position (bits 0-15) and the second and
// third bytes there (bits 16-23 and 24-31). Two positions under the same
// hash with the same two bytes have the same first byte too: the hash is
// bits 4-15 of the product of an odd factor and x = b0 << 8 ^ b1 << 4 ^ b2,
// so with x's low four bits (b2's) it gives x, and with b1 and b2 x gives
// b0. So telling a literal takes two dependent loads (hash, slot) instead
// of three (hash, slot, bytes at the slot's position): after a copy the
// next decision is ready that much sooner.
typedef uint32_t Slot;

// The two bytes of a slot from a word loaded at its position.
inline Slot TagOf(Word v)
{
    if (LittleEndian())
        return ((Slot)v << 8) & 0xFFFF0000u;
    const unsigned top = 8 * sizeof(Word);
    return (Slot)((v >> (top - 16)) & 0xFF) << 16 | (Slot)((v >> (top - 24)) & 0xFF) << 24;
}

// The same from the bytes themselves, where a whole word may not be left.
inline Slot TagAt(const uint8_t* q)
{
    return (Slot)q[1] << 16 | (Slot)q[2] << 24;
}

// What p enters in its slot, minus the slot's content: the distance of the
// slot's position from p when the three bytes at both are equal, otherwise
// a value above 4095, as for a slot out of the window (distance >= 4096, a
// wrapped one included). Different bytes differ by a nonzero multiple of
// 2^16, and the positions by less than 2^16 - 4096.
inline uint32_t SlotDistance(Slot slot, Slot entry)
{
    return entry - slot;
}

// An empty slot has every byte 0x80, so that memset clears the table: its
// position 0x8080 lies above every position in a block, and its distance
// from any of them wraps, whatever the bytes.
enum { kEmptyByte = 0x80 };
const Slot kEmptySlot = 0x80808080u;

// The match table, then the hash of every position: one base register
// serves both.
struct Tables {
    Slot slots[kMatchTableSlots];
    uint16_t hashes[kBlockSize + 1];
};

inline void StoreBE16(uint8_t* d, uint32_t v)
{
    d[0] = (uint8_t)(v >> 8);
    d[1] = (uint8_t)v;
}

// Number of bytes from p equal to src[p], at most 4095 and not past n.
inline uint32_t RunLength(const uint8_t* src, uint32_t p, uint32_t n)
{
    uint32_t end = n - p < 4095 ? n : p + 4095;
    Word pattern = (Word)0x0101010101010101ull * src[p];
    uint32_t q = p + 1;
    while (q + sizeof(Word) <= end) {
        Word x = LoadWord(src + q) ^ pattern;
        if (x != 0)
            return q + FirstDifference(x) - p;
        q += sizeof(Word);
    }
    while (q < end && src[q] == src[p])
        ++q;
    return q - p;
}

// Makes the compiler compute v here rather than sink it into the one branch
// that uses it: issued early, the load is done by the time the branch is
// resolved, mispredicted or not.
inline void KeepBeforeBranch(size_t v)
{
#if defined(__GNUC__)
    __asm__ volatile("" : : "r"(v));
#else
    (void)v;
#endif
}

inline void EmitRun(uint8_t* dst, uint32_t* i, uint32_t count, uint8_t value)
{
    dst[*i] = 0x00;
    StoreBE16(dst + *i + 1, count - 16);
    dst[*i + 3] = value;
    *i += 4;
}

struct Coder {
    const uint8_t* src;
    uint32_t n;
    uint8_t* dst;
    Tables* tables;
    uint32_t p;
    uint32_t i;
    uint32_t bits;       // control bits of the group, below a leading 1
    uint32_t h;          // fast steps: hash of p and its slot's content
    Slot slot;
};

#if defined(__GNUC__)
#define CODER_INLINE __attribute__((always_inline)) inline
#else
#define CODER_INLINE inline
#endif

// The length of a match at s against the earlier c (see MatchLength).
template <bool kWide>
CODER_INLINE uint32_t LengthOfMatch(const uint8_t* c, const uint8_t* s, Word x)
{
#if defined(CODER_SSE2)
    if (kWide)
        return MatchLengthWide(c, s);
#endif
    return MatchLength(c, s, x);
}

// Appends the pending literals src[from..p) (at most 16, the items of one
// group) with one 16-byte move: the bytes past them are overwritten later.
// Near the end of the input a copy may have taken p within 16 bytes of it;
// then there is nothing pending and nothing is read.
template <bool kNearEnd>
CODER_INLINE void PutLiterals(const uint8_t* src, size_t from, size_t p, uint8_t*& op, uint32_t& bits)
{
    if (kNearEnd && from == p)
        return;
    memcpy(op, src + from, 16);
    op += p - from;
    bits <<= (uint32_t)(p - from);
}

// The items of one group while at least kLookAhead input bytes remain at p.
// Returns true, with nothing coded at p, where a run may start (9 equal
// bytes): the plain step measures it. Unless kNearEnd, the caller has made
// sure that 16 copies or literals cannot reach fastEnd.
// A literal only moves p: the literals since the last item are written, and
// their control bits added, when a copy or the end of the group follows, so
// the literal steps keep few values live (on 32-bit hosts too). groupEnd is
// where the group ends if every item from p on is a literal. For the next
// position after a literal the hash and slot are loaded before the
// literal-or-copy decision, so a mispredicted decision does not have to
// wait for the two dependent loads again. slot is the content of p's slot
// (h).
template <bool kNearEnd, bool kWide>
CODER_INLINE bool GroupItems(const uint8_t* src, Tables* t, size_t fastEnd, uint8_t*& op, size_t& p,
                             uint32_t& bits, size_t& h, Slot& slot)
{
    size_t pending = p;  // the first literal not yet written
    size_t groupEnd = p + 16 - (31 - (uint32_t)__builtin_clz(bits));
    for (;;) {
        if (p >= groupEnd || (kNearEnd && p >= fastEnd))
            break;
        // A run item needs 16 equal bytes: unless the 9 bytes from p are
        // equal, the run is too short and the coder goes on to the match
        // search at once.
        Word v = LoadWord(src + p);
        if (NineEqual(src + p, v)) {
            PutLiterals<kNearEnd>(src, pending, p, op, bits);
            return true;
        }
        Slot entry = TagOf(v) | (Slot)p;
        t->slots[h] = entry;
        size_t nextH = t->hashes[p + 1];
        Slot nextSlot = t->slots[nextH];  // after the store: it may be p's
        KeepBeforeBranch(nextSlot);
        size_t distance = SlotDistance(slot, entry);
        if (distance >= 4096u) {
            p += 1;
            h = nextH;
            slot = nextSlot;
            continue;
        }
        size_t candidate = (uint16_t)slot;
        Word x = LoadWord(src + candidate) ^ v;
        uint32_t len = LengthOfMatch<kWide>(src + candidate, src + p, x);
        PutLiterals<kNearEnd>(src, pending, p, op, bits);
        StoreBE16(op, (uint32_t)(distance << 4) | (len - 3));
        op += 2;
        bits = (bits << 1) | 1;
        // The copy takes one item of the group and len positions.
        groupEnd += len - 1;
        p += len;
        pending = p;
        h = t->hashes[p];
        slot = t->slots[h];
    }
    PutLiterals<kNearEnd>(src, pending, p, op, bits);
    return false;
}

// Whole groups of items while at least kLookAhead input bytes remain at p and
// the output cannot pass the input within the group (see CompressBlock).
// On entry c.h and c.slot hold the hash of p and its slot, and c.bits is a
// full group or the start of one; on return they hold those of the new
// position. Returns true where a run may start (see GroupItems).
// The coder state lives in locals of a function of its own (FastGroups and
// FastGroupsWide) so that the compiler keeps it in registers.
template <bool kWide>
CODER_INLINE bool FastGroupsBody(Coder& c, uint32_t fastEnd, uint32_t* control)
{
    const uint8_t* const src = c.src;
    Tables* const t = c.tables;
    uint8_t* op = c.dst + c.i;
    // Machine words for positions, so that no step has to widen them.
    size_t p = c.p;
    uint32_t bits = c.bits;
    size_t h = c.h;
    Slot slot = c.slot;
    bool atRun = false;
    uint8_t* const groupLimit = c.dst + c.n - 62;  // only called when c.i + 62 <= c.n
    while (!atRun && op <= groupLimit && p < fastEnd) {
        if (bits >= 0x10000) {
            StoreBE16(c.dst + *control, bits);
            *control = (uint32_t)(op - c.dst);
            op += 2;
            bits = 1;
        }
        // Copies and literals move p by at most 18 bytes each: far from
        // fastEnd the items need no test against it.
        if (p + 16 * 18 < fastEnd)
            atRun = GroupItems<false, kWide>(src, t, fastEnd, op, p, bits, h, slot);
        else
            atRun = GroupItems<true, kWide>(src, t, fastEnd, op, p, bits, h, slot);
    }
    c.p = (uint32_t)p;
    c.i = (uint32_t)(op - c.dst);
    c.bits = bits;
    c.h = (uint32_t)h;
    c.slot = slot;
    return atRun;
}

#if defined(__GNUC__)
__attribute__((noinline))
#endif
bool FastGroups(Coder& c, uint32_t fastEnd, uint32_t* control)
{
    return FastGroupsBody<false>(c, fastEnd, control);
}

#if defined(CODER_SSE2)
__attribute__((noinline, target("sse2"))) bool FastGroupsWide(Coder& c, uint32_t fastEnd, uint32_t* control)
{
    return FastGroupsBody<true>(c, fastEnd, control);
}
#endif

// FastGroups, with 16-byte compares on i686 processors that have SSE2.
inline bool FastGroupsHere(Coder& c, uint32_t fastEnd, uint32_t* control)
{
#if defined(CODER_SSE2)
    if (__builtin_cpu_supports("sse2"))
        return FastGroupsWide(c, fastEnd, control);
#endif
    return FastGroups(c, fastEnd, control);
}

// FindMatch in the coder's slots: the same decisions, with the slot's bytes
// telling a literal.
inline int FindInSlots(const uint8_t* src, uint32_t p, uint32_t n, Slot* slots, uint16_t* length,
                       uint16_t* position)
{
    if (p + 3 > n)
        return 0;
    uint32_t h = HashAt(src + p);
    Slot entry = TagAt(src + p) | p;
    uint32_t distance = SlotDistance(slots[h], entry);
    slots[h] = entry;
    if (distance >= 4096u)
        return 0;
    uint32_t candidate = p - distance;
    uint32_t len = 3;
    while (len < 18 && p + len < n && src[p + len] == src[candidate + len])
        ++len;
    *length = (uint16_t)len;
    *position = (uint16_t)candidate;
    return 1;
}

// One item, step by step as the format describes it; safe to the last byte.
inline void PlainItem(Coder& c)
{
    const uint8_t* src = c.src;
    const uint32_t p = c.p;
    if (p + 1 < c.n && src[p] == src[p + 1]) {
        uint32_t run = RunLength(src, p, c.n);
        if (run >= 16) {
            EmitRun(c.dst, &c.i, run, src[p]);
            c.bits = (c.bits << 1) | 1;
            c.p = p + run;
            return;
        }
    }
    uint16_t len = 0;
    uint16_t position = 0;
    if (FindInSlots(src, p, c.n, c.tables->slots, &len, &position)) {
        StoreBE16(c.dst + c.i, ((p - position) << 4) | (uint32_t)(len - 3));
        c.i += 2;
        c.bits = (c.bits << 1) | 1;
        c.p = p + len;
    } else {
        c.dst[c.i++] = src[p];
        c.bits <<= 1;
        c.p = p + 1;
    }
}

}  // namespace

int FindMatch(const uint8_t* src, uint16_t p, uint16_t n, uint16_t* table,
              uint16_t* length, uint16_t* position)
{
    // Fewer than three bytes left: nothing that this entry could find later
    // is still ahead, so the table is left alone.
    if ((uint32_t)p + 3 > n)
        return 0;
    uint32_t h = HashAt(src + p);
    uint32_t candidate = table[h];
    table[h] = p;
    // An empty slot (0xFFFF) lies above every position, so the unsigned
    // distance wraps and fails the window test as well.
    if ((uint32_t)p - candidate >= 4096u)
        return 0;
    uint32_t len = 0;
    while (len < 18 && (uint32_t)p + len < n && src[p + len] == src[candidate + len])
        ++len;
    if (len < 3)
        return 0;
    *length = (uint16_t)len;
    *position = (uint16_t)candidate;
    return 1;
}

uint16_t CompressBlock(const uint8_t* src, uint16_t n, uint8_t* dst)
{
    Tables t;
    memset(t.slots, kEmptyByte, sizeof t.slots);
    HashAll(src, n, t.hashes);

    // The control bits of the current group carry a leading 1 above them:
    // the group is full when it reaches bit 16.
    Coder c = {src, n, dst, &t, 0, 3, 1, 0, kEmptySlot};
    uint32_t control = 1;  // where the current control word goes
    const uint32_t fastEnd = n > kLookAhead ? n - kLookAhead : 0;
    c.h = t.hashes[0];
    dst[0] = 0x40;
    while (c.p < n) {
        // Before every item the coder gives up once the output has passed
        // the input. Sixteen items from here, with one control word, write
        // at most 2 + 15 * 4 bytes before the last of them starts: when that
        // stays within n, the test cannot fire inside the batch.
        if (c.i + 62 <= n && c.p < fastEnd) {
            if (FastGroupsHere(c, fastEnd, &control)) {
                // Inside a group that started within the limit: the plain
                // step needs neither the output test nor a new group.
                PlainItem(c);
                c.h = t.hashes[c.p];
                c.slot = t.slots[c.h];
            }
            continue;
        }
        // Once here the coder stays on the plain steps: neither condition
        // above can become true again.
        if (c.i > n)
            break;  // grown past the input: the stored form follows
        if (c.bits >= 0x10000) {
            StoreBE16(dst + control, c.bits);
            control = c.i;
            c.i += 2;
            c.bits = 1;
        }
        PlainItem(c);
    }
    // The bits of the last group go to the top; the rest are zero.
    uint32_t items = 31 - (uint32_t)__builtin_clz(c.bits);
    StoreBE16(dst + control, ((c.bits ^ (1u << items)) << (16 - items)) & 0xFFFF);
    // At the last check c.i was at most n; a control word and a run item
    // followed, so nothing was written past dst[n + 5].
    assert(c.i <= (uint32_t)n + 6);
    if (c.i <= n)
        return (uint16_t)c.i;
    dst[0] = 0x80;
    if (n != 0)  // an empty input may come without a buffer
        memcpy(dst + 1, src, n);
    return (uint16_t)(n + 1);
}
