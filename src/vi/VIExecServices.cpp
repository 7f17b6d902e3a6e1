/*
 * Fills the execution system's tables with small functions that read and write VI objects, so that
 * the scheduler and the code runner reach a VI through these entries. InstallVIExecServices sets
 * both the service table and the separate hook slots; calling it again just stores the same
 * functions. The entries use the VI pointer unchecked, so callers must pass a real VI.
 */
#include "vi/VIExecServices.h"

#include "exec/sched/ExecVIServices.h"
#include "exec/sched/VICodeVIServices.h"
#include "vi/VirtualInstrument.h"

namespace {

// The instrument-state bit of a VI that wants after-probes.
constexpr uint32_t kAfterProbesWanted = 0x1;

// Copies at most n entries but returns the full size, so a caller can tell that its array was too
// short: with 5 VIs and n = 2, two are written and 5 is returned. With n = 0 nothing is written
// and the call just counts.
int32_t CopyVIList(VIList const& list, VirtualInstrument** out, int32_t n) {
    for (int32_t i = 0; i < n && i < list.Size(); ++i)
        out[i] = list[i];
    return list.Size();
}

}  // namespace

void InstallVIExecServices() {
    ExecVIServices& s = GetExecVIServices();
    s.viType = [](VirtualInstrument const* vi) { return vi->GetVIType(); };
    s.viFlags = [](VirtualInstrument const* vi) { return vi->GetVIFlags(); };
    // Replaces the whole flag word, so a caller that wants to change one bit must read the flags
    // first and pass the others back.
    s.setVIFlags = [](VirtualInstrument* vi, uint32_t flags) { vi->SetVIFlags(flags); };
    s.viPriority = [](VirtualInstrument const* vi) { return vi->GetPriority(); };
    s.viPrefExecSystem = [](VirtualInstrument const* vi) { return vi->GetPrefExecSystem(); };
    s.viTypeMap = [](VirtualInstrument const* vi) { return vi->GetDSTM(); };
    // Context, name and path come from the link identity, the same one that lookups compare.
    s.viContext = [](VirtualInstrument const* vi) { return vi->Identity().GetContext(); };
    s.viName = [](VirtualInstrument const* vi) { return vi->Identity().GetSimpleName(); };
    s.viExecState = [](VirtualInstrument const* vi) { return vi->GetExecState(); };
    s.setVIExecState = [](VirtualInstrument* vi, uint32_t state) { vi->SetExecState(state); };
    s.viInstrState = [](VirtualInstrument const* vi) { return vi->GetVIInstrState(); };
    s.viFlags3 = [](VirtualInstrument const* vi) { return vi->GetVIFlags3(); };
    s.viCloneSource = [](VirtualInstrument const* vi) { return vi->CloneSource(); };
    s.viPath = [](VirtualInstrument const* vi) { return vi->Identity().GetPath(); };
    s.viFlags2 = [](VirtualInstrument const* vi) { return vi->GetVIFlags2(); };
    s.viFlags4 = [](VirtualInstrument const* vi) { return vi->GetVIFlags4(); };
    s.setVIFlags4 = [](VirtualInstrument* vi, uint32_t flags) { vi->SetVIFlags4(flags); };
    s.setVIInstrState = [](VirtualInstrument* vi, uint32_t state) { vi->SetVIInstrState(state); };
    // The callers and callees entries share CopyVIList and so its rule that the result may exceed
    // n.
    s.viCallers = [](VirtualInstrument const* vi, VirtualInstrument** out, int32_t n) {
        return CopyVIList(vi->Callers(), out, n);
    };
    s.viCallees = [](VirtualInstrument const* vi, VirtualInstrument** out, int32_t n) {
        return CopyVIList(vi->Callees(), out, n);
    };
    s.viCodeHandle = [](VirtualInstrument const* vi) { return static_cast<void*>(vi->GetCodeHandle()); };
    gVICodeVIHooks.mainDataSpace.store([](VirtualInstrument const* vi) { return vi->GetDataBlock(); });
    gVICodeVIHooks.conPane.store([](VirtualInstrument const* vi) { return vi->GetConPaneTD(); });
    // A standard VI hooked as a custom probe takes its parameters from the
    // data space it probes: its runs start with them and end by releasing
    // the caller that waits for the probe.
    gVICodeVIHooks.hasParamSource.store([](VirtualInstrument const* vi) { return vi->GetProbedDS() != nullptr; });
    // Reads the same state bit that dropAfterProbes clears, so after a drop this answers false
    // until the bit is set again.
    gVICodeVIHooks.afterProbesWanted.store(
        [](VirtualInstrument const* vi) { return (vi->GetVIInstrState() & kAfterProbesWanted) != 0; });
    // Clears bit 0x1 alone: a state of 0x201 becomes 0x200.
    gVICodeVIHooks.dropAfterProbes.store(
        [](VirtualInstrument* vi) { vi->SetVIInstrState(vi->GetVIInstrState() & ~kAfterProbesWanted); });
}
