// Tests over a descriptor and the descriptors inside it.
#pragma once

#include <cstdint>

#include "data/core/TDParts.h"
#include "typedesc/core/descriptor/TDHandles.h"

// Whether the descriptor or one inside it (elements of clusters and
// functions, the element of arrays and single containers) passes the test.
template <class Test>
bool HoldsTD(TDR const& td, Test const& test) {
    if (td.IsEmpty())
        return false;
    if (test(td))
        return true;
    int32_t const n = NumElts(td);
    for (int32_t i = 0; i < n; ++i)
        if (HoldsTD(EltAt(td, i), test))
            return true;
    return n == 0 && HoldsTD(EltOf(td), test);
}

// A test of the type code.
inline auto HasCode(int32_t code) {
    return [code](TDR const& t) { return t.GetTypeCode() == code; };
}
