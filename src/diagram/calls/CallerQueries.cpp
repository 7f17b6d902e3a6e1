/*
 * Answers questions about who called a data space by following the owner link of its VI entry to
 * the caller's element, and from there to the caller's data space, VI and call site. The lookups
 * build on one helper that decides what counts as a caller. Some take the data space's rights for
 * the duration of the lookup, GetCallerDS does not. The rest sets parameter-table flags and tests
 * a VI's run state.
 */
#include "diagram/calls/CallerQueries.h"

#include "editor/vistate/VIExecStates.h"
#include "exec/code/VIRunSteps.h"
#include "exec/dataspace/DataSpace.h"
#include "exec/sched/ExecAtomics.h"
#include "vi/VirtualInstrument.h"

namespace {

// A longer chain than this is a loop of owners: the walk stops there.
constexpr int kMaxCallDepth = 100000;

constexpr uint32_t kInstrPaused = 0x40;

// The element of the caller holding the data space; null when it has none
// or the link refers to the data space's own top element.
QElement* CallerElement(DSHeader* ds) {
    // Read once into a local, so the tests and the returned pointer concern the same owner even if
    // the link changes meanwhile.
    QElement* const owner = RelaxedLoad(ds->viEntry.owner);
    if (!owner || owner == &ds->topElement || !owner->ds)
        return nullptr;
    return owner;
}

int32_t CallingNode(QElement const* caller) {
    auto const* site = static_cast<VICallSite const*>(caller->callSite);
    // An element without a call site gives 0, the same value as for no caller.
    return site ? site->node : 0;
}

VirtualInstrument* VIOf(DSHeader const* ds) {
    return static_cast<VirtualInstrument*>(ds->vi);
}

uint32_t StateOf(VirtualInstrument const* vi) {
    return vistate::VINeedsState(vi);
}

bool StateIn(uint32_t s, std::initializer_list<uint32_t> states) {
    for (uint32_t const t : states)
        if (s == t)
            return true;
    return false;
}

}  // namespace

void SetDSParamTableFlags(DSHeader* ds, uint32_t key, uint32_t flags) {
    if (!ds)
        return;
    // The search stops at the first match; a later table with the same key stays as it is, and an
    // unknown key changes nothing.
    for (auto* t = static_cast<ParamTable*>(ds->paramTable); t; t = static_cast<ParamTable*>(t->nextNode))
        if (t->key == key) {
            t->flags |= flags;
            return;
        }
}

int32_t GetCallerNIdx(DSHeader* ds, VirtualInstrument** callerVI, int32_t* node) {
    VirtualInstrument* vi = nullptr;
    int32_t index = 0;
    if (ds) {
        // The hold covers just the lookup. Results wait in locals and reach the outputs after the
        // rights are given back.
        DSRightsHold rights(ds);
        if (QElement const* const caller = CallerElement(ds)) {
            vi = VIOf(caller->ds);
            index = CallingNode(caller);
        }
    }
    if (callerVI)
        *callerVI = vi;
    if (node)
        *node = index;
    // Judged by the VI, so a caller whose data space has no VI is reported as none.
    return vi != nullptr;
}

int32_t GetCallerVI(DSHeader* ds, VirtualInstrument** callerVI, int32_t* unused) {
    int32_t node = 0;
    int32_t const has = GetCallerNIdx(ds, callerVI, &node);
    if (unused)
        *unused = 0;
    return has;
}

DSHeader* GetCallerDS(DSHeader* ds, VirtualInstrument** callerVI) {
    QElement const* const caller = ds ? CallerElement(ds) : nullptr;
    if (callerVI)
        *callerVI = caller ? VIOf(caller->ds) : nullptr;
    return caller ? caller->ds : nullptr;
}

uint32_t GetTopCallerDSId(DSHeader* ds, int32_t stopAtState9) {
    if (!ds)
        return 0;
    DSRightsHold rights(ds);
    // Without holds by a caller the data space is taken as not running, and 0 is returned before
    // any walk.
    if (!RelaxedLoad(ds->callerHolds))
        return 0;
    DSHeader* h = ds;
    for (int depth = 0; depth < kMaxCallDepth; ++depth) {
        // Tested before stepping up, so the starting data space can itself be the stop. If A in
        // state 2 is called by B in state 9 and B by C, the result is B's identifier with the
        // option and C's without it.
        if (stopAtState9 && h->vi && StateOf(VIOf(h)) == 9)
            break;
        QElement const* const caller = CallerElement(h);
        if (!caller)
            break;
        h = caller->ds;
    }
    // Also reached when the depth limit ends the walk; the identifier is then that of the last
    // data space visited.
    return h->uniqueId;
}

bool VIIsRunningWithFlags(VirtualInstrument* vi) {
    uint32_t constexpr kBoth = kInstrPaused | kInstrPauseApplied;
    // Both bits are required: a VI with just kInstrPaused set gives false.
    return vi && StateIn(StateOf(vi), {2, 9, 12}) && (vi->GetVIInstrState() & kBoth) == kBoth;
}
