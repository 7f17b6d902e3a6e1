// Basic identities: the identity of a refnum kind that needs nothing beyond
// its kind (untyped, byte-stream file, device, occurrence, TCP, menu,
// Sharewire, UDP, IrDA, Bluetooth, VOXL file). Two of one kind are equal, so
// there is at most one interned basic identity per kind.
#pragma once

#include <cstdint>

#include "typedesc/refnum/TDOMIdHandles.h"
#include "typedesc/refnum/TDOMIdImp.h"

class TDBasicRIDoImp final : public TDOMIdImp {
public:
    // No check of the kind.
    explicit TDBasicRIDoImp(RIDoKind kind) : TDOMIdImp(kind) {}
    TDBasicRIDoImp(unsigned short const* flat, uint32_t version) : TDOMIdImp(flat, version) {}

    TDOMIdImpPtr CloneOrCheckOut() const override;
    TDOMIdImpPtr CheckIn() const override;
    bool IsBasicRIDo() const override { return true; }
    // The kinds were found equal already.
    int32_t RIDoCmpCore(TDOMIdImp const*, int32_t) const override { return 0; }

    // 0, 2, 3, 4, 5, 9, 13, 16, 19, 31 and 34: the whole value is tested.
    static bool IsBasicKind(uint32_t kind);
};

struct TDBasicRIDoKind {
    static bool Holds(TDOMIdImp const& id) { return id.IsBasicRIDo(); }
    // A new private basic identity of a basic kind; null for another value.
    static TDOMIdImpPtr New(uint32_t kind);
    // The interned basic identity of a basic kind; null for another value.
    static TDOMIdImpPtr Interned(uint32_t kind);
};

using TDRBasicRIDo = TDTypedRIDo<TDBasicRIDoKind, false>;
using TDWBasicRIDo = TDTypedRIDo<TDBasicRIDoKind, true>;

// Enters the basic kinds in both identity factories; kind 34 in the saved
// one only.
void RegisterTDBasicRIDoKinds();
