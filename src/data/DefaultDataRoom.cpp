#include "data/DefaultDataRoom.h"

#include <algorithm>
#include <limits>

#include "typedesc/container/TDArray.h"
#include "typedesc/container/TDBlockContainer.h"
#include "typedesc/core/TD.h"
#include "typedesc/measure/TDMeasureData.h"

namespace {

constexpr uint64_t kHuge = std::numeric_limits<uint64_t>::max();
constexpr TDTypeCode kClusterCode = 0x50;

uint64_t Add(uint64_t a, uint64_t b) {
    return a > kHuge - b ? kHuge : a + b;
}

uint64_t Times(uint64_t n, uint64_t each) {
    return n && each > kHuge / n ? kHuge : n * each;
}

// The measure of what measurement data carry or, summed, of a cluster's
// elements; 0 for other descriptors.
uint64_t OverElements(TDImp const* td, uint64_t (*measure)(TDImp const*)) {
    if (td->GetTypeCode() == TDMeasureDataImp::kCode)
        return measure(static_cast<TDMeasureDataImp const*>(td)->GetClusterTDImp().get());
    uint64_t sum = 0;
    if (td->GetTypeCode() == kClusterCode)
        for (int32_t i = 0, n = td->GetNumElts(); i < n; ++i)
            sum = Add(sum, measure(td->GetEltTDImpAt(static_cast<uint32_t>(i))));
    return sum;
}

}  // namespace

uint64_t DefaultDataRoom(TDImp const* td) {
    if (!td)
        return 0;
    if (td->IsStringBase()) {
        int32_t const limit = td->GetSizeField();
        return td->IsPath() || limit == -1 ? 0 : static_cast<uint32_t>(limit) & 0x7FFFFFFFu;
    }
    if (td->IsArrayBase()) {
        auto const* const array = static_cast<TDArrayBaseImp const*>(td);
        int32_t const declared = array->GetDeclaredEltCount();
        if (declared == -1)
            return 0;
        if (declared == std::numeric_limits<int32_t>::min())
            return kHuge;
        TDImp const* const elt = array->GetEltTDImp();
        uint64_t const each = elt ? Add(static_cast<uint64_t>(std::max(elt->DataSizeCore(0), 0)), DefaultDataRoom(elt)) : 0;
        return Times(static_cast<uint64_t>(declared & std::numeric_limits<int32_t>::max()), each);
    }
    if (auto const* const repeated = dynamic_cast<TDRepeatedBlockImp const*>(td))
        return Times(repeated->GetCount(), DefaultDataRoom(repeated->GetEltTDImp()));
    return OverElements(td, DefaultDataRoom);
}

uint64_t ElementRoomPerFlatByte(TDImp const* td) {
    if (!td)
        return 0;
    if (td->IsArrayBase()) {
        auto const* const array = static_cast<TDArrayBaseImp const*>(td);
        TDImp const* const elt = array->GetEltTDImp();
        uint64_t const ratio = ElementRoomPerFlatByte(elt);
        if (array->GetDeclaredEltCount() != -1)
            return ratio;
        // Elements that take no memory take no bytes either: their count is
        // held against nothing, and each still costs a step.
        if (!elt || (elt->DataSizeCore(0) <= 0 && !elt->DataShape(1)))
            return kHuge;
        // An element whose default data allocate holds a string or an array,
        // so its flattened form takes a 4-byte count or dimension at least.
        constexpr uint64_t kLeastBytes = 4;
        return Add(ratio, Add(DefaultDataRoom(elt), kLeastBytes - 1) / kLeastBytes);
    }
    if (auto const* const repeated = dynamic_cast<TDRepeatedBlockImp const*>(td))
        return ElementRoomPerFlatByte(repeated->GetEltTDImp());
    return OverElements(td, ElementRoomPerFlatByte);
}
