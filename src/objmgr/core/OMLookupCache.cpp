/*
 * Remembers answers in two small tables that each thread has for itself, so they need no lock; the
 * threads share only the generation counter. A caller reads Generation, does the slow look-up and
 * stores the answer with that number. If Changed moves the counter from 5 to 6 meanwhile, the
 * answer is stored under 5 and never matches at 6.
 */
#include "objmgr/core/OMLookupCache.h"

#include <atomic>
#include <cstddef>


namespace {

// Starts past 0 so that a cleared entry never matches.
std::atomic<uint32_t> g_generation{1};

constexpr size_t kEntries = 64;

struct ClassEntry {
    uint32_t generation;
    OMClassMgr const* mgr;
    TDOMIdImp const* id;
    OMClass* cls;
};

struct ParentEntry {
    uint32_t generation;
    OMClassMgr const* mgr;
    TDOMIdImp const* a;
    TDOMIdImp const* b;
    bool isParent;
};

thread_local ClassEntry t_classes[kEntries];
thread_local ParentEntry t_parents[kEntries];

// Addresses 0x1000 and 0x2000 give 0x100 ^ 0x400 = 0x500, then 0x500 ^ 0xA = 0x50A, which is slot
// 10. Pairs that share a slot overwrite each other.
size_t Slot(void const* x, void const* y) {
    uintptr_t const h = (reinterpret_cast<uintptr_t>(x) >> 4) ^ (reinterpret_cast<uintptr_t>(y) >> 3);
    return static_cast<size_t>((h ^ (h >> 7)) % kEntries);
}

}  // namespace

namespace OMLookupCache {

uint32_t Generation() {
    return g_generation.load(std::memory_order_acquire);
}

void Changed() {
    g_generation.fetch_add(1, std::memory_order_acq_rel);
}

OMClass* FindClass(OMClassMgr const* mgr, TDOMIdImp const* id) {
    ClassEntry const& e = t_classes[Slot(mgr, id)];
    return id && e.generation == Generation() && e.mgr == mgr && e.id == id ? e.cls : nullptr;
}

void RememberClass(OMClassMgr const* mgr, TDOMIdImp const* id, OMClass* cls, uint32_t generation) {
    t_classes[Slot(mgr, id)] = {generation, mgr, id, cls};
}

int32_t FindParent(OMClassMgr const* mgr, TDOMIdImp const* a, TDOMIdImp const* b) {
    ParentEntry const& e = t_parents[Slot(a, b)];
    // -1 keeps a miss apart from a remembered no, which is 0.
    if (!a || !b || e.generation != Generation() || e.mgr != mgr || e.a != a || e.b != b)
        return -1;
    return e.isParent ? 1 : 0;
}

void RememberParent(OMClassMgr const* mgr, TDOMIdImp const* a, TDOMIdImp const* b, bool isParent,
                    uint32_t generation) {
    t_parents[Slot(a, b)] = {generation, mgr, a, b, isParent};
}

}  // namespace OMLookupCache
