// Simple refnum kinds in the engine's pattern for the descriptor targets and
// their seeds, with the factory columns of their kinds: untyped (from flat
// identities only), occurrence and TCP (both), VOXL file (neither).
#pragma once

#include "FuzzSupport.h"
#include "typedesc/refnum/TDSimpleRefnum.h"

TD_SIMPLE_REFNUM_KIND(FuzzUntyped, 0, IsGenericRef);
TD_SIMPLE_REFNUM_KIND(FuzzOccurrence, 4, IsOccurrenceRef);
TD_SIMPLE_REFNUM_KIND(FuzzTCP, 5, IsTCPNetConnRef);
TD_SIMPLE_REFNUM_KIND(FuzzVOXLFile, 34, IsVOXLFileRef);

// Enters them in the refnum factories; the descriptor families first.
inline void RegisterRefnumFuzzKinds() {
    static TDRefnumKindClass const kUntyped = SimpleRefnumKindClass<TDFuzzUntypedRefnumImp>(true, false);
    static TDRefnumKindClass const kOccurrence = SimpleRefnumKindClass<TDFuzzOccurrenceRefnumImp>(true, true);
    static TDRefnumKindClass const kTCP = SimpleRefnumKindClass<TDFuzzTCPRefnumImp>(true, true);
    static TDRefnumKindClass const kVOXLFile = SimpleRefnumKindClass<TDFuzzVOXLFileRefnumImp>(false, false);
    RegisterTDRefnumKind(0, &kUntyped);
    RegisterTDRefnumKind(4, &kOccurrence);
    RegisterTDRefnumKind(5, &kTCP);
    RegisterTDRefnumKind(34, &kVOXLFile);
}

// The start of the descriptor targets that read refnums too.
inline int StartRefnumTypeDescTarget() {
    int const failed = StartTypeDescTarget();
    RegisterRefnumFuzzKinds();
    return failed;
}
