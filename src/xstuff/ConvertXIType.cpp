/*
 * Converts points and rectangles by swapping neighbouring values, so converting there and back
 * restores them, and allocates the engine arrays that the vector templates fill. Whatever goes
 * wrong in the allocation leaves as one mFullErr exception.
 */
#include "xstuff/ConvertXIType.h"

#include <cstdint>

#include "manager/format/ZBExcept.h"

void ConvertXIType(cxiPoint& to, xiPoint const& from) {
    to = {from.second, from.first};
}

void ConvertXIType(xiPoint& to, cxiPoint const& from) {
    to = {from.second, from.first};
}

void ConvertXIType(cxiRect& to, xiRect const& from) {
    to = {from.v2, from.v1, from.v4, from.v3};
}

void ConvertXIType(xiRect& to, cxiRect const& from) {
    to = {from.v2, from.v1, from.v4, from.v3};
}

namespace xiconvert {

void Default(cxiPath& path) {
    path.Set(FEmptyPath(nullptr), false);
}

void ThrowMemoryFull(int line) {
    throw ZBExcept(mFullErr, nullptr, "xstuff/ConvertXIType", line);
}

UHandle NewArray(TDR const& elt, size_t n) {
    // The bound is checked before the cast to int32_t below, which could not hold a larger count.
    if (elt.IsEmpty() || n > static_cast<size_t>(INT32_MAX))
        ThrowMemoryFull(__LINE__);
    UHandle array = nullptr;
    MgErr err = SetArraySizeAndDim(elt, &array, static_cast<int32_t>(n));
    // No elements: a handle of the count alone.
    if (err == mgNoErr && !array) {
        array = DSNewHClr(static_cast<uint32_t>(ArrayHeaderSize(elt, 1)));
        if (!array)
            err = mFullErr;
    }
    if (err != mgNoErr) {
        // No caller holds the handle yet, so it is freed here before the throw.
        DSDisposeHandle(array);
        ThrowMemoryFull(__LINE__);
    }
    return array;
}

}  // namespace xiconvert
