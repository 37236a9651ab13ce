// The "KLZC" stream on worker threads. Blocks are independent, so the
// calling thread reads pieces into a ring of slots, the workers code or
// decode them, and the calling thread writes them out in order. At most
// kSlotsPerThread blocks per thread are in flight, whatever the file size.
// Blocks go to the workers kBatch at a time, so that handing them over
// costs little beside the coding of 16384 bytes.
// Everything the caller sees (the bytes written, the results, the report) is
// decided in block order on the calling thread, exactly as the one-thread
// loops decide it, so the outcome is that of EncodeStream / DecodeStream.
#include "codec/Stream.h"

#include <memory>
#include <new>

#include "codec/Block.h"
#include "codec/WorkPool.h"
#include "common/FileHelpers.h"

namespace {

enum { kLargestBlock = kBlockSize + 1, kBatch = 8, kSlotsPerThread = 2 * kBatch };

int g_failWriteAt = 0;  // test hook: the count-th later write fails

// Every write of the threaded loops goes through here, so that a test can
// make one of them fail.
bool PutBytes(FILE* out, const void* data, size_t n)
{
    if (g_failWriteAt > 0 && --g_failWriteAt == 0)
        return false;
    return fwrite(data, 1, n, out) == n;
}

// What the reading thread found for one slot.
enum SlotKind {
    kPiece,       // a piece or block to hand to a worker
    kEnd,         // the stream or file ended cleanly here
    kDamaged,     // the stream is damaged here (nothing more is read)
    kDamagedHead  // a block length was read, then the damage
};

struct Slot {
    SlotKind kind;
    uint32_t length;   // bytes in `in`
    int result;        // the worker's: block length, bytes decoded, or -1
    uint8_t in[kLargestBlock];
    uint8_t out[kBlockRoom];
};

// The ring of slots that the calling thread fills and empties in order, and
// the pool that codes or decodes them. The slots are not cleared: each is
// filled before it is used.
class Ring {
public:
    Ring(int threads, bool decode)
        : decode_(decode), size_((size_t)threads * kSlotsPerThread),
          slots_(new (std::nothrow) Slot[size_])
    {
        if (slots_)
            pool_ = StartWorkPool(threads, size_, Code, this);
    }
    // The pool ends first: it waits for the slots still in work.
    ~Ring() { EndWorkPool(pool_); }
    bool Ready() const { return pool_ != nullptr; }
    size_t Size() const { return size_; }
    Slot& At(uint64_t index) { return slots_[index % size_]; }
    void Submit(uint64_t first, uint32_t count) { SubmitWork(pool_, first, count); }
    void Wait(uint64_t index) { WaitForWork(pool_, index); }

private:
    static void Code(void* owner, uint64_t first, uint32_t count)
    {
        Ring* ring = (Ring*)owner;
        for (uint32_t k = 0; k < count; ++k) {
            Slot& s = ring->At(first + k);
            if (ring->decode_)
                s.result = DecompressBlock(s.in, s.length, s.out, kBlockSize);
            else
                s.result = CompressBlock(s.in, (uint16_t)s.length, s.out);
        }
    }

    bool decode_;
    size_t size_;
    std::unique_ptr<Slot[]> slots_;
    WorkPool* pool_ = nullptr;
};

// Reads the next piece of the file into a slot, as EncodeStream reads.
// Returns 1 for a whole piece, 0 for the last one (short or empty: the
// slot's kind says), -1 when the read failed.
int ReadPiece(FILE* in, Slot& s)
{
    long got = ReadBytes(in, s.in, kBlockSize);
    if (got < 0)
        return -1;
    s.kind = got == 0 ? kEnd : kPiece;
    s.length = (uint32_t)got;
    return got == kBlockSize ? 1 : 0;
}

// Reads up to `want` bytes unless the stream's limit or its file ends first.
size_t ReadPart(FILE* in, uint8_t* buf, size_t want, uint32_t* left)
{
    if (want > *left)
        want = *left;
    size_t got = fread(buf, 1, want, in);
    *left -= (uint32_t)got;
    return got;
}

// Reads the next block of a stream into a slot, with the checks of
// DecodeStream that need no decoding.
void ReadBlock(FILE* in, uint32_t limit, uint32_t* left, Slot& s)
{
    uint8_t head[2];
    size_t got = ReadPart(in, head, 2, left);
    if (got == 0 && (*left == 0 || (limit == UINT32_MAX && !ferror(in)))) {
        s.kind = kEnd;
        return;
    }
    s.kind = kDamaged;
    if (got != 2)
        return;
    s.kind = kDamagedHead;
    s.length = head[0] | ((uint32_t)head[1] << 8);
    if (s.length == 0 || s.length > kLargestBlock)
        return;
    if (ReadPart(in, s.in, s.length, left) != s.length)
        return;
    s.kind = kPiece;
}

}  // namespace

