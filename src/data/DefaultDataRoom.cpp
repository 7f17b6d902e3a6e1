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
    if (td->GetTypeCode() == TDMeasureDataImp::kCode)
        return DefaultDataRoom(static_cast<TDMeasureDataImp const*>(td)->GetClusterTDImp().get());
    uint64_t room = 0;
    if (td->GetTypeCode() == kClusterCode)
        for (int32_t i = 0, n = td->GetNumElts(); i < n; ++i)
            room = Add(room, DefaultDataRoom(td->GetEltTDImpAt(static_cast<uint32_t>(i))));
    return room;
}
