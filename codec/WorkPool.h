// A few worker threads for work that comes in numbered pieces (the blocks of
// one stream, the files of one add). The caller numbers the pieces from 0,
// hands runs of them over in order and waits for each by its number; while
// it waits it does queued runs itself, so that no piece waits for a worker
// that gets no processor. Workers start only once a second piece comes: a
// job of one piece costs no thread. Linked from the library codec_threads.
#pragma once
#include <stddef.h>
#include <stdint.h>

struct WorkPool;

// Does pieces first .. first + count - 1. It runs on any thread, never on
// two threads for the same piece.
typedef void (*WorkRun)(void* owner, uint64_t first, uint32_t count);

// A pool of `threads` threads in all, the caller's included (threads - 1
// workers; at least 1), for at most `inFlight` pieces handed over and not yet
// waited for. Returns null when there is no memory for it.
WorkPool* StartWorkPool(int threads, size_t inFlight, WorkRun run, void* owner);

// Hands pieces first .. first + count - 1 over (count 0: nothing). Pieces
// come in order, each once, and never more than inFlight past the oldest one
// not yet waited for.
void SubmitWork(WorkPool* pool, uint64_t first, uint32_t count);

// Returns once piece `index` (handed over) is done.
void WaitForWork(WorkPool* pool, uint64_t index);

// Waits for the pieces still in work (their results go nowhere), ends the
// workers and frees the pool. A null pool is ignored.
void EndWorkPool(WorkPool* pool);

// The number of threads a count asks for: 0 means one per core (at least
// 1), and no count goes above 64.
int WorkThreads(int threads);
