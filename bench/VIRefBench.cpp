// A native call through a VI reference (VIRefPrepNativeCall and
// VIRefFinishNativeCall), alone and from four threads on their own
// references, beside a bare std::mutex lock and unlock in the same run.
#include <benchmark/benchmark.h>

#include <memory>
#include <mutex>
#include <vector>

#include "BenchSupport.h"
#include "context/app/ThisApp.h"
#include "exec/dataspace/DataSpace.h"
#include "server/vis/refs/VIRef.h"
#include "server/vis/refs/VIRefReservation.h"
#include "typedesc/core/dstm/DSTM.h"
#include "vi/LinkIdentity.h"
#include "vi/VirtualInstrument.h"

namespace {

constexpr int kThreads = 4;

double gMutexNs[kThreads + 1] = {};

// Four VIs, each with a data space and a reference reserved for calls.
struct Refs {
    DSTM map;
    std::unique_ptr<ThisApp> app;
    std::vector<std::unique_ptr<VirtualInstrument>> vis;
    std::vector<DataSpace*> spaces;
    std::vector<VIReference_t> cookies;

    Refs() {
        EnsureStartUpThread();
        VIServerRefsStart();
        app = std::make_unique<ThisApp>(nullptr);
        const uint32_t appRef = NewAppRefCookie(app.get());
        static unsigned char const kName[] = "\x04" "b.vi";
        for (int i = 0; i < kThreads; ++i) {
            vis.push_back(std::unique_ptr<VirtualInstrument>(NewVIOfType(
                VirtualInstrument::kStandardVI, LinkIdentity(kName, nullptr, nullptr, LinkIdentity::kArchiveUnknown))));
            MgErr err = 0;
            spaces.push_back(DataSpace::CreateDefault(&err, vis.back().get(), 8, 1024, &map));
            vis.back()->SetDataBlock(spaces.back());
            vis.back()->SetExecState(1);
            VIRef* ref = nullptr;
            NewVIRef(vis.back().get(), appRef, &ref, 0);
            if (ref)
                ref->flags |= kViroOpenNativeCalls;
            VIReference_t cookie = ref ? ref->cookie : 0;
            StatVIRefReserve(nullptr, &cookie, 0, 1);
            cookies.push_back(cookie);
        }
    }
};

Refs& TheRefs() {
    static Refs refs;
    return refs;
}

void BM_StdMutexLockUnlock(benchmark::State& state) {
    static std::mutex mutexes[kThreads];
    std::mutex& m = mutexes[state.thread_index()];
    const double ns = NsPerIteration(state, [&m] {
        m.lock();
        m.unlock();
    });
    if (state.thread_index() == 0)
        gMutexNs[state.threads()] = ns;
    state.SetItemsProcessed(state.iterations());
}

void BM_VIRefNativeCall(benchmark::State& state) {
    Refs& refs = TheRefs();
    const VIReference_t cookie = refs.cookies[static_cast<size_t>(state.thread_index())];
    DSHeader** ds = nullptr;
    MgErr err = mgNoErr;
    const double ns = NsPerIteration(state, [&] {
        err |= VIRefPrepNativeCall(cookie, &ds);
        err |= VIRefFinishNativeCall(cookie);
    });
    if (ExpectNoErr(state, err, "VIRefPrepNativeCall") && Expect(state, ds != nullptr, "no data space was given") &&
        state.thread_index() == 0 && gMutexNs[state.threads()] > 0)
        state.counters["x_std_mutex"] = ns / gMutexNs[state.threads()];
    state.SetItemsProcessed(state.iterations());
}

}  // namespace

BENCHMARK(BM_StdMutexLockUnlock);
BENCHMARK(BM_VIRefNativeCall);
BENCHMARK(BM_StdMutexLockUnlock)->Threads(kThreads);
BENCHMARK(BM_VIRefNativeCall)->Threads(kThreads);
