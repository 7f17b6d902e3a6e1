/*
 * Bounds the memory a datum of a given type may take, from the descriptor alone, so that a reader
 * can refuse it before allocating. DataRoomFitsInput makes the decision. It asks DefaultDataRoom
 * for what the default datum allocates and ElementRoomPerFlatByte for what variable arrays can add
 * per byte read. Both of these recurse through the descriptor, sharing OverElements for clusters
 * and measurement data, and all their sums and products saturate instead of wrapping.
 */
#include "data/flatten/DefaultDataRoom.h"

#include <algorithm>
#include <limits>

#include "data/flatten/FlattenEntryPoints.h"
#include "typedesc/container/TDArray.h"
#include "typedesc/container/TDBlockContainer.h"
#include "typedesc/core/descriptor/TD.h"
#include "typedesc/measure/TDMeasureData.h"

namespace {

// Stands for more than can be counted. It survives every later Add, and every Times except one
// with a count of zero.
constexpr uint64_t kHuge = std::numeric_limits<uint64_t>::max();
constexpr TDTypeCode kClusterCode = 0x50;

// Comparing with kHuge - b cannot wrap, whereas testing a + b after the addition would be too
// late.
uint64_t Add(uint64_t a, uint64_t b) {
    return a > kHuge - b ? kHuge : a + b;
}

// Testing n first also keeps the division away from zero.
uint64_t Times(uint64_t n, uint64_t each) {
    return n && each > kHuge / n ? kHuge : n * each;
}

// The measure of what measurement data carry or, summed, of a cluster's
// elements; 0 for other descriptors.
template <class Measure>
uint64_t OverElements(TDImp const* td, Measure measure) {
    // The measure passed in is the calling function itself, or a wrapper round it, so this is
    // where the recursion goes down a level.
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
        // The top bit is not part of the limit: 0x80000010 means 16 bytes. Paths and strings with
        // a limit of -1 add nothing.
        return td->IsPath() || limit == -1 ? 0 : static_cast<uint32_t>(limit) & 0x7FFFFFFFu;
    }
    if (td->IsArrayBase()) {
        auto const* const array = static_cast<TDArrayBaseImp const*>(td);
        int32_t const declared = array->GetDeclaredEltCount();
        if (declared == -1)
            return 0;
        // This must come before the mask below, which would turn INT32_MIN into 0 and make the
        // array look empty.
        if (declared == std::numeric_limits<int32_t>::min())
            return kHuge;
        TDImp const* const elt = array->GetEltTDImp();
        // An element costs its own size and its default data. Ten elements of 8 bytes that each
        // allocate 16 more come to 10 * (8 + 16) = 240.
        uint64_t const each = elt ? Add(static_cast<uint64_t>(std::max(elt->DataSizeCore(0), 0)), DefaultDataRoom(elt)) : 0;
        return Times(static_cast<uint64_t>(declared & std::numeric_limits<int32_t>::max()), each);
    }
    // Unlike for arrays, the size of the elements themselves is not added, only what they
    // allocate.
    if (auto const* const repeated = dynamic_cast<TDRepeatedBlockImp const*>(td))
        return Times(repeated->GetCount(), DefaultDataRoom(repeated->GetEltTDImp()));
    return OverElements(td, DefaultDataRoom);
}

uint64_t ElementRoomPerFlatByte(TDImp const* td, int32_t bytes) {
    if (!td)
        return 0;
    auto const measure = [bytes](TDImp const* part) { return ElementRoomPerFlatByte(part, bytes); };
    if (td->IsArrayBase()) {
        auto const* const array = static_cast<TDArrayBaseImp const*>(td);
        TDImp* const elt = array->GetEltTDImp();
        uint64_t const ratio = measure(elt);
        // Only a variable array adds a ratio of its own; others pass on what arrays nested in
        // their elements need.
        if (array->GetDeclaredEltCount() != -1)
            return ratio;
        // The reader holds an element count against the least bytes of an
        // element; elements that take no memory are held against nothing,
        // and one larger than the bytes given cannot be measured there.
        int32_t const size = elt ? elt->DataSizeCore(0) : 0;
        // A null element also returns here, so the lines below may use elt.
        if (size <= 0 && !(elt && elt->DataShape(1)))
            return kHuge;
        int32_t const least = FlatSizeTDR(TDR(TDImpPtr(elt), 1), nullptr, 0);
        if (least > bytes)
            return kHuge;
        auto const each = static_cast<uint64_t>(std::max(least, 1));
        uint64_t const room = Add(static_cast<uint64_t>(std::max(size, 0)), DefaultDataRoom(elt));
        // Rounded up, so the bound is never too low: 24 bytes of room over at least 5 flat bytes
        // gives (24 + 4) / 5 = 5 per byte.
        return Add(ratio, Add(room, each - 1) / each);
    }
    if (auto const* const repeated = dynamic_cast<TDRepeatedBlockImp const*>(td))
        return measure(repeated->GetEltTDImp());
    return OverElements(td, measure);
}

bool DataRoomFitsInput(TDImp const* td, int64_t given, int64_t read, uint64_t perByte, uint64_t slack) {
    if (!td)
        return false;
    uint64_t const limit = Add(Times(perByte, static_cast<uint64_t>(std::max<int64_t>(given, 0))), slack);
    int32_t const size = td->DataSizeCore(0);
    if (size < 0 || static_cast<uint64_t>(size) > limit || DefaultDataRoom(td) > limit)
        return false;
    if (read <= 0)
        return true;
    auto const bytes = static_cast<int32_t>(std::min<int64_t>(read, INT32_MAX));
    // Dividing the limit avoids a product that could overflow. With 100 bytes given, 16 per byte
    // and a slack of 1000 the limit is 2600; for 80 bytes read the quotient is 32, so a ratio of
    // 33, or 2640 bytes, is refused.
    return ElementRoomPerFlatByte(td, bytes) <= limit / static_cast<uint64_t>(read);
}
