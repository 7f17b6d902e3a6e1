#include "exec/core/ExecVIServices.h"

namespace {

template <class R, class Fn>
R Ask(Fn fn, VirtualInstrument const* vi, R without) {
    return fn && vi ? fn(vi) : without;
}

}  // namespace

ExecVIServices& GetExecVIServices() {
    static ExecVIServices services;
    return services;
}

HookNames EmptyExecVIServices() {
    ExecVIServices const& table = GetExecVIServices();
    HookCensus census("ExecVIServices");
    ZB_HOOK_ENTRY(census, table, viType);
    ZB_HOOK_ENTRY(census, table, viFlags);
    ZB_HOOK_ENTRY(census, table, setVIFlags);
    ZB_HOOK_ENTRY(census, table, viPriority);
    ZB_HOOK_ENTRY(census, table, viPrefExecSystem);
    ZB_HOOK_ENTRY(census, table, viTypeMap);
    ZB_HOOK_ENTRY(census, table, viContext);
    ZB_HOOK_ENTRY(census, table, viName);
    return census.Take();
}

int16_t ExecVIType(VirtualInstrument const* vi) {
    return Ask<int16_t>(GetExecVIServices().viType, vi, 0);
}

uint32_t ExecVIFlags(VirtualInstrument const* vi) {
    return Ask<uint32_t>(GetExecVIServices().viFlags, vi, 0);
}

void ExecSetVIFlags(VirtualInstrument* vi, uint32_t flags) {
    if (auto const set = GetExecVIServices().setVIFlags; set && vi)
        set(vi, flags);
}

int16_t ExecVIPriority(VirtualInstrument const* vi) {
    return Ask<int16_t>(GetExecVIServices().viPriority, vi, 1);
}

int32_t ExecVIPrefExecSystem(VirtualInstrument const* vi) {
    return Ask<int32_t>(GetExecVIServices().viPrefExecSystem, vi, -1);
}

DSTM* ExecVITypeMap(VirtualInstrument const* vi) {
    return Ask<DSTM*>(GetExecVIServices().viTypeMap, vi, nullptr);
}

ZBContext* ExecVIContext(VirtualInstrument const* vi) {
    return Ask<ZBContext*>(GetExecVIServices().viContext, vi, nullptr);
}

ConstPStr ExecVIName(VirtualInstrument const* vi) {
    static unsigned char const kEmpty[1] = {0};
    return Ask<ConstPStr>(GetExecVIServices().viName, vi, kEmpty);
}