int StreamThreadsDefault(void)
{
    return WorkThreads(0);
}

void FailNthStreamWrite(int count)
{
    g_failWriteAt = count;
}

int EncodeStreamThreaded(FILE* in, FILE* out, StreamReport* report, int threads)
{
    threads = WorkThreads(threads);
    if (threads == 1)
        return EncodeStream(in, out, report);
    StreamReport r = {0, 0, 0};
    int result = -1;
    Ring ring(threads, false);
    if (!ring.Ready())
        return EncodeStream(in, out, report);
    uint64_t read = 0;     // slots read
    uint64_t written = 0;  // slots written
    bool ended = false;
    bool readFailed = false;  // after the slots read, in order

    if (!PutBytes(out, "KLZC", 4))
        goto done;
    r.outputBytes = 4;
    for (;;) {
        // Keep the ring full, then write the oldest slot once it is coded.
        while (!ended && read - written + kBatch <= ring.Size()) {
            uint64_t first = read;
            while (read - first < kBatch && !ended) {
                Slot& s = ring.At(read);
                int whole = ReadPiece(in, s);
                readFailed = whole < 0;
                // A short piece is the end of the file, as in EncodeStream.
                ended = whole != 1;
                if (whole >= 0 && s.kind == kPiece)
                    ++read;
            }
            ring.Submit(first, (uint32_t)(read - first));
        }
        if (written == read) {
            // Everything read is written; a failed read takes its turn here.
            result = readFailed ? -2 : 0;
            break;
        }
        ring.Wait(written);
        Slot& s = ring.At(written++);
        uint16_t len = (uint16_t)s.result;
        uint8_t head[2] = {(uint8_t)len, (uint8_t)(len >> 8)};
        if (!PutBytes(out, head, 2) || !PutBytes(out, s.out, len))
            break;
        r.sourceBytes += s.length;
        r.codedBytes += len;
        r.outputBytes += 2u + len;
    }
done:
    // The ring's end waits for the blocks still in work; their results go
    // nowhere.
    if (report)
        *report = r;
    return result;
}

int DecodeStreamThreaded(FILE* in, uint32_t limit, FILE* out, StreamReport* report, int threads)
{
    threads = WorkThreads(threads);
    if (threads == 1)
        return DecodeStream(in, limit, out, report);
    StreamReport r = {0, 0, 0};
    uint32_t left = limit;
    uint8_t magic[4];
    int result = 1;
    Ring ring(threads, true);
    if (!ring.Ready())
        return DecodeStream(in, limit, out, report);
    uint64_t read = 0;
    uint64_t written = 0;
    bool ended = false;
    bool lastWasShort = false;

    // The magic is skipped, not compared.
    if (ReadPart(in, magic, 4, &left) != 4)
        goto done;
    r.sourceBytes = 4;
    for (;;) {
        while (!ended && read - written + kBatch <= ring.Size()) {
            uint64_t first = read;
            while (read - first < kBatch) {
                Slot& s = ring.At(read);
                ReadBlock(in, limit, &left, s);
                if (s.kind != kPiece) {
                    ended = true;
                    break;
                }
                ++read;
            }
            ring.Submit(first, (uint32_t)(read - first));
            if (ended)
                ++read;  // the end or the damage takes its turn in order
        }
        if (written == read)
            break;
        Slot& s = ring.At(written);
        if (s.kind == kEnd) {
            result = 0;
            break;
        }
        if (s.kind == kDamaged)
            break;
        r.sourceBytes += 2;
        // Only the last block may stand for fewer than 16384 bytes.
        if (s.kind == kDamagedHead || lastWasShort)
            break;
        ring.Wait(written++);
        r.sourceBytes += s.length;
        if (s.result < 0)
            break;
        r.codedBytes += s.length;
        if (s.result > 0 && !PutBytes(out, s.out, (size_t)s.result)) {
            result = -1;
            break;
        }
        r.outputBytes += (uint32_t)s.result;
        lastWasShort = s.result != kBlockSize;
    }
done:
    if (report)
        *report = r;
    return result;
}
