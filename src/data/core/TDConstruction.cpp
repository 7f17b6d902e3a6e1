/*
 * Derives new descriptors from existing ones; rewrites are made on a TDW and turned back into a
 * TDR. Removing size limits is a recursive walk: Unlimited picks a helper by type code, and the
 * container helpers call it again for their elements and pass a Limits result upward. With modify,
 * a container is rebuilt only when it or a part below it had a limit.
 */
#include "data/core/TDConstruction.h"

#include "data/core/DataSources.h"
#include "data/core/TDParts.h"
#include "manager/report/DebugStream.h"
#include "typedesc/container/TDArrayHandles.h"
#include "typedesc/container/TDClusterHandles.h"
#include "typedesc/core/flat/TDNesting.h"
#include "typedesc/core/descriptor/TDUtility.h"
#include "typedesc/string/TDStringHandles.h"

static const char _rcsid_[] = "";

namespace {

constexpr TDTypeCode kStringCode = 0x30;
constexpr TDTypeCode kTagCode = 0x37;
constexpr TDTypeCode kSubStringCode = 0x3F;
constexpr TDTypeCode kArrayCode = 0x40;
constexpr TDTypeCode kSubArrayCode = 0x4F;
constexpr TDTypeCode kClusterCode = 0x50;
constexpr TDTypeCode kRepeatedBlockCode = 0x64;
constexpr int32_t kVariable = -1;

// The interned form of the descriptor, private or not.
TDR Interned(TDR const& td) {
    return td.GetTDImpPtr() && !td.GetTDImpPtr()->IsCheckedIn() ? TDR(TDW(td.GetTDImpPtr(), 1)) : td;
}

// The array or string type of a view element; others unchanged.
TDR WithoutView(TDR const& elt) {
    if (elt.IsSubArrayOnly())
        return TDRSubArray(elt.GetTDImpPtr(), 1).AsArray();
    if (elt.IsSubStringOnly())
        return TDRSubString(elt.GetTDImpPtr(), 1).StringTD();
    return elt;
}

// The rewritten element (or the original one) of a limited element.
struct Limits {
    // With found false, type is the descriptor as it came in; without modify it is so even when
    // found is true.
    bool found = false;
    TDR type;
};

Limits Unlimited(TDR const& td, bool modify, uint32_t depth);

Limits UnlimitedString(TDR const& td, bool modify) {
    if (td.GetTDImpPtr()->GetSizeField() == kVariable)
        return {false, td};
    if (!modify)
        return {true, td};
    TDW w(td);
    TDWStringBase(w.GetTDImpPtr(), 1).SetSizeField(static_cast<uint32_t>(kVariable));
    return {true, TDR(w)};
}

Limits UnlimitedArray(TDR const& td, bool modify, uint32_t depth) {
    auto const* array = dynamic_cast<TDArrayBaseImp const*>(td.GetTDImpPtr().get());
    if (!array)
        return {false, td};
    bool found = false;
    // One limited dimension is enough: sizes 5 and -1 set found, and the rewrite below then stores
    // -1 in both.
    for (int32_t i = 0; i < array->GetNumDims(); ++i)
        found |= array->GetDimSize(static_cast<uint32_t>(i)) != kVariable;
    Limits const elt = Unlimited(EltOf(td), modify, depth + 1);
    found |= elt.found;
    if (!found || !modify)
        return {found, td};
    TDW w(td);
    TDWArrayBase wa(w.GetTDImpPtr(), 1);
    for (int32_t i = 0; i < wa.GetNumDims(); ++i)
        wa.SetDimSize(static_cast<uint32_t>(i), kVariable);
    if (elt.found)
        wa.SetEltTD(elt.type);
    return {true, TDR(w)};
}

Limits UnlimitedCluster(TDR const& td, bool modify, uint32_t depth) {
    TDW w;
    bool found = false;
    for (int32_t i = 0; i < NumElts(td); ++i) {
        Limits const elt = Unlimited(EltAt(td, i), modify, depth + 1);
        if (!elt.found)
            continue;
        found = true;
        // A query needs only one hit; a rewrite must go on, since later elements may be limited
        // too.
        if (!modify)
            break;
        // The writable cluster is made at the first limited element, so a cluster without limits
        // is returned as td itself. Later replacements go into the same w, while the loop keeps
        // reading elements from td.
        if (w.IsEmpty())
            w = TDW(td);
        TDWMultiContainer(w.GetTDImpPtr(), 1).ReplaceEltTD(elt.type, static_cast<uint32_t>(i));
    }
    return {found, modify && found ? TDR(w) : td};
}

Limits UnlimitedBlock(TDR const& td, bool modify, uint32_t depth) {
    // RepeatCount also gives 0 when the element's data size is 0 or less; limits inside such a
    // block are not reported.
    if (RepeatCount(td) <= 0)
        return {false, td};
    Limits const elt = Unlimited(EltOf(td), modify, depth + 1);
    if (!elt.found || !modify)
        return {elt.found, td};
    TDW w(td);
    TDWSingleContainer(w.GetTDImpPtr(), 1).SetEltTD(elt.type);
    return {true, TDR(w)};
}

Limits Unlimited(TDR const& td, bool modify, uint32_t depth) {
    // The depth bound ends the recursion; parts nested deeper count as unlimited and stay
    // unchanged.
    if (td.IsEmpty() || depth > kMaxNestingDepth)
        return {false, td};
    switch (td.GetTypeCode()) {
    case kStringCode:
    case kTagCode:
    case kSubStringCode:
        return UnlimitedString(td, modify);
    case kArrayCode:
    case kSubArrayCode:
        return UnlimitedArray(td, modify, depth);
    case kClusterCode:
        return UnlimitedCluster(td, modify, depth);
    case kRepeatedBlockCode:
        return UnlimitedBlock(td, modify, depth);
    default:
        return {false, td};
    }
}

}  // namespace

void MakeNArrayTDROf(TDR* out, int32_t n, TDR const& elt) {
    if (!out)
        return;
    if (n <= 0) {
        DebugStream(kDataTypeSource, __LINE__, _rcsid_, kDAbort)
            << "Dimension value for MakeNArrayTDROf must be positive.";
        *out = gNullTD;
        return;
    }
    TDR inner = WithoutView(Interned(elt));
    // This test comes after WithoutView, so a sub-array element, by now an array, is wrapped as
    // well. With n = 2 and a one-dimensional array as element, the result is a two-dimensional
    // array of clusters that each hold one such array.
    if (inner.IsArray()) {
        TDWCluster wrapper;
        wrapper.AppendEltTD(inner);
        inner = TDR(wrapper);
    }
    // Read before UnephemeralizeTD, since the flag is needed again to mark the finished array.
    bool const ephemeral = inner.IsEphemeral();
    if (ephemeral) {
        TDW permanent(inner);
        permanent.UnephemeralizeTD();
        inner = TDR(permanent);
    }
    TDWArray array(n, inner);
    if (ephemeral)
        array.EphemeralizeTD();
    *out = TDR(array);
}

bool RemoveSizeLimits(TDR const& in, TDR* out, bool modify) {
    Limits const limits = Unlimited(Interned(in), modify, 0);
    if (limits.found && modify && out)
        *out = limits.type;
    return limits.found;
}

bool ConvertBooleanStyle(TDR* td, int32_t style) {
    if (!td || td->IsEmpty())
        return false;
    TDW w(*td);
    TDImpPtr tree = w.GetTDImpPtr();
    // When the conversion reports no change, *td is not assigned.
    if (!ConvertBooleanTDs(tree, style))
        return false;
    *td = TDR(TDW(tree, 1));
    return true;
}
