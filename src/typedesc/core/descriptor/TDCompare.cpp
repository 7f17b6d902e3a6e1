/*
 * Compares two descriptors in two ways: as a type check that gathers difference bits, and as an
 * ordering for sorting. The type check looks at names and typedefs first, calling itself again
 * with an internal option once typedefs are dealt with, then treats measurement data and variants,
 * and leaves the rest to the first descriptor's CmpTD. It is not symmetric: the second descriptor
 * selects the special cases, so swapping the arguments can change the result.
 */
#include "typedesc/core/descriptor/TDCompare.h"

#include "typedesc/core/descriptor/TD.h"
#include "typedesc/core/descriptor/TDKindTable.h"
#include "typedesc/core/descriptor/TDServices.h"

namespace {

// Result bits that still let an array match its element type.
constexpr int32_t kArrayTolerated = 0x1 | 0x8 | 0x10;

bool NamesDiffer(TDImp const* a, TDImp const* b) {
    return a->GetNameImpPtr()->Compare(b->GetNameImpPtr().get()) != 0;
}

// The comparison of measurement data, b's kind's; b is measurement data.
int32_t MeasureDataCmp(TDImp const* a, TDImp const* b, int32_t options) {
    TDKindClass const* const kind = FindTDKind(b->GetTypeCode());
    if (kind && kind->compareWithSecond)
        return kind->compareWithSecond(a, b, options);
    return a->IsMDT() ? a->CmpTD(b, options) : kCmpTypeDiffers;
}

// aN and bN say whether each side counts as named, which the caller has already turned off for a
// name that belongs to a handled typedef. The ephemeral bit is dropped only when both sides carry
// kTDKindFlag2; with one side alone it still makes the types differ.
int32_t FlagsCmp(TDImp const* a, TDImp const* b, bool aN, bool bN) {
    uint32_t fa = a->GetFlags() & ~kTDCheckedIn;
    uint32_t fb = b->GetFlags() & ~kTDCheckedIn;
    if ((fa & kTDKindFlag2) && (fb & kTDKindFlag2)) {
        fa &= ~kTDEphemeral;
        fb &= ~kTDEphemeral;
    }
    int32_t r = 0;
    if (fa != fb || a->GetTypeCode() != b->GetTypeCode() || aN != bN)
        r |= kCmpTypeDiffers;
    if (a->IsFunction() && b->IsFunction() && a->GetSignatureFlags() != b->GetSignatureFlags())
        r |= kCmpTypeDiffers;
    return r;
}

// A null element matches nothing. A result of 0x11 leaves 0 after the mask and matches, while
// 0x100 survives the mask and does not.
bool MatchesApartFromTolerated(TDImp const* a, TDImp const* b, int32_t options) {
    return a && b && (CmpTDs(a, b, options) & ~kArrayTolerated) == 0;
}

}  // namespace

int32_t TDImp::CmpTD(TDImp const* other, int32_t) const {
    return GetTypeCode() != other->GetTypeCode() ? kCmpTypeDiffers : 0;
}

int32_t CmpTDs(TDImp const* a, TDImp const* b, int32_t options) {
    if (!a || !b)
        return a == b ? 0 : kCmpTypeDiffers;
    bool const handled = (options & kCmpTypedefsHandled) != 0;
    bool const aT = a->HasTypedef();
    bool const bT = b->HasTypedef();
    bool const aN = a->HasName() && !(handled && aT);
    bool const bN = b->HasName() && !(handled && bT);
    int32_t r = 0;
    if ((options & kCmpNames) && (aN != bN || (aN && NamesDiffer(a, b))))
        r = kCmpNameDiffers;
    // Set after the name test above, so kCmpPartNames alone adds no name bit for this pair in this
    // call, yet the options passed on ask for names.
    if (options & kCmpPartNames)
        options |= kCmpNames;
    if (!handled) {
        // kCmpTypedefAsType wins here: 0x4 gives 0x100 even together with 0x8, 0x8 alone gives 0,
        // and neither gives 0x1.
        int32_t const t = (options & kCmpTypedefAsType) ? kCmpTypeDiffers
                          : !(options & kCmpIgnoreTypedefs) ? kCmpTypedefDiffers
                                                            : 0;
        if (aT && bT && !(options & kCmpIgnoreTypedefs)) {
            if (a->GetTypedefImpPtr()->Compare(b->GetTypedefImpPtr().get(), options))
                r |= t;
            return r | CmpTDs(a, b, options | kCmpTypedefsHandled);
        }
        if (aT != bT)
            return r | t | CmpTDs(a, b, options | kCmpTypedefsHandled);
    }
    // Cleared before the options travel on, so that nested comparisons examine the typedefs of
    // their own descriptors.
    options &= ~kCmpTypedefsHandled;
    if (b->IsMDT())
        return r | MeasureDataCmp(a, b, options);
    bool const strict = (options & kCmpStrictVariant) || GetTDServices().strictVariants;
    if (b->IsOleVariant() || (b->IsZbVariant() && strict)) {
        // A matching variant kind ends the comparison here, before the flags are looked at.
        if (b->IsOleVariant() ? a->IsOleVariant() : a->IsZbVariant())
            return r;
        return r | ((options & kCmpVariantAs10) ? kCmpVariantDiffers : kCmpTypeDiffers);
    }
    if (options & kCmpFlags)
        r |= FlagsCmp(a, b, aN, bN);
    r |= a->CmpTD(b, options);
    if (r & kCmpTypeDiffers) {
        // If a's CmpTD answers 0x100 and a's element matches b, the result is 0x500. When a is an
        // array, b's element is not tried.
        if (a->IsArray()) {
            if (MatchesApartFromTolerated(a->GetEltTDImp(), b, options))
                r |= kCmpArrayOfOther;
        } else if (b->IsArray() && MatchesApartFromTolerated(a, b->GetEltTDImp(), options)) {
            r |= kCmpArrayOfOther;
        }
    }
    return r;
}

int32_t CmpTDsUnwrappingClusters(TDImp const* a, TDImp const* b) {
    if (!a || !b)
        return a == b ? 0 : kCmpTypeDiffers;
    while (a->IsClust() && a->GetNumElts() == 1 && a->GetEltTDImpAt(0))
        a = a->GetEltTDImpAt(0);
    while (b->IsClust() && b->GetNumElts() == 1 && b->GetEltTDImpAt(0))
        b = b->GetEltTDImpAt(0);
    return a->CmpTD(b, 0);
}

int32_t CompareTDAttributes(TDImp const* a, TDImp const* b) {
    if (!a || !b)
        return (a != nullptr) - (b != nullptr);
    if (int32_t d = a->GetTypeCode() - b->GetTypeCode())
        return d;
    if (int32_t d = static_cast<int32_t>(a->HasName()) - static_cast<int32_t>(b->HasName()))
        return d;
    if (a->HasName()) {
        if (int32_t d = a->GetNameImpPtr()->CompareForSorting(b->GetNameImpPtr().get()))
            return d;
    }
    if (int32_t d = static_cast<int32_t>(a->HasTypedef()) - static_cast<int32_t>(b->HasTypedef()))
        return d;
    if (a->HasTypedef()) {
        if (int32_t d = a->GetTypedefImpPtr()->CompareForSorting(b->GetTypedefImpPtr().get()))
            return d;
    }
    // Reached only with equal type codes, names and typedefs, so the kind's own order decides just
    // between descriptors of one code.
    return a->CompareForSorting(b);
}
