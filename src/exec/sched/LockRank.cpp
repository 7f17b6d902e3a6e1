#include "exec/sched/LockRank.h"

#include <atomic>
#include <vector>

#include "manager/report/DebugStream.h"

static const char _rcsid_[] = "";

namespace {

constexpr char kModule[] = "exec/LockRank";
constexpr int kDepth = 32;

struct Held {
    ThMutex mutex;
    LockRank rank;
};

struct Deferred {
    void (*proc)(void*);
    void* arg;
};

struct HeldStack {
    Held entries[kDepth];
    int count = 0;  // may pass kDepth; entries beyond it are not checked
    std::vector<Deferred> deferred;
};

thread_local HeldStack tHeld;
std::atomic<int32_t> gFaults{0};

}  // namespace

void RankedAcquire(ThMutex m, LockRank rank) {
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
    while (s.count == 0 && !s.deferred.empty()) {
        Deferred const d = s.deferred.front();
        s.deferred.erase(s.deferred.begin());
        d.proc(d.arg);
    }
}

void RunWithoutRankedLocks(void (*proc)(void*), void* arg) {
    HeldStack& s = tHeld;
    if (s.count == 0)
        proc(arg);
    else
        s.deferred.push_back(Deferred{proc, arg});
}

int32_t LockRankFaults() {
    return gFaults.load(std::memory_order_relaxed);
}
