// Descriptor handles beside std::shared_ptr, check-in of a descriptor that
// is already interned beside a mutex-guarded std::multimap lookup (in
// alternating batches), and the reading of saved records through the
// flat-type cache beside building them. Each engine benchmark reports
// "vs_std": its median ratio in alternating batches, or its time per
// iteration divided by that of the standard one run just before it with the
// same thread count.

#include <benchmark/benchmark.h>

#include <chrono>
#include <ctime>
#include <map>
#include <memory>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

#include "BenchSupport.h"
#include "manager/memory/MemoryManager.h"
#include "typedesc/TypeDescFamilies.h"
#include "typedesc/core/descriptor/FlattenedTypeCache.h"
#include "typedesc/core/descriptor/TDHandles.h"
#include "typedesc/core/descriptor/TMTypeList.h"
#include "typedesc/core/descriptor/TypeManagerObjects.h"
#include "typedesc/core/refcount/SpareCounts.h"
#include "typedesc/core/saved/TDSavedTypeList.h"

namespace {

class BenchInt32Imp : public TDImp {
public:
    TDTypeCode GetTypeCode() const override { return 0x03; }
    TDImpPtr NewInstance() const override { return new BenchInt32Imp(*this); }
    int32_t DataSizeCore(int32_t) const override { return 4; }
};

// The standard figure of each thread count, indexed by threads.
double s_stdCopyNanos[9] = {};

void Report(benchmark::State& state, double nanos, double stdNanos) {
    state.counters["ns_per_iter"] = nanos;
    if (stdNanos > 0)
        state.counters["vs_std"] = nanos / stdNanos;
}

TDR const& SharedTD() {
    static TDR const td = [] {
        EnsureMemoryManager();
        TDW w(TDImpPtr(new BenchInt32Imp), 1);
        w.SetName("bench");
        return TDR(w);
    }();
    return td;
}

// The standard library counts a shared_ptr without atomic operations while
// the process has never had a second thread; the engine always has several.
std::shared_ptr<int> const& SharedInt() {
    static std::shared_ptr<int> const p = [] {
        std::thread([] {}).join();
        return std::make_shared<int>(3);
    }();
    return p;
}

// Where the threads of a copy benchmark meet once all have copied.
ThreadBarrier s_copied;

// Copy, assign and release in each iteration; every count taken is given back.
void BM_StdSharedPtrCopy(benchmark::State& state) {
    std::shared_ptr<int> const& shared = SharedInt();
    LoopTimer timer;
    for (auto _ : state) {
        std::shared_ptr<int> a(shared);
        std::shared_ptr<int> b;
        b = a;
        benchmark::DoNotOptimize(b);
    }
    s_copied.Wait(state.threads());
    Expect(state, shared.use_count() == 1, "the copies did not give their counts back");
    if (state.thread_index() == 0) {
        s_stdCopyNanos[state.threads()] = timer.NanosPer(state);
        state.counters["ns_per_iter"] = s_stdCopyNanos[state.threads()];
    }
}
BENCHMARK(BM_StdSharedPtrCopy)->Threads(1)->Threads(8)->UseRealTime();

// The holders of the shared descriptor before the threads start.
uint32_t s_sharedHolders = 0;

void CountSharedHolders(benchmark::State const&) {
    s_sharedHolders = SharedTD().GetTDImpPtr()->GetRefCount();
}

void BM_TDRCopy(benchmark::State& state) {
    TDR const& shared = SharedTD();
    LoopTimer timer;
    for (auto _ : state) {
        TDR a(shared);
        TDR b;
        b = a;
        benchmark::DoNotOptimize(b);
    }
    // The threads that end drain their spare counts while others count the
    // holders: all spares go back first, then every thread counts.
    s_copied.Wait(state.threads());
    if (state.thread_index() == 0)
        SpareCounts::DrainAll();
    s_copied.Wait(state.threads());
    Expect(state, shared.GetTDImpPtr()->GetRefCount() == s_sharedHolders, "the copies did not give their counts back");
    if (state.thread_index() == 0)
        Report(state, timer.NanosPer(state), s_stdCopyNanos[state.threads()]);
}
BENCHMARK(BM_TDRCopy)->Threads(1)->Threads(8)->UseRealTime()->Setup(CountSharedHolders);

// Check-in of an interned descriptor beside its standard counterpart, a
// dictionary lookup of hash, lock, ordered search and a holder copy, in
// alternating batches; "vs_std" is the median ratio.
void BM_CheckInInterned(benchmark::State& state) {
    TDR const& shared = SharedTD();
    // Some company in the dictionary.
    std::vector<TDR> others;
    for (int i = 0; i < 1000; ++i) {
        TDW w(TDImpPtr(new BenchInt32Imp), 1);
        w.SetName(("other" + std::to_string(i)).c_str());
        others.push_back(TDR(w));
    }
    std::mutex m;
    std::multimap<uint32_t, std::shared_ptr<int>> table;
    for (uint32_t i = 0; i < 1000; ++i)
        table.emplace(i * 2654435761u, std::make_shared<int>(static_cast<int>(i)));
    uint32_t const key = 500 * 2654435761u;
    int const* last = nullptr;
    TDImp const* interned = nullptr;
    CompareInBatches(
        state, 256,
        [&shared, &interned] {
            TDImpPtr const found = CheckInTD(shared.GetTDImpPtr().get());
            Keep(interned, found.get());
        },
        [&] {
            std::shared_ptr<int> found;
            {
                std::lock_guard<std::mutex> lock(m);
                auto it = table.find(key);
                if (it != table.end())
                    found = it->second;
            }
            Keep(last, found.get());
        });
    Expect(state, interned && interned == shared.GetTDImpPtr().get(), "CheckInTD did not give the interned descriptor");
    Expect(state, last && *last == 500, "the lookup did not find the key");
    auto const ratio = state.counters.find("ratio");
    if (ratio != state.counters.end())
        state.counters["vs_std"] = ratio->second;
}
BENCHMARK(BM_CheckInInterned);

// A saved list of 50 records: an int32, a Boolean, then clusters of both.
DSHandle SavedClusters() {
    EnsureMemoryManager();
    RegisterTypeDescFamilies();
    std::vector<uint8_t> b = {0, 0, 0, 50, 0, 4, 0, 0x03, 0, 4, 0, 0x21};
    for (int i = 2; i < 50; ++i)
        b.insert(b.end(), {0, 10, 0, 0x50, 0, 2, 0, static_cast<uint8_t>(i & 1), 0, 1});
    b.insert(b.end(), {0, 1, 0, 49});
    DSHandle h = DSNewHandle(static_cast<uint32_t>(b.size()));
    std::copy(b.begin(), b.end(), *h);
    return h;
}

double s_builtNanos = 0;

// Processor nanoseconds per iteration of the loop it brackets, so that a busy
// machine that takes the processor away does not count.
class ProcessorTimer {
public:
    double NanosPer(benchmark::State const& state) const {
        double const n = static_cast<double>(state.iterations());
        return n > 0 ? static_cast<double>(std::clock() - m_start) * 1e9 / CLOCKS_PER_SEC / n : 0.0;
    }

private:
    std::clock_t m_start = std::clock();
};

// The result of the last read of the saved list: its trailer names one
// record, the last cluster.
struct ReadTypes {
    MgErr err = mgNoErr;
    TDImp const* type = nullptr;
    int32_t count = 0;

