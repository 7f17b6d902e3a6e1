// Arrays of pointers held in a handle: an int32 count, then the pointers
// from their aligned offset after it.
#pragma once

#include <cstdint>

#include "manager/memory/MemoryManager.h"
#include "manager/report/MgErr.h"
#include "manager/report/NativeBytes.h"

template <class T>
inline constexpr int32_t kPointerArrayHeader =
    static_cast<int32_t>((sizeof(int32_t) + alignof(T) - 1) / alignof(T) * alignof(T));

// Slot i of the array.
template <class T>
T* PointerArraySlot(UHandle array, int32_t i) {
    return reinterpret_cast<T*>(*array + kPointerArrayHeader<T>) + i;
}

// Brings the array (null: none) to n slots: the pointers from the old last
// one down to slot n are disposed; for 0 the handle is disposed and left
// null; else it is resized zero-filled (made when null), so new slots are
// null, and the count stored.
template <class T>
MgErr ResizePointerArray(UHandle* array, int32_t n, void (*dispose)(T)) {
    int32_t const held = *array && **array ? zb::LoadNative<int32_t>(**array) : 0;
    for (int32_t i = held - 1; i >= n; --i)
        dispose(*PointerArraySlot<T>(*array, i));
    if (n == 0)
        return DSDisposeHandleAndNull(array);
    uint32_t const bytes = static_cast<uint32_t>(kPointerArrayHeader<T>) + static_cast<uint32_t>(n) * sizeof(T);
    if (MgErr const err = DSSetHSzClrOrNewHClr(array, bytes))
        return err;
    zb::StoreNative<int32_t>(**array, n);
    return mgNoErr;
}
