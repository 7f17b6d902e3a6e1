// What the real and complex routine files share in defining their families.
#pragma once

#include "manager/numeric/RealRT.h"

// The three members of a family: Def(member suffix, precision, family...).
#define ZB_RT_MEMBERS(Def, ...) \
    Def(S, zb::numeric::SPrec, __VA_ARGS__) \
    Def(D, zb::numeric::DPrec, __VA_ARGS__) \
    Def(X, zb::numeric::XPrec, __VA_ARGS__)

namespace zb::numeric {

// Stores value where r points, unless r is null.
template <class T>
void StoreOptional(T* r, T const& value) {
    if (r != nullptr) {
        *r = value;
    }
}

// Stores both parts, each unless its address is null.
template <class T>
void StorePair(Pair<T> const& p, T* first, T* second) {
    StoreOptional(first, p.first);
    StoreOptional(second, p.second);
}

}  // namespace zb::numeric