    void Note(TMTypeList const& list) {
        count = list.GetCount();
        type = count > 0 ? list.GetType(0).get() : nullptr;
    }
    void ExpectRead(benchmark::State& state) const {
        if (ExpectNoErr(state, err, "UnFlattenListOfTypes"))
            Expect(state, count == 1 && type && type->GetTypeCode() == 0x50,
                   "UnFlattenListOfTypes did not give the cluster");
    }
};

// Version 0x08208001 is not cached: every record is built and checked in.
void BM_UnFlattenBuilt(benchmark::State& state) {
    DSHandle const h = SavedClusters();
    ProcessorTimer timer;
    ReadTypes read;
    for (auto _ : state) {
        TMTypeList list;
        Keep(read.err, UnFlattenListOfTypes(0x08208001, nullptr, h, &list, nullptr, nullptr));
        read.Note(list);
    }
    s_builtNanos = timer.NanosPer(state);
    read.ExpectRead(state);
    state.counters["ns_per_iter"] = s_builtNanos;
    DSDisposeHandle(h);
}
BENCHMARK(BM_UnFlattenBuilt);

// The same records at the current version, found in the cache; "vs_std" is
// the processor time against building them.
void BM_UnFlattenCached(benchmark::State& state) {
    DSHandle const h = SavedClusters();
    uint32_t const hitsBefore = FlattenedTypeCache::GetNumHits();
    ProcessorTimer timer;
    ReadTypes read;
    for (auto _ : state) {
        TMTypeList list;
        Keep(read.err, UnFlattenListOfTypes(0x08208002, nullptr, h, &list, nullptr, nullptr));
        read.Note(list);
    }
    Report(state, timer.NanosPer(state), s_builtNanos);
    read.ExpectRead(state);
    // 50 when every record is answered by the cache.
    state.counters["hits_per_iter"] =
        static_cast<double>(FlattenedTypeCache::GetNumHits() - hitsBefore) / static_cast<double>(state.iterations());
    DSDisposeHandle(h);
}
BENCHMARK(BM_UnFlattenCached);

}  // namespace
