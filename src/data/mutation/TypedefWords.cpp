#include "data/mutation/TypedefWords.h"

#include <algorithm>
#include <vector>

#include "data/core/TDParts.h"
#include "typedesc/container/TDContainerHandles.h"
#include "typedesc/container/TDFunctionHandles.h"
#include "typedesc/core/flat/TDNesting.h"

namespace {

constexpr uint16_t kFunctionFlags = 0x100 | 0x200 | 0x400 | 0x800;
constexpr uint16_t kKeptConnectorBits = 0x9100;

// The rewritten descriptor, or the original one when nothing changed.
struct Cleared {
    bool changed = false;
    TDR type;
};

bool HasTypedefWord(TDR const& td) {
    return td.GetTypedefAttribute().GetValue() != 0;
}

void ClearOwnTypedef(TDW& w) {
    TDWTypedef t = w.GetTypedefAttribute();
    t.SetValue(0);
    w.SetTypedef(TDRTypedef(t));
}

bool HasFunctionFlags(TDR const& td) {
    TDRFunction const fn(td.GetTDImpPtr(), 1);
    bool found = (fn.GetHeaderFlags() & kFunctionFlags) != 0;
    for (uint32_t i = 0; i < fn.GetNumThrallEntries(); ++i)
        found |= (fn.GetThrallEntry(i) & ~kKeptConnectorBits) != 0;
    return found;
}

void ClearFunctionFlags(TDR const& td, TDW& w) {
    TDRFunction const fn(td.GetTDImpPtr(), 1);
    TDWFunction wf(w.GetTDImpPtr(), 1);
    wf.SetHeaderFlags(static_cast<uint16_t>(fn.GetHeaderFlags() & ~kFunctionFlags));
    for (uint32_t i = 0; i < fn.GetNumThrallEntries(); ++i)
        wf.SetThrallEntry(static_cast<uint16_t>(fn.GetThrallEntry(i) & kKeptConnectorBits), i);
}

// Rewrites the elements first; a writable copy is made only for a
// descriptor that changes.
Cleared Clear(TDR const& td, uint32_t depth) {
    if (td.IsEmpty() || depth > kMaxNestingDepth)
        return {false, td};
    bool const single = td.GetTDImpPtr()->IsSingleContainer();
    bool const multi = !single && td.GetTDImpPtr()->IsMultiContainer();
    std::vector<Cleared> elts;
    if (single)
        elts.push_back(Clear(EltOf(td), depth + 1));
    else if (multi)
        for (int32_t i = 0; i < NumElts(td); ++i)
            elts.push_back(Clear(EltAt(td, i), depth + 1));
    bool const ownTypedef = HasTypedefWord(td);
    bool const ownFlags = td.IsFunction() && HasFunctionFlags(td);
    bool const eltChanged = std::any_of(elts.begin(), elts.end(), [](Cleared const& c) { return c.changed; });
    if (!ownTypedef && !ownFlags && !eltChanged)
        return {false, td};
    TDW w(td);
    if (ownTypedef)
        ClearOwnTypedef(w);
    if (ownFlags)
        ClearFunctionFlags(td, w);
    for (size_t i = 0; i < elts.size(); ++i) {
        if (!elts[i].changed)
            continue;
        if (single)
            TDWSingleContainer(w.GetTDImpPtr(), 1).SetEltTD(elts[i].type);
        else
            TDWMultiContainer(w.GetTDImpPtr(), 1).ReplaceEltTD(elts[i].type, static_cast<uint32_t>(i));
    }
    return {true, TDR(w)};
}

}  // namespace

void ClearTypedefWords(TDR* td) {
    if (!td)
        return;
    Cleared const cleared = Clear(*td, 0);
    if (cleared.changed)
        *td = cleared.type;
}
