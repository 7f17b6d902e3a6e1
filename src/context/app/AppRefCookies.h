// Reference cookies of the VI server: 32-bit magic cookies. In C signatures a
// cookie travels as the value of an opaque pointer-sized word (the pointer
// types below); it is widened with zero bits and always narrowed back to 32
// bits before any test, so the all-ones cookie reads the same on every host.
#pragma once

#include <cstdint>

using ZBAppReference_t = uint32_t;
using VIReference_t = uint32_t;
using ZBObjReference_t = uint32_t;

// No reference, and the application of the unknown context.
inline constexpr uint32_t kNoRefCookie = 0;
inline constexpr uint32_t kUnknownAppRefCookie = 0xFFFFFFFFu;

template <class T>
inline uint32_t RefCookie(T* word) {
    return static_cast<uint32_t>(reinterpret_cast<uintptr_t>(word));
}

template <class T>
inline T* RefWord(uint32_t cookie) {
    return reinterpret_cast<T*>(static_cast<uintptr_t>(cookie));
}
