#include "execsupp/errors/CallChain.h"

#include <cstring>

#include "data/core/ArraySizing.h"
#include "exec/dataspace/ExecContexts.h"
#include "exec/kernel/ExecKernel.h"
#include "manager/format/PrintfEntry.h"
#include "manager/report/ThMutex.h"
#include "manager/text/StringLStr.h"
#include "typedesc/builtin/TDTable.h"
#include "vi/VirtualInstrument.h"

namespace {

// The built-in string: the chain is an array of them.
constexpr int32_t kStringTD = 15;
// A longer chain than this is a loop of owners: the walk stops there.
constexpr int32_t kMaxChainLines = 100000;

VirtualInstrument* VIOf(DSHeader const* h) {
    return h ? static_cast<VirtualInstrument*>(h->vi) : nullptr;
}

// The caller's data space; null at the top-level VI.
DSHeader* CallerOf(DSHeader* h) {
    QElement* const owner = h->viEntry.owner;
    if (!owner || owner == &h->topElement || !owner->ds || owner->ds == h)
        return nullptr;
    return owner->ds;
}

// A standard VI hooked as a custom probe: it has a probe record, a probed
// data space or a probe number (numbers start at 1). The walk ends at one
// whose probed data space is gone.
bool IsProbe(VirtualInstrument const* vi) {
    return vi->GetVIType() == VirtualInstrument::kStandardVI &&
           (vi->GetProbeRec() || vi->GetProbedDS() || vi->GetProbeSignal() > 0);
}

// Calls line(vi, probe) for each line of the chain until it answers false;
// probe is true for the probe's own line after its VI.
template <class Line>
void WalkChain(DSHeader* ds, Line line) {
    int32_t lines = 0;
    for (DSHeader* h = ds; h && VIOf(h) && lines < kMaxChainLines; ++lines) {
        VirtualInstrument* const vi = VIOf(h);
        if (!line(vi, false))
            return;
        if (IsProbe(vi)) {
            if (!vi->GetProbedDS() || !line(vi, true))
                return;
            h = vi->GetProbedDS();
        } else {
            h = CallerOf(h);
        }
    }
}

bool RunsOnThisThread(DSHeader const* ds) {
    if (!CurrentlyInExec())
        return false;
    ExecContext const* const ec = GetCurrentEC();
    return ec && ec->current && ec->current->ds == ds;
}

LStrHandle* Elements(UHandle names, TDR const& elt) {
    return reinterpret_cast<LStrHandle*>(*names + ArrayHeaderSize(elt, 1));
}

TDR StringElement() {
    return GetBuiltInTD(kStringTD);
}

// Lines dropped are disposed, lines added start null.
MgErr ResizeLines(TDR const& elt, UHandle* names, int32_t lines) {
    int32_t const old = ArrayHandleEltCount(*names, 1);
    for (int32_t i = lines; i < old; ++i)
        DSDisposeHandleAndNull(reinterpret_cast<UHandle*>(Elements(*names, elt) + i));
    if (MgErr err = SetArraySizeAndDim(elt, names, lines))
        return err;
    for (int32_t i = old; i < lines; ++i)
        Elements(*names, elt)[i] = nullptr;
    return mgNoErr;
}

MgErr SetLine(LStrHandle* slot, LStr const* text) {
    return LStrFromPtr(slot, LStrLen(text), text ? text->str : nullptr);
}

}  // namespace

MgErr GetCallChain(DSHeader* ds, UHandle* names, int32_t* count, int32_t* total) {
    if (count)
        *count = 0;
    if (total)
        *total = 0;
    if (!ds || !names || !RunsOnThisThread(ds))
        return mgArgErr;
    ThMutexLock const lock(ds->viEntry.dsRights);
    int32_t lines = 0;
    WalkChain(ds, [&](VirtualInstrument*, bool) { return ++lines, true; });
    if (count)
        *count = lines;
    TDR const elt = StringElement();
    MgErr err = ResizeLines(elt, names, lines);
    if (err != mgNoErr || lines == 0)
        return err;
    int32_t index = 0;
    int32_t sum = 0;
    WalkChain(ds, [&](VirtualInstrument* vi, bool probe) {
        if (index >= lines)
            return false;
        LStrHandle* const slot = Elements(*names, elt) + index;
        if (probe) {
            unsigned char text[64];
            int32_t const n = SPrintf(text, reinterpret_cast<unsigned char const*>(kProbeChainLine),
                                      static_cast<int>(vi->GetProbeSignal()));
            err = LStrFromPtr(slot, n, text);
        } else {
            err = SetLine(slot, vi->Identity().GetQualifiedName());
        }
        if (err != mgNoErr)
            return false;
        // The element slot may have moved: the array is not resized here.
        sum += LHStrLen(Elements(*names, elt)[index]);
        ++index;
        return true;
    });
    if (total)
        *total = sum;
    return err;
}

MgErr GetCallChainString(DSHeader* ds, LStrHandle* text) {
    *text = nullptr;
    UHandle names = nullptr;
    int32_t count = 0;
    int32_t total = 0;
    if (GetCallChain(ds, &names, &count, &total) != mgNoErr || count <= 0) {
        DSDisposeHandle(names);
        return mgNoErr;
    }
    TDR const elt = StringElement();
    int32_t const size = total + 2 * (count - 1);
    auto* const h = reinterpret_cast<LStrHandle>(DSNewHandle(uint32_t(size) + 4));
    LStrHandle* const lines = Elements(names, elt);
    if (h) {
        unsigned char* out = (*h)->str;
        for (int32_t i = 0; i < count; ++i) {
            if (i > 0) {
                std::memcpy(out, "->", 2);
                out += 2;
            }
            int32_t const n = LHStrLen(lines[i]);
            if (n > 0)
                std::memcpy(out, (*lines[i])->str, size_t(n));
            out += n;
        }
        (*h)->cnt = size;
    }
    for (int32_t i = 0; i < count; ++i)
        DSDisposeHandle(reinterpret_cast<UHandle>(lines[i]));
    DSDisposeHandle(names);
    *text = h;
    return h ? mgNoErr : mFullErr;
}

DSHeader* ChainTopDS(DSHeader* ds) {
    if (!ds)
        return nullptr;
    ThMutexLock const lock(ds->viEntry.dsRights);
    DSHeader* top = ds;
    for (int32_t depth = 0; depth < kMaxChainLines; ++depth) {
        DSHeader* const caller = CallerOf(top);
        if (!caller)
            break;
        top = caller;
    }
    return top;
}

extern "C" MgErr CallChain(UHandle names) {
    if (!names || !CurrentlyInExec())
        return mgArgErr;
    ExecContext const* const ec = GetCurrentEC();
    DSHeader* const ds = ec && ec->current ? ec->current->ds : nullptr;
    UHandle h = names;
    return GetCallChain(ds, &h, nullptr, nullptr);
}
