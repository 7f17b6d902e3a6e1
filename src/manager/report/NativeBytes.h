// Native values at any address: read and written byte for byte, never through a cast pointer.
#pragma once

#include <cstring>

namespace zb {

template <typename T>
T LoadNative(void const* src) {
    T v;
    std::memcpy(&v, src, sizeof v);
    return v;
}

template <typename T>
void StoreNative(void* dst, T v) {
    std::memcpy(dst, &v, sizeof v);
}

}  // namespace zb
