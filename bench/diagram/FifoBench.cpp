// A 64-byte element written to and read back from one real-time FIFO of the
// test FIFO library (the write and read slots' routines) beside a ring of the
// same depth behind a std::mutex, on one thread; and the count of allocations
// a steady-state transfer makes: the C heap's (operator new included) and the
// memory zone's.
#include <benchmark/benchmark.h>

#include <array>
#include <cstring>
#include <mutex>
#include <optional>

#include "BenchHostRoot.h"
#include "BenchSupport.h"
#include "CountingAllocator.h"
#include "diagram/fifo/RTFifo.h"
#include "server/remote/RTResourceLibrary.h"

namespace {

constexpr int32_t kDepth = 16;
constexpr size_t kElementBytes = 64;
using Element = std::array<unsigned char, kElementBytes>;

// The library in a resource folder of the run's own, and one FIFO over it.
struct FifoSetup {
    BenchHostRoot root{"zb-fifo-bench-"};
    std::optional<rtlib::ResourceFolderCopy> library;
    MagicCookie_t refnum = 0;
    MgErr err = mgNoErr;
    char const* call = "";

    FifoSetup() {
        EnsureStartUpThread();
        library.emplace(ZB_TEST_FIFO_LIBRARY, "nbfifo.dll");
        if (!library->Placed()) {
            err = fnfErr;
            call = "placing the FIFO library";
            return;
        }
        int16_t const modes[2] = {0, 0};
        uint8_t created = 0;
        call = "RTFIFOSysInit";
        err = RTFIFOSysInit();
        if (!err) {
            call = "RTFIFOCreate";
            err = RTFIFOCreate(kDepth, 1, 0, nullptr, 1, static_cast<int32_t>(kElementBytes), 0, 0, 1, &created,
                               &refnum, modes);
        }
    }
};

FifoSetup& Setup() {
    static FifoSetup setup;
    return setup;
}

// The counterpart: a ring of elements behind one mutex.
class MutexRing {
public:
    bool Push(Element const& e) {
        std::lock_guard<std::mutex> const lock(m_mutex);
        if (m_count == kDepth)
            return false;
        m_slots[(m_head + m_count) % kDepth] = e;
        ++m_count;
        return true;
    }
    bool Pop(Element* e) {
        std::lock_guard<std::mutex> const lock(m_mutex);
        if (m_count == 0)
            return false;
        *e = m_slots[m_head];
        m_head = (m_head + 1) % kDepth;
        --m_count;
        return true;
    }

private:
    std::mutex m_mutex;
    std::array<Element, kDepth> m_slots{};
    int32_t m_head = 0;
    int32_t m_count = 0;
};

// One element through the FIFO; false for an error, a time-out or other bytes.
bool FifoTransfer(MagicCookie_t refnum, Element const& out, Element* in) {
    uint8_t timedOut = 0;
    uint32_t remaining = 0;
    if (RTFIFOWrite(&refnum, out.data(), &timedOut, 0, &remaining, 0) || timedOut)
        return false;
    if (RTFIFORead(&refnum, in->data(), &timedOut, 0, &remaining, 0) || timedOut)
        return false;
    return *in == out;
}

void BM_FifoWriteRead64_vs_MutexRing(benchmark::State& state) {
    FifoSetup& s = Setup();
    if (!ExpectNoErr(state, s.err, s.call))
        return;
    Element out{}, in{};
    for (size_t i = 0; i < kElementBytes; ++i)
        out[i] = static_cast<unsigned char>(i);
    MutexRing ring;
    bool fifoOk = true, ringOk = true;
    CompareInBatches(
        state, 256, [&] { fifoOk = FifoTransfer(s.refnum, out, &in) && fifoOk; },
        [&] { ringOk = ring.Push(out) && ring.Pop(&in) && in == out && ringOk; });
    Expect(state, fifoOk, "a FIFO transfer failed or changed the element");
    Expect(state, ringOk, "a ring transfer failed or changed the element");
}
BENCHMARK(BM_FifoWriteRead64_vs_MutexRing)->UseRealTime()->MinTime(0.5);

// Allocations per transfer once the FIFO is in use: both counts must be 0.
void BM_FifoSteadyTransferAllocations(benchmark::State& state) {
    FifoSetup& s = Setup();
    if (!ExpectNoErr(state, s.err, s.call))
        return;
    // The count sees what the zone takes from the C heap.
    uint64_t probe = 0;
    {
        AllocationCount const counted;
        DSDisposePtr(DSNewPtr(16));
        probe = counted.Count();
    }
    if (!Expect(state, probe > 0, "the counting allocator saw no allocation"))
        return;
    Element out{}, in{};
    bool ok = FifoTransfer(s.refnum, out, &in);
    uint32_t before[4] = {}, after[4] = {};
    uint64_t transfers = 0, heap = 0, zone = 0;
    for (auto _ : state) {
        MemGetCounters(before);
        {
            AllocationCount const counted;
            ok = FifoTransfer(s.refnum, out, &in) && ok;
            heap += counted.Count();
        }
        MemGetCounters(after);
        // New handles, C-heap blocks and resizes of the zone.
        for (int i = 0; i < 3; ++i)
            zone += after[i] - before[i];
        ++transfers;
    }
    Expect(state, ok, "a FIFO transfer failed or changed the element");
    state.counters["heap_allocations"] = static_cast<double>(heap) / static_cast<double>(transfers ? transfers : 1);
    state.counters["zone_allocations"] = static_cast<double>(zone) / static_cast<double>(transfers ? transfers : 1);
    Expect(state, heap == 0 && zone == 0, "a steady-state transfer allocated");
}
BENCHMARK(BM_FifoSteadyTransferAllocations);

}  // namespace
