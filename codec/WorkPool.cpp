// The worker threads behind WorkPool.h: one queue of runs of pieces, a ring
// of done flags (a piece's flag is its number modulo the pieces in flight),
// and the caller lending a hand while it waits.
#include "codec/WorkPool.h"

#include <condition_variable>
#include <memory>
#include <mutex>
#include <new>
#include <thread>
#include <vector>

namespace {

enum { kMaxThreads = 64 };

}  // namespace

// Shared state: mutex_ guards queue_, next_, done_ and stopping_, while submitted_ and workers_
// are touched only by Submit, on the caller's thread.
struct WorkPool {
    struct Job {
        uint64_t first;
        uint32_t count;
    };

    WorkPool(int threads, size_t inFlight, WorkRun run, void* owner)
        : run_(run), owner_(owner), threads_(threads), size_(inFlight),
          done_(new (std::nothrow) bool[inFlight])
    {
    }

    // stopping_ is set under the lock, so a worker between its stopping_ check and its wait cannot
    // miss the wake-up.
    ~WorkPool()
    {
        {
            std::lock_guard<std::mutex> lock(mutex_);
            stopping_ = true;
        }
        wake_.notify_all();
        // The workers finish the queued runs before they end.
        for (std::thread& t : workers_)
            t.join();
    }

    bool Ready() const { return done_ != nullptr; }

    // The flags are cleared under the lock before the run is queued, so Wait cannot see a true
    // left by an older piece sharing the slot: with size_ 32, piece 40 reuses piece 8's flag.
    void Submit(uint64_t first, uint32_t count)
    {
        if (count == 0)
            return;
        {
            std::lock_guard<std::mutex> lock(mutex_);
            for (uint32_t k = 0; k < count; ++k)
                done_[(first + k) % size_] = false;
            queue_.push_back(Job{first, count});
        }
        submitted_ += count;
        // Workers start only on the second piece; threads_ 4 gives 3 workers beside the caller.
        if (workers_.empty() && submitted_ > 1) {
            for (int k = 1; k < threads_; ++k)
                workers_.emplace_back([this] { Work(); });
        }
        wake_.notify_one();
    }

    void Wait(uint64_t index)
    {
        std::unique_lock<std::mutex> lock(mutex_);
        // The waiting caller runs queued jobs itself and sleeps only when the queue is empty and
        // its piece is still being done on another thread.
        while (!done_[index % size_]) {
            if (!RunOne(lock))
                finished_.wait(lock);
        }
    }

private:
    // Takes the next queued run, if any, and does it with the lock released.
    // Returns false when the queue was empty.
    bool RunOne(std::unique_lock<std::mutex>& lock)
    {
        if (next_ == queue_.size())
            return false;
        Job job = queue_[next_++];
        // Once every queued job has been taken, the vector is emptied so that it does not grow
        // without end.
        if (next_ == queue_.size()) {
            queue_.clear();
            next_ = 0;
        }
        // The lock is released during the run, so other threads can take jobs and the caller can
        // submit meanwhile.
        lock.unlock();
        run_(owner_, job.first, job.count);
        lock.lock();
        for (uint32_t k = 0; k < job.count; ++k)
            done_[(job.first + k) % size_] = true;
        // Waiters each wait for their own piece, so all are woken to recheck their flags.
        finished_.notify_all();
        return true;
    }

    void Work()
    {
        std::unique_lock<std::mutex> lock(mutex_);
        for (;;) {
            // The queue is checked before stopping_, so queued runs are finished before a worker
            // returns.
            if (RunOne(lock))
                continue;
            if (stopping_)
                return;
            wake_.wait(lock);
        }
    }

    WorkRun run_;
    void* owner_;
    int threads_;
    size_t size_;
    std::unique_ptr<bool[]> done_;
    uint64_t submitted_ = 0;
    std::vector<std::thread> workers_;
    std::mutex mutex_;
    std::condition_variable wake_;
    std::condition_variable finished_;
    std::vector<Job> queue_;
    size_t next_ = 0;
    bool stopping_ = false;
};

WorkPool* StartWorkPool(int threads, size_t inFlight, WorkRun run, void* owner)
{
    // A zero size_ would make every flag index a division by zero.
    if (inFlight == 0)
        return nullptr;
    WorkPool* pool = new (std::nothrow) WorkPool(threads < 1 ? 1 : threads, inFlight, run, owner);
    if (pool != nullptr && !pool->Ready()) {
        delete pool;
        pool = nullptr;
    }
    return pool;
}

void SubmitWork(WorkPool* pool, uint64_t first, uint32_t count)
{
    pool->Submit(first, count);
}

void WaitForWork(WorkPool* pool, uint64_t index)
{
    pool->Wait(index);
}

void EndWorkPool(WorkPool* pool)
{
    delete pool;
}

int WorkThreads(int threads)
{
    if (threads <= 0) {
        // hardware_concurrency may report 0; then one thread is used. A count of 100 gives 64.
        unsigned cores = std::thread::hardware_concurrency();
        threads = cores == 0 ? 1 : (int)cores;
    }
    return threads > kMaxThreads ? kMaxThreads : threads;
}
