// The flat walkers over a descriptor that the bounded entry point accepted:
// none may make a fatal report or reach a position outside its bytes.
#pragma once

#include <cstdint>
#include <vector>

#include "FuzzSupport.h"
#include "data/core/FlatTDNavigation.h"
#include "manager/numeric/ByteOrder.h"

namespace flatwalks {

struct Bounds {
    uint8_t const* begin;
    uint8_t const* end;
    uint32_t visits = 0;
};

inline bool Inside(Bounds const& b, TDIter it) {
    return it.Ptr() >= b.begin && it.Ptr() + it.Avail() <= b.end;
}

inline int32_t VisitInside(TDIter pos, int32_t, int32_t, void* context, uint32_t) {
    auto* b = static_cast<Bounds*>(context);
    Check(Inside(*b, pos) && pos.Avail() >= kFlatTDHeaderSize);
    ++b->visits;
    return 1;
}

// Element n of every container the walk can step through.
inline void EveryElement(TDIter whole, Bounds const& b) {
    TDIter const d = SkipTypedefWrappers(whole);
    if (!d)
        return;
    int32_t count = -1;
    switch (FlatTDCode(d)) {
        case 0x50: count = static_cast<uint16_t>(GetAWord(d.Ptr() + 4)); break;
        case kFunctionCode: count = GetAWord(d.Ptr() + 4); break;
        default: return;
    }
    for (int32_t n = 0; n <= count; ++n) {
        TDIter const e = NthTDIter(whole, n);
        Check(!e.IsNull() && Inside(b, e));
        uint8_t* const p = NthTDPtr(whole.Ptr(), n);
        Check(p == e.Ptr());
    }
}


// Every walker over the accepted descriptor at the start of bytes.
inline void WalkAccepted(std::vector<uint8_t> const& bytes, uint32_t version) {
    TDIter const whole = FlatTDWhole(TDIter(const_cast<uint8_t*>(bytes.data()), static_cast<uint32_t>(bytes.size())));
    Check(!whole.IsNull());
    Bounds bounds{whole.Ptr(), whole.Ptr() + whole.Avail()};
    WalkFlatTD(whole, VisitInside, 0, &bounds, version);
    Check(bounds.visits > 0);
    if (uint8_t const* name = FlatTDNamePtr(whole, version))
        Check(name >= bounds.begin && name + 1 + name[0] <= bounds.end);
    std::vector<uint8_t> copy(whole.Ptr(), whole.Ptr() + whole.Avail());
    TDIter const copied(copy.data(), static_cast<uint32_t>(copy.size()));
    SetPadBytesToNULL(copied, version);
    Check(SetPadBytesToNULL(copied, version) == 0);
    DefinedType(whole);
    int32_t const layout = HasOldStringLayout(whole);
    Check(layout >= -1 && layout <= 1);
    HasAutoRefnumClassOfOtherLength(whole, 0);
    SkipMeasureDataWrapper(whole);
    EveryElement(whole, bounds);
}

}  // namespace flatwalks
