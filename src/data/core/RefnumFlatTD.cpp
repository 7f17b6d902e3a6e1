/*
 * Looks through typedef wrappers at a flat descriptor and tests the kind word of a refnum.
 */
#include "data/core/RefnumFlatTD.h"

#include "manager/numeric/ByteOrder.h"
#include "typedesc/core/flat/FlatRIDoSize.h"
#include "typedesc/core/flat/FlatTD.h"

namespace {

constexpr uint8_t kRefnumCode = 0x70;
constexpr uint32_t kKindAt = 4;

}  // namespace

bool IsUserDefinedRefnumFlatTD(unsigned char const* const* flat, uint32_t size) {
    if (!flat || !*flat)
        return false;
    TDIter const inner = SkipTypedefWrappers(TDIter(const_cast<unsigned char*>(*flat), size));
    // The kind word occupies bytes 4 and 5, so fewer than 6 available bytes give false before it
    // is read.
    if (!inner || FlatTDCode(inner) != kRefnumCode || inner.Avail() < kKindAt + 2)
        return false;
    return IsUserDefinedRIDoKind(static_cast<uint16_t>(GetAWord(inner.Ptr() + kKindAt)));
}
