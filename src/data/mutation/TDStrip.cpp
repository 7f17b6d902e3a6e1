/*
 * Rebuilds a descriptor tree with typedefs, names or numeric enumerations taken out. Both entry
 * points turn their arguments into one StripRules and start Strip at depth 0. Strip edits a
 * writable copy of a node, and StripParts then replaces that copy's children with stripped copies
 * of their own, so the two recurse through each other. The rules object travels by reference,
 * which is how a typedef removed deep down reaches the caller.
 */
#include "data/mutation/TDStrip.h"

#include "data/core/DataBuiltInTDs.h"
#include "data/core/TDParts.h"
#include "typedesc/container/TDContainerHandles.h"
#include "typedesc/core/flat/TDNesting.h"
#include "typedesc/numeric/TDNumericHandles.h"
#include "typedesc/refnum/TDContainerRefnum.h"

namespace {

struct StripRules {
    bool typedefs = false;
    bool names = false;
    bool keepEnums = true;
    bool replaceStrictTypes = false;
    // Every strict object reference, or strict VI references only.
    bool strictObjects = false;
    bool typedefRemoved = false;
};

bool DescendsIntoRefnum(TDR const& td, StripRules const& rules) {
    if (!td.IsContainerRef())
        return false;
    if (td.IsDataLogRef())
        return true;
    return td.IsZBObjStrictVIRef() || (rules.strictObjects && td.IsZBObjStrictControlRef());
}

TDR Strip(TDR const& td, StripRules& rules, uint32_t depth);

void StripParts(TDR const& td, TDW& w, StripRules& rules, uint32_t depth) {
    if (td.IsArrayBase() && !td.IsArrayDataPtr()) {
        TDWSingleContainer(w.GetTDImpPtr(), 1).SetEltTD(Strip(EltOf(td), rules, depth + 1));
    } else if (td.IsClust() || td.IsFunction()) {
        TDWMultiContainer elts(w.GetTDImpPtr(), 1);
        for (int32_t i = 0; i < NumElts(td); ++i)
            elts.ReplaceEltTD(Strip(EltAt(td, i), rules, depth + 1), static_cast<uint32_t>(i));
    } else if (DescendsIntoRefnum(td, rules)) {
        TDR const contained = TDRContainerRefnum(td.GetTDImpPtr(), 1).GetContainedTD();
        // A reference with no contained type keeps what the copy already holds, even when strict
        // types are to be replaced.
        if (contained.IsEmpty())
            return;
        // The replacement is confined to references that satisfy IsZBObjRef; the others that get
        // here still have their contained type stripped.
        bool const replace = rules.replaceStrictTypes && td.IsZBObjRef();
        TDWContainerRefnum(w.GetTDImpPtr(), 1)
            .SetContainedTD(replace ? DataBuiltInTD(kBuiltInVoid) : Strip(contained, rules, depth + 1));
    }
}

TDR Strip(TDR const& td, StripRules& rules, uint32_t depth) {
    // Without the typedef rule, measurement data comes back whole here, its own name included.
    if (td.IsEmpty() || depth > kMaxNestingDepth || (!rules.typedefs && td.IsMDT()))
        return td;
    TDW w(td);
    if (rules.typedefs && w.HasTypedef()) {
        w.RemoveTypedef();
        rules.typedefRemoved = true;
    }
    if (!rules.keepEnums && (w.HasEnum() || w.HasUnits())) {
        TDWBasicNumeric numeric(w.GetTDImpPtr(), 1);
        numeric.RemoveEnum();
        numeric.RemoveUnits();
        // This typedef goes even when rules.typedefs is off, and typedefRemoved does not record it
        // here.
        w.RemoveTypedef();
    }
    StripParts(td, w, rules, depth);
    if (rules.names)
        w.RemoveName();
    return TDR(w);
}

}  // namespace

bool StripTDAttributes(TDR const& in, TDR* out, bool stripNames, bool replaceStrictTypes) {
    StripRules rules;
    rules.typedefs = true;
    rules.names = stripNames;
    rules.replaceStrictTypes = replaceStrictTypes;
    rules.strictObjects = true;
    TDR const stripped = Strip(in, rules, 0);
    if (out)
        *out = stripped;
    return rules.typedefRemoved;
}

MgErr StripNamesCopy(TDR const& src, TDR* dst, bool keepEnums) {
    if (!dst)
        return mgArgErr;
    if (src.IsEmpty())
        return bogusError;
    StripRules rules;
    rules.names = true;
    rules.keepEnums = keepEnums;
    *dst = Strip(src, rules, 0);
    return mgNoErr;
}
