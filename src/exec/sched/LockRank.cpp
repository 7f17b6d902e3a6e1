#include "exec/sched/LockRank.h"

#include <atomic>
#include <new>

#include "manager/report/DebugStream.h"

static const char _rcsid_[] = "";

namespace {

constexpr char kModule[] = "exec/LockRank";
constexpr int kDepth = 32;
constexpr int kDeferred = 16;

struct Held {
    ThMutex mutex;
    LockRank rank;
};

struct Deferred {
    void (*proc)(void*);
    void* arg;
    Deferred* next;  // of the overflow chain
};

// Trivially destructible, so that other threads' locals may still take
// ranked locks while they are destroyed.
struct HeldStack {
    Held entries[kDepth];
    int count;  // may pass kDepth; entries beyond it are not checked
    Deferred deferred[kDeferred];
    int deferredCount;
    Deferred* overflow;  // beyond kDeferred, newest first
};

thread_local constinit HeldStack tHeld{};

// The oldest deferred procedure, taken off; false when none is left.
bool TakeDeferred(HeldStack& s, Deferred* out) {
    if (s.deferredCount > 0) {
        *out = s.deferred[0];
        --s.deferredCount;
        for (int i = 0; i < s.deferredCount; ++i)
            s.deferred[i] = s.deferred[i + 1];
        return true;
    }
    if (!s.overflow)
        return false;
    Deferred** oldest = &s.overflow;
    while ((*oldest)->next)
        oldest = &(*oldest)->next;
    *out = **oldest;
    delete *oldest;
    *oldest = nullptr;
    return true;
}
std::atomic<int32_t> gFaults{0};

}  // namespace

void RankedAcquire(ThMutex m, LockRank rank) {
    if (!m)
        return;
    HeldStack& s = tHeld;
    int const n = s.count < kDepth ? s.count : kDepth;
    bool again = false;
    Held const* worst = nullptr;
    for (int i = 0; i < n; ++i) {
        if (s.entries[i].mutex == m)
            again = true;
        else if (s.entries[i].rank > rank && (!worst || s.entries[i].rank > worst->rank))
            worst = &s.entries[i];
    }
    if (worst && !again) {
        gFaults.fetch_add(1, std::memory_order_relaxed);
        DebugStream(kModule, __LINE__, _rcsid_, kDWarnInternal)
            << "lock order: rank " << static_cast<int32_t>(rank) << " taken while holding rank "
            << static_cast<int32_t>(worst->rank);
    }
    ThMutexAcquire(m);
    if (s.count < kDepth)
        s.entries[s.count] = Held{m, rank};
    ++s.count;
}

void RankedRelease(ThMutex m) {
    if (!m)
        return;
    HeldStack& s = tHeld;
    int const n = s.count < kDepth ? s.count : kDepth;
    // Locks mostly go back in reverse order; take the newest entry of m.
    for (int i = n - 1; i >= 0; --i) {
        if (s.entries[i].mutex == m) {
            for (int j = i; j + 1 < n; ++j)
                s.entries[j] = s.entries[j + 1];
            break;
        }
    }
    if (s.count > 0)
        --s.count;
    ThMutexRelease(m);
    Deferred d;
    while (s.count == 0 && TakeDeferred(s, &d))
        d.proc(d.arg);
}

void RunWithoutRankedLocks(void (*proc)(void*), void* arg) {
    HeldStack& s = tHeld;
    if (s.count == 0) {
        proc(arg);
    } else if (s.deferredCount < kDeferred && !s.overflow) {
        s.deferred[s.deferredCount++] = Deferred{proc, arg, nullptr};
    } else if (auto* const d = new (std::nothrow) Deferred{proc, arg, s.overflow}) {
        s.overflow = d;
    } else {
        // No memory to keep it for later: run it now rather than lose it.
        proc(arg);
    }
}

int32_t LockRankFaults() {
    return gFaults.load(std::memory_order_relaxed);
}
