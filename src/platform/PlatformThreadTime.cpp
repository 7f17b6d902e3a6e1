#include "platform/PlatformThreadTime.h"

#include <unistd.h>

#include <array>
#include <chrono>
#include <mutex>
#include <unordered_map>
#include <vector>

#include "platform/PlatformTasks.h"

namespace {

enum Group { kLow, kNormal, kHigh, kTimeCritical, kGroups };

// The engine's levels sit at 110, 100, 90, 80 and 6.
Group GroupOf(int32_t priority) {
    if (priority >= 110)
        return kLow;
    if (priority > 90)
        return kNormal;
    if (priority > 6)
        return kHigh;
    return kTimeCritical;
}

constexpr int32_t kMaxTasks = 2048;

struct Accounting {
    std::mutex lock;
    bool running = false;
    uint64_t startWall = 0;
    std::unordered_map<int32_t, uint64_t> startCpu;  // task id -> its processor time at the start
};

Accounting& State() {
    static Accounting* const s_state = new Accounting;
    return *s_state;
}

uint64_t WallNanoseconds() {
    return static_cast<uint64_t>(
        std::chrono::duration_cast<std::chrono::nanoseconds>(std::chrono::steady_clock::now().time_since_epoch())
            .count());
}

std::vector<int32_t> LiveTasks() {
    std::vector<int32_t> ids(kMaxTasks);
    ids.resize(static_cast<std::size_t>(taskIdListGet(ids.data(), kMaxTasks)));
    return ids;
}

void Store(double* out, double value) {
    if (out)
        *out = value;
}

}  // namespace

extern "C" int32_t ThreadTimeCounterInit(void) {
    Accounting& a = State();
    std::lock_guard<std::mutex> guard(a.lock);
    a.startCpu.clear();
    for (int32_t id : LiveTasks()) {
        uint64_t cpu = 0;
        if (taskCpuTimeGet(id, &cpu) == OK)
            a.startCpu[id] = cpu;
    }
    a.startWall = WallNanoseconds();
    a.running = true;
    return 0;
}

extern "C" int32_t ThreadTimeCounterUnInit(void) {
    Accounting& a = State();
    std::lock_guard<std::mutex> guard(a.lock);
    a.running = false;
    a.startCpu.clear();
    return 0;
}

extern "C" int32_t ThreadTimeGetPrioritizedCPUUsage(double* idle, double* low, double* normal, double* high,
                                                    double* timeCritical) {
    std::array<double, kGroups> used{};
    double* const outs[kGroups] = {low, normal, high, timeCritical};
    Accounting& a = State();
    std::lock_guard<std::mutex> guard(a.lock);
    if (!a.running) {
        Store(idle, 0.0);
        for (double* out : outs)
            Store(out, 0.0);
        return -1;
    }
    const long processors = sysconf(_SC_NPROCESSORS_ONLN);
    const double elapsed = static_cast<double>(WallNanoseconds() - a.startWall) *
                           static_cast<double>(processors > 0 ? processors : 1);
    for (int32_t id : LiveTasks()) {
        uint64_t cpu = 0;
        int32_t priority = kTaskPriorityDefault;
        if (taskCpuTimeGet(id, &cpu) != OK || taskPriorityGet(id, &priority) != OK)
            continue;
        auto const start = a.startCpu.find(id);
        const uint64_t since = start == a.startCpu.end() ? 0 : start->second;
        if (cpu > since)
            used[GroupOf(priority)] += static_cast<double>(cpu - since);
    }
    double busy = 0.0;
    for (int g = 0; g < kGroups; ++g) {
        const double share = elapsed > 0.0 ? 100.0 * used[g] / elapsed : 0.0;
        busy += share;
        Store(outs[g], share);
    }
    Store(idle, busy < 100.0 ? 100.0 - busy : 0.0);
    return 0;
}
