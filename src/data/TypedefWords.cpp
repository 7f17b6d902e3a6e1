/*
 * Strips typedef words and certain function flags from a type descriptor and from the descriptors
 * nested in it. Clear works from the top down: it handles the descriptor's own words, then
 * recurses into the elements and puts back those that changed. The changed flag travels up with
 * the result, so an untouched tree comes back as the original handle and the caller's TDR is not
 * reassigned.
 */
#include "data/TypedefWords.h"

#include "data/TDParts.h"
#include "typedesc/container/TDContainerHandles.h"
#include "typedesc/container/TDFunctionHandles.h"
#include "typedesc/core/TDNesting.h"

namespace {

constexpr uint16_t kFunctionFlags = 0x100 | 0x200 | 0x400 | 0x800;
constexpr uint16_t kKeptConnectorBits = 0x9100;

// The rewritten descriptor, or the original one when nothing changed.
struct Cleared {
    bool changed = false;
    TDR type;
};

Cleared Clear(TDR const& td, uint32_t depth);

bool ClearOwnTypedef(TDR const& td, TDW& w) {
    if (td.GetTypedefAttribute().GetValue() == 0)
        return false;
    TDWTypedef t = w.GetTypedefAttribute();
    t.SetValue(0);
    w.SetTypedef(TDRTypedef(t));
    return true;
}

bool ClearFunctionFlags(TDR const& td, TDW& w) {
    TDRFunction const fn(td.GetTDImpPtr(), 1);
    bool changed = (fn.GetHeaderFlags() & kFunctionFlags) != 0;
    // The entries are scanned before anything is written, so a function with nothing to clear is
    // left alone. An entry of 0x9108 counts as changed and becomes 0x9100.
    for (uint32_t i = 0; i < fn.GetNumThrallEntries(); ++i)
        changed |= (fn.GetThrallEntry(i) & ~kKeptConnectorBits) != 0;
    if (!changed)
        return false;
    TDWFunction wf(w.GetTDImpPtr(), 1);
    wf.SetHeaderFlags(static_cast<uint16_t>(fn.GetHeaderFlags() & ~kFunctionFlags));
    for (uint32_t i = 0; i < fn.GetNumThrallEntries(); ++i)
        wf.SetThrallEntry(static_cast<uint16_t>(fn.GetThrallEntry(i) & kKeptConnectorBits), i);
    return true;
}

Cleared Clear(TDR const& td, uint32_t depth) {
    // The depth limit bounds the recursion: a descriptor nested deeper is returned as it is and
    // counts as unchanged.
    if (td.IsEmpty() || depth > kMaxNestingDepth)
        return {false, td};
    TDW w(td);
    bool changed = ClearOwnTypedef(td, w);
    if (td.IsFunction())
        changed |= ClearFunctionFlags(td, w);
    if (td.GetTDImpPtr()->IsSingleContainer()) {
        Cleared const elt = Clear(EltOf(td), depth + 1);
        if (elt.changed)
            TDWSingleContainer(w.GetTDImpPtr(), 1).SetEltTD(elt.type);
        changed |= elt.changed;
    } else if (td.GetTDImpPtr()->IsMultiContainer()) {
        for (int32_t i = 0; i < NumElts(td); ++i) {
            Cleared const elt = Clear(EltAt(td, i), depth + 1);
            if (elt.changed)
                TDWMultiContainer(w.GetTDImpPtr(), 1).ReplaceEltTD(elt.type, static_cast<uint32_t>(i));
            changed |= elt.changed;
        }
    }
    return {changed, changed ? TDR(w) : td};
}

}  // namespace

void ClearTypedefWords(TDR* td) {
    if (!td)
        return;
    Cleared const cleared = Clear(*td, 0);
    if (cleared.changed)
        *td = cleared.type;
}
