// One application-property get through AppRefAttrVector and one VI-property
// get through VIRefAttrVector, each beside a direct call of its handler in
// the same run: the ratio is the dispatch's overhead (the serialization
// guard, the descriptor look-ups, the error policy).
#include <benchmark/benchmark.h>

#include <memory>

#include "BenchSupport.h"
#include "context/app/TargetRefRequests.h"
#include "context/app/ThisApp.h"
#include "diagram/nodes/AutomationNodes.h"
#include "dotnet/DNTypeDescServices.h"
#include "server/base/ZBObjClassIDMap.h"
#include "server/base/ZBObjClassTable.h"
#include "server/vis/app/AppProperties.h"
#include "server/vis/dispatch/VIServerDispatch.h"
#include "server/vis/refs/VIRef.h"
#include "server/vis/vi/VIProperties.h"
#include "typedesc/builtin/TDTable.h"
#include "vi/LinkIdentity.h"
#include "vi/VirtualInstrument.h"

namespace {

// An application property its handler answers without touching the datum,
// and the VI's int32 property of its type word.
constexpr uint32_t kAppSelector = 62;
constexpr uint32_t kVISelector = 504;

double gAppDirectNs = 0;
double gVIDirectNs = 0;

struct Server {
    std::unique_ptr<ThisApp> app;
    std::unique_ptr<VirtualInstrument> vi;
    uint32_t appRef = 0;
    VIRef* ref = nullptr;
    MgErr err = mgNoErr;

    Server() {
        EnsureStartUpThread();
        InstallAutoRIDoServices();
        InstallDotNetTDServices();
        InstallClassIDMapServices();
        InstallZBObjClassServices();
        err = InitTDTable();
        if (!err)
            err = VIServerRefsStart();
        InstallVIServerDispatch();
        app = std::make_unique<ThisApp>(nullptr);
        appRef = NewAppRefCookie(app.get());
        static unsigned char const kName[] = "\x04" "d.vi";
        vi.reset(NewVIOfType(VirtualInstrument::kStandardVI,
                             LinkIdentity(kName, nullptr, nullptr, LinkIdentity::kArchiveUnknown)));
        if (!err)
            err = NewVIRef(vi.get(), appRef, &ref, 0);
    }
};

Server& TheServer() {
    static Server server;
    return server;
}

void BM_AppGetAttributeDirect(benchmark::State& state) {
    Server& s = TheServer();
    int32_t value = 0;
    MgErr err = s.err;
    double const ns = NsPerIteration(state, [&] { err |= AppGetAttribute(s.app.get(), kAppSelector, &value, nullptr); });
    ExpectNoErr(state, err, "AppGetAttribute");
    gAppDirectNs = ns;
    state.SetItemsProcessed(state.iterations());
}

void BM_AppRefAttrVector(benchmark::State& state) {
    Server& s = TheServer();
    int32_t value = 0;
    ZBObjParamRec p;
    p.flags = ZBObjParamRec::kGet;
    p.sel.selector = static_cast<int32_t>(kAppSelector);
    p.data = &value;
    PropMethOptions const options(PropMethOptions::kLocalCaller);
    MgErr err = s.err;
    int32_t code = 0;
    double const ns = NsPerIteration(state, [&] {
        uint32_t index = 0;
        PropAsyncRefBase* async = nullptr;
        err |= AppRefAttrVector(s.appRef, 1, &p, options, &code, &index, nullptr, &async);
        err |= code;
    });
    if (ExpectNoErr(state, err, "AppRefAttrVector") && gAppDirectNs > 0)
        state.counters["x_direct"] = ns / gAppDirectNs;
    state.SetItemsProcessed(state.iterations());
}

void BM_VIGetAttributeDirect(benchmark::State& state) {
    Server& s = TheServer();
    int32_t value = 0;
    MgErr err = s.err;
    double const ns = NsPerIteration(state, [&] { err |= VIGetAttribute(s.ref, kVISelector, &value, nullptr); });
    ExpectNoErr(state, err, "VIGetAttribute");
    gVIDirectNs = ns;
    state.SetItemsProcessed(state.iterations());
}

void BM_VIRefAttrVector(benchmark::State& state) {
    Server& s = TheServer();
    int32_t value = 0;
    ZBObjParamRec p;
    p.flags = ZBObjParamRec::kGet;
    p.sel.selector = static_cast<int32_t>(kVISelector);
    p.data = &value;
    PropMethOptions const options(PropMethOptions::kLocalCaller);
    MgErr err = s.err;
    int32_t code = 0;
    VIReference_t const cookie = s.ref ? s.ref->cookie : 0;
    double const ns = NsPerIteration(state, [&] {
        uint32_t index = 0;
        PropAsyncRefBase* async = nullptr;
        err |= VIRefAttrVector(cookie, 1, &p, options, &code, &index, nullptr, &async, nullptr);
        err |= code;
    });
    if (ExpectNoErr(state, err, "VIRefAttrVector") && gVIDirectNs > 0)
        state.counters["x_direct"] = ns / gVIDirectNs;
    state.SetItemsProcessed(state.iterations());
}

}  // namespace

BENCHMARK(BM_AppGetAttributeDirect);
BENCHMARK(BM_AppRefAttrVector);
BENCHMARK(BM_VIGetAttributeDirect);
BENCHMARK(BM_VIRefAttrVector);
