/*
 * Keeps a lock-free list of per-thread records from which a writer learns when readers have left.
 * Mine returns the calling thread's record, on first use taking a free one or pushing a new one,
 * and WaitForReaders walks the same list. Records are never unlinked or deleted, which lets both
 * walks go without a lock.
 */
#include "typedesc/core/ReadSections.h"

#include <new>
#include <thread>

namespace ReadSections {

namespace {

// Every record ever made; a thread that ends gives its record back for the
// next thread to take.
std::atomic<Record*> g_records{nullptr};

Record* Take() {
    for (Record* r = g_records.load(std::memory_order_acquire); r; r = r->next) {
        uint32_t free = 0;
        // The relaxed load passes over taken records without writing to them; the exchange decides
        // between threads that both saw 0.
        if (r->inUse.load(std::memory_order_relaxed) == 0 &&
            r->inUse.compare_exchange_strong(free, 1, std::memory_order_acquire))
            return r;
    }
    Record* const made = new Record;
    made->inUse.store(1, std::memory_order_relaxed);
    Record* head = g_records.load(std::memory_order_relaxed);
    do {
        // A failed exchange reloads head, so next is set again before each try.
        made->next = head;
    } while (!g_records.compare_exchange_weak(head, made, std::memory_order_release, std::memory_order_relaxed));
    return made;
}

// Gives the thread's record back when the thread ends.
struct Owner {
    Record* record = nullptr;
    ~Owner();
};

thread_local Record* t_record = nullptr;
thread_local Owner t_owner;

Owner::~Owner() {
    t_record = nullptr;
    if (record)
        record->inUse.store(0, std::memory_order_release);
}

}  // namespace

Record& Mine() {
    if (Record* const r = t_record)
        return *r;
    Record* const r = Take();
    t_owner.record = r;
    t_record = r;
    return *r;
}

void WaitForReaders() {
    for (Record* r = g_records.load(std::memory_order_acquire); r; r = r->next) {
        uint32_t const seen = r->sequence.load(std::memory_order_seq_cst);
        if ((seen & 1) == 0)
            continue;
        // If 5 was seen, a change to 6, or already to 7, proves that section over, so a reader
        // that enters again is not waited for twice.
        while (r->sequence.load(std::memory_order_seq_cst) == seen)
            std::this_thread::yield();
    }
}

}  // namespace ReadSections
