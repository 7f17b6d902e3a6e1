#include "typedesc/core/refcount/ReadSections.h"

#include <new>
#include <thread>

#include "platform/PlatformProcessBarrier.h"

namespace ReadSections {

namespace {

// Every record ever made; a thread that ends gives its record back for the
// next thread to take.
std::atomic<Record*> g_records{nullptr};

Record* Take() {
    bool const light = ProcessBarrierAvailable();
    for (Record* r = g_records.load(std::memory_order_acquire); r; r = r->next) {
        uint32_t free = 0;
        if (r->inUse.load(std::memory_order_relaxed) == 0 &&
            r->inUse.compare_exchange_strong(free, 1, std::memory_order_acquire)) {
            r->light = light;
            return r;
        }
    }
    Record* const made = new Record;
    made->light = light;
    made->inUse.store(1, std::memory_order_relaxed);
    Record* head = g_records.load(std::memory_order_relaxed);
    do {
        made->next = head;
    } while (!g_records.compare_exchange_weak(head, made, std::memory_order_release, std::memory_order_relaxed));
    return made;
}

// Gives the thread's record back when the thread ends.
struct Owner {
    Record* record = nullptr;
    ~Owner();
};

thread_local Owner t_owner;

Owner::~Owner() {
    t_mine = nullptr;
    if (record)
        record->inUse.store(0, std::memory_order_release);
}

}  // namespace

constinit thread_local Record* t_mine = nullptr;

Record& Register() {
    Record* const r = Take();
    t_owner.record = r;
    t_mine = r;
    return *r;
}

void WaitForReaders() {
    // The marks of light readers are seen once every thread ran a barrier.
    if (ProcessBarrierAvailable())
        while (!ProcessBarrier())
            std::this_thread::yield();
    for (Record* r = g_records.load(std::memory_order_acquire); r; r = r->next) {
        uint32_t const seen = r->sequence.load(std::memory_order_seq_cst);
        if ((seen & 1) == 0)
            continue;
        while (r->sequence.load(std::memory_order_seq_cst) == seen)
            std::this_thread::yield();
    }
}

}  // namespace ReadSections
