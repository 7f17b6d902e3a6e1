/*
 * Forwards questions about a VI to a table of function pointers that the layer above fills. The
 * getters go through Ask, the setters test their entry and the VI themselves, and the caller and
 * callee lists share VIList. An empty entry or a null VI therefore yields a fixed answer or no
 * change, and callers need no check of their own. The table is read at each call, so an entry
 * takes effect as soon as it is installed.
 */
#include "exec/sched/ExecVIServices.h"

namespace {

// R is named explicitly by the callers so that the fallback converts to the service's own type.
// The fallback covers an empty entry or a null VI; what an installed service returns is passed on
// unchanged, a null pointer included.
template <class R, class Fn>
R Ask(Fn fn, VirtualInstrument const* vi, R without) {
    return fn && vi ? fn(vi) : without;
}

}  // namespace

ExecVIServices& GetExecVIServices() {
    static ExecVIServices services;
    return services;
}

// The list is kept by hand: an entry added to ExecVIServices needs its line here too, or it is not
// reported when empty.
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
    ZB_HOOK_ENTRY(census, table, viExecState);
    ZB_HOOK_ENTRY(census, table, setVIExecState);
    ZB_HOOK_ENTRY(census, table, viInstrState);
    ZB_HOOK_ENTRY(census, table, viFlags3);
    ZB_HOOK_ENTRY(census, table, viCloneSource);
    ZB_HOOK_ENTRY(census, table, viPath);
    ZB_HOOK_ENTRY(census, table, viFlags2);
    ZB_HOOK_ENTRY(census, table, viFlags4);
    ZB_HOOK_ENTRY(census, table, setVIFlags4);
    ZB_HOOK_ENTRY(census, table, setVIInstrState);
    ZB_HOOK_ENTRY(census, table, viCallers);
    ZB_HOOK_ENTRY(census, table, viCallees);
    ZB_HOOK_ENTRY(census, table, viCodeHandle);
    return census.Take();
}

int16_t ExecVIType(VirtualInstrument const* vi) {
    return Ask<int16_t>(GetExecVIServices().viType, vi, 0);
}

uint32_t ExecVIFlags(VirtualInstrument const* vi) {
    return Ask<uint32_t>(GetExecVIServices().viFlags, vi, 0);
}

// The whole word is replaced, so bits to be kept must be passed again: adding kVIFlagBadRelocation
// to a word of 0x10000 means passing 0x90000. The other setters replace their words in the same
// way.
void ExecSetVIFlags(VirtualInstrument* vi, uint32_t flags) {
    if (auto const set = GetExecVIServices().setVIFlags; set && vi)
        set(vi, flags);
}

int16_t ExecVIPriority(VirtualInstrument const* vi) {
    return Ask<int16_t>(GetExecVIServices().viPriority, vi, 1);
}

// The fallback -1 is below the class range, and SystemForPriorityAndClass turns such a class into
// the standard one.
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
    // A length byte of 0 is the empty Pascal string. It is static because its address is handed
    // out to the caller.
    static unsigned char const kEmpty[1] = {0};
    return Ask<ConstPStr>(GetExecVIServices().viName, vi, kEmpty);
}

uint32_t ExecVIExecState(VirtualInstrument const* vi) {
    return Ask<uint32_t>(GetExecVIServices().viExecState, vi, 0);
}

void ExecSetVIExecState(VirtualInstrument* vi, uint32_t state) {
    if (auto const set = GetExecVIServices().setVIExecState; set && vi)
        set(vi, state);
}

uint32_t ExecVIInstrState(VirtualInstrument const* vi) {
    return Ask<uint32_t>(GetExecVIServices().viInstrState, vi, 0);
}

uint32_t ExecVIFlags3(VirtualInstrument const* vi) {
    return Ask<uint32_t>(GetExecVIServices().viFlags3, vi, 0);
}

VirtualInstrument* ExecVICloneSource(VirtualInstrument const* vi) {
    return Ask<VirtualInstrument*>(GetExecVIServices().viCloneSource, vi, nullptr);
}

Path_t** ExecVIPath(VirtualInstrument const* vi) {
    return Ask<Path_t**>(GetExecVIServices().viPath, vi, nullptr);
}

uint32_t ExecVIFlags2(VirtualInstrument const* vi) {
    return Ask<uint32_t>(GetExecVIServices().viFlags2, vi, 0);
}

uint32_t ExecVIFlags4(VirtualInstrument const* vi) {
    return Ask<uint32_t>(GetExecVIServices().viFlags4, vi, 0);
}

void ExecSetVIFlags4(VirtualInstrument* vi, uint32_t flags) {
    if (auto const set = GetExecVIServices().setVIFlags4; set && vi)
        set(vi, flags);
}

void ExecSetVIInstrState(VirtualInstrument* vi, uint32_t state) {
    if (auto const set = GetExecVIServices().setVIInstrState; set && vi)
        set(vi, state);
}

namespace {

using VIListFn = int32_t (*)(VirtualInstrument const*, VirtualInstrument**, int32_t);

// The list may grow between the count and the copy: ask again until it fits.
std::vector<VirtualInstrument*> VIList(VIListFn fn, VirtualInstrument const* vi) {
    std::vector<VirtualInstrument*> out;
    if (!fn || !vi)
        return out;
    // The first call passes no buffer and only asks for the count; 0 or less leaves the list
    // empty.
    for (int32_t n = fn(vi, nullptr, 0); n > 0;) {
        out.resize(static_cast<size_t>(n));
        int32_t const now = fn(vi, out.data(), n);
        // If 3 were counted and the copy reports 5, the list grows to 5 and is asked for again; if
        // that call reports 4, it is cut to 4, so no null entries trail the result.
        if (now <= n) {
            out.resize(static_cast<size_t>(now > 0 ? now : 0));
            break;
        }
        n = now;
    }
    return out;
}

}  // namespace

std::vector<VirtualInstrument*> ExecVICallers(VirtualInstrument const* vi) {
    return VIList(GetExecVIServices().viCallers, vi);
}

std::vector<VirtualInstrument*> ExecVICallees(VirtualInstrument const* vi) {
    return VIList(GetExecVIServices().viCallees, vi);
}

void* ExecVICodeHandle(VirtualInstrument const* vi) {
    return Ask<void*>(GetExecVIServices().viCodeHandle, vi, nullptr);
}
