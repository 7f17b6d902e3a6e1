#include "typedesc/core/refcount/SpareCounts.h"

#include <atomic>
#include <thread>
#include <vector>

#include "typedesc/core/refcount/TDRefCountedPtr.h"

// The counters of the objects, which only the spare counts and the holders touch.
class SpareCountsCounter {
public:
    static void Add(TDRefCountedObj* obj, uint32_t n) { obj->m_refCount.fetch_add(n, std::memory_order_relaxed); }
    static bool AddIfHeld(TDRefCountedObj* obj, uint32_t n) {
        uint32_t count = obj->m_refCount.load(std::memory_order_relaxed);
        do {
            if (count == 0)
                return false;
        } while (!obj->m_refCount.compare_exchange_weak(count, count + n, std::memory_order_acquire,
                                                        std::memory_order_relaxed));
        return true;
    }
    // True when these were the last counts; what every other holder did
    // then happens before the caller's delete.
    static bool Drop(TDRefCountedObj* obj, uint32_t n) {
        if (obj->m_refCount.fetch_sub(n, std::memory_order_release) != n)
            return false;
        (void)obj->m_refCount.load(std::memory_order_acquire);
        return true;
    }
};

namespace SpareCounts {

namespace {

using Counter = SpareCountsCounter;

// Counts taken from an object's counter at once.
constexpr uint32_t kBatch = 64;
constexpr int kSlots = 8;

struct Slot {
    TDRefCountedObj* obj = nullptr;
    uint32_t spare = 0;
};

// One thread's slots; its owner and a drain use them only with the lock.
struct alignas(64) Record {
    std::atomic<uint32_t> locked{0};
    std::atomic<uint32_t> inUse{0};
    Record* next = nullptr;
    uint32_t victim = 0;
    Slot slots[kSlots];

    void Lock() {
        while (locked.exchange(1, std::memory_order_acquire) != 0)
            std::this_thread::yield();
    }
    void Unlock() { locked.store(0, std::memory_order_release); }
    Slot* Find(TDRefCountedObj const* obj) {
        for (Slot& s : slots)
            if (s.obj == obj)
                return &s;
        return nullptr;
    }
};

// Every record ever made; a thread that ends drains its record and leaves it
// for the next thread to take.
std::atomic<Record*> g_records{nullptr};

Record* NewOrFree() {
    for (Record* r = g_records.load(std::memory_order_acquire); r; r = r->next) {
        uint32_t free = 0;
        if (r->inUse.load(std::memory_order_relaxed) == 0 &&
            r->inUse.compare_exchange_strong(free, 1, std::memory_order_acquire))
            return r;
    }
    Record* const made = new Record;
    made->inUse.store(1, std::memory_order_relaxed);
    Record* head = g_records.load(std::memory_order_relaxed);
    do {
        made->next = head;
    } while (!g_records.compare_exchange_weak(head, made, std::memory_order_release, std::memory_order_relaxed));
    return made;
}

// Returns the record's spares to their objects; those whose counter falls
// to 0 are kept for the caller to delete.
void Drain(Record& r, std::vector<TDRefCountedObj*>& dead) {
    r.Lock();
    for (Slot& s : r.slots) {
        if (s.spare && Counter::Drop(s.obj, s.spare))
            dead.push_back(s.obj);
        s = Slot();
    }
    r.Unlock();
}

void DeleteAll(std::vector<TDRefCountedObj*> const& dead) {
    for (TDRefCountedObj* obj : dead)
        delete obj;
}

// Drains the thread's record and gives it back when the thread ends.
struct Owner {
    bool registered = false;
    ~Owner();
};

thread_local Record* t_record = nullptr;
thread_local bool t_ended = false;
thread_local Owner t_owner;

Owner::~Owner() {
    t_ended = true;
    Record* const r = t_record;
    t_record = nullptr;
    if (!r)
        return;
    std::vector<TDRefCountedObj*> dead;
    Drain(*r, dead);
    r->inUse.store(0, std::memory_order_release);
    DeleteAll(dead);
}

// This thread's record; null once the thread is ending.
Record* Mine() {
    if (Record* const r = t_record)
        return r;
    if (t_ended)
        return nullptr;
    t_owner.registered = true;
    t_record = NewOrFree();
    return t_record;
}

// The slot of obj in the locked record, made for it (the slot it takes is
// emptied, a dead object of its spares kept in dead).
Slot& SlotFor(Record& r, TDRefCountedObj* obj, TDRefCountedObj*& dead) {
    if (Slot* const s = r.Find(obj))
        return *s;
    Slot* s = r.Find(nullptr);
    if (!s) {
        s = &r.slots[r.victim++ % kSlots];
        if (s->spare && Counter::Drop(s->obj, s->spare))
            dead = s->obj;
    }
    *s = Slot{obj, 0};
    return *s;
}

// Takes a count from this thread's spares of obj, refilled with a batch
// through refill(obj, n), which may refuse; false then.
template <class Refill>
bool TakeWith(TDRefCountedObj* obj, Refill refill) {
    Record* const r = Mine();
    if (!r)
        return refill(obj, 1u);
    TDRefCountedObj* dead = nullptr;
    r->Lock();
    Slot& s = SlotFor(*r, obj, dead);
    bool taken = true;
    if (s.spare)
        --s.spare;
    else if ((taken = refill(obj, kBatch)))
        s.spare = kBatch - 1;
    r->Unlock();
    delete dead;
    return taken;
}

}  // namespace

void Take(TDRefCountedObj* obj) {
    TakeWith(obj, [](TDRefCountedObj* o, uint32_t n) {
        Counter::Add(o, n);
        return true;
    });
}

bool TakeIfHeld(TDRefCountedObj* obj) { return TakeWith(obj, &Counter::AddIfHeld); }

bool Give(TDRefCountedObj* obj) {
    if (Record* const r = Mine()) {
        r->Lock();
        if (Slot* const s = r->Find(obj)) {
            // Beyond two batches one goes back; the slot's remaining spares
            // keep the counter above 0.
            if (++s->spare > 2 * kBatch) {
                s->spare -= kBatch;
                (void)Counter::Drop(obj, kBatch);
            }
            r->Unlock();
            return false;
        }
        r->Unlock();
    }
    return Counter::Drop(obj, 1);
}

uint32_t Of(TDRefCountedObj const* obj) {
    uint32_t spares = 0;
    for (Record* r = g_records.load(std::memory_order_acquire); r; r = r->next) {
        r->Lock();
        if (Slot const* const s = r->Find(obj))
            spares += s->spare;
        r->Unlock();
    }
    return spares;
}

void DrainAll() {
    std::vector<TDRefCountedObj*> dead;
    for (Record* r = g_records.load(std::memory_order_acquire); r; r = r->next)
        Drain(*r, dead);
    DeleteAll(dead);
}

}  // namespace SpareCounts
