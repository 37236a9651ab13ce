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

#include <condition_variable>
#include <memory>
#include <mutex>
#include <new>
#include <thread>
#include <vector>

#include "codec/Block.h"
#include "common/FileHelpers.h"

namespace {

enum { kLargestBlock = kBlockSize + 1, kBatch = 8, kSlotsPerThread = 2 * kBatch, kMaxThreads = 64 };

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
    bool done;         // the worker has finished with it
    uint8_t in[kLargestBlock];
    uint8_t out[kBlockRoom];
};

// The workers and the ring of slots they share with the calling thread.
class Pool {
public:
    // `threads` in all: the calling thread works too while it waits, so
    // threads - 1 workers are started, and only once a second block comes
    // (a file of one block is coded by the calling thread alone). The slots
    // are not cleared: each is filled before it is used.
    Pool(int threads, bool decode)
        : decode_(decode), threads_(threads), size_((size_t)threads * kSlotsPerThread),
          slots_(new (std::nothrow) Slot[size_])
    {
    }
    ~Pool()
    {
        {
            std::lock_guard<std::mutex> lock(mutex_);
            stopping_ = true;
        }
        wake_.notify_all();
        // The workers finish the queued blocks before they end.
        for (std::thread& t : workers_)
            t.join();
    }
    bool Ready() const { return slots_ != nullptr; }
    size_t Size() const { return size_; }
    Slot& At(uint64_t index) { return slots_[index % size_]; }

    // Hands the `count` slots from `first` on, filled by the calling thread,
    // to a worker.
    void Submit(uint64_t first, uint32_t count)
    {
        if (count == 0)
            return;
        {
            std::lock_guard<std::mutex> lock(mutex_);
            for (uint32_t k = 0; k < count; ++k)
                At(first + k).done = false;
            queue_.push_back(Job{first, count});
        }
        submitted_ += count;
        if (workers_.empty() && submitted_ > 1) {
            for (int k = 1; k < threads_; ++k)
                workers_.emplace_back([this] { Work(); });
        }
        wake_.notify_one();
    }

    // Waits until the slot of `index` is done, doing queued work meanwhile:
    // on a busy machine the workers may get no processor for a while.
    void Wait(uint64_t index)
    {
        std::unique_lock<std::mutex> lock(mutex_);
        while (!At(index).done) {
            if (!RunOne(lock))
                finished_.wait(lock);
        }
    }

private:
    struct Job {
        uint64_t first;
        uint32_t count;
    };

    // Takes the next queued job, if any, and does it with the lock released.
    // Returns false when the queue was empty.
    bool RunOne(std::unique_lock<std::mutex>& lock)
    {
        if (next_ == queue_.size())
            return false;
        Job job = queue_[next_++];
        if (next_ == queue_.size()) {
            queue_.clear();
            next_ = 0;
        }
        lock.unlock();
        for (uint32_t k = 0; k < job.count; ++k) {
            Slot& s = At(job.first + k);
            if (decode_)
                s.result = DecompressBlock(s.in, s.length, s.out, kBlockSize);
            else
                s.result = CompressBlock(s.in, (uint16_t)s.length, s.out);
        }
        lock.lock();
        for (uint32_t k = 0; k < job.count; ++k)
            At(job.first + k).done = true;
        finished_.notify_all();
        return true;
    }

    void Work()
    {
        std::unique_lock<std::mutex> lock(mutex_);
        for (;;) {
            if (RunOne(lock))
                continue;
            if (stopping_)
                return;
            wake_.wait(lock);
        }
    }

    bool decode_;
    int threads_;
    size_t size_;
    std::unique_ptr<Slot[]> slots_;
    uint64_t submitted_ = 0;
    std::vector<std::thread> workers_;
    std::mutex mutex_;
    std::condition_variable wake_;
    std::condition_variable finished_;
    std::vector<Job> queue_;
    size_t next_ = 0;
    bool stopping_ = false;
};

int ThreadCount(int threads)
{
    if (threads <= 0)
        threads = StreamThreadsDefault();
    return threads > kMaxThreads ? kMaxThreads : threads;
}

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
    unsigned cores = std::thread::hardware_concurrency();
    return cores == 0 ? 1 : (int)cores;
}

void FailNthStreamWrite(int count)
{
    g_failWriteAt = count;
}

int EncodeStreamThreaded(FILE* in, FILE* out, StreamReport* report, int threads)
{
    threads = ThreadCount(threads);
    if (threads == 1)
        return EncodeStream(in, out, report);
    StreamReport r = {0, 0, 0};
    int result = -1;
    Pool pool(threads, false);
    if (!pool.Ready())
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
        while (!ended && read - written + kBatch <= pool.Size()) {
            uint64_t first = read;
            while (read - first < kBatch && !ended) {
                Slot& s = pool.At(read);
                int whole = ReadPiece(in, s);
                readFailed = whole < 0;
                // A short piece is the end of the file, as in EncodeStream.
                ended = whole != 1;
                if (whole >= 0 && s.kind == kPiece)
                    ++read;
            }
            pool.Submit(first, (uint32_t)(read - first));
        }
        if (written == read) {
            // Everything read is written; a failed read takes its turn here.
            result = readFailed ? -2 : 0;
            break;
        }
        pool.Wait(written);
        Slot& s = pool.At(written++);
        uint16_t len = (uint16_t)s.result;
        uint8_t head[2] = {(uint8_t)len, (uint8_t)(len >> 8)};
        if (!PutBytes(out, head, 2) || !PutBytes(out, s.out, len))
            break;
        r.sourceBytes += s.length;
        r.codedBytes += len;
        r.outputBytes += 2u + len;
    }
done:
    // The pool's end waits for the blocks still in work; their results go
    // nowhere.
    if (report)
        *report = r;
    return result;
}

int DecodeStreamThreaded(FILE* in, uint32_t limit, FILE* out, StreamReport* report, int threads)
{
    threads = ThreadCount(threads);
    if (threads == 1)
        return DecodeStream(in, limit, out, report);
    StreamReport r = {0, 0, 0};
    uint32_t left = limit;
    uint8_t magic[4];
    int result = 1;
    Pool pool(threads, true);
    if (!pool.Ready())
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
        while (!ended && read - written + kBatch <= pool.Size()) {
            uint64_t first = read;
            while (read - first < kBatch) {
                Slot& s = pool.At(read);
                ReadBlock(in, limit, &left, s);
                if (s.kind != kPiece) {
                    ended = true;
                    break;
                }
                ++read;
            }
            pool.Submit(first, (uint32_t)(read - first));
            if (ended)
                ++read;  // the end or the damage takes its turn in order
        }
        if (written == read)
            break;
        Slot& s = pool.At(written);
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
        pool.Wait(written++);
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
