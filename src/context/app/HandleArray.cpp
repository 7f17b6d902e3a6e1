#include "context/app/HandleArray.h"

#include <cstring>

int32_t HandleArrayCount(UHandle array) {
    return array && *array ? *reinterpret_cast<int32_t const*>(*array) : 0;
}

void** HandleArrayElements(UHandle array) {
    return array && *array ? reinterpret_cast<void**>(*array + kHandleArrayElementOffset) : nullptr;
}

MgErr SetHandleArraySize(UHandle* array, int32_t n, void (*dispose)(void* element)) {
    if (!array || n < 0)
        return mgArgErr;
    const int32_t old = HandleArrayCount(*array);
    for (int32_t i = n; i < old; ++i)
        dispose(HandleArrayElements(*array)[i]);
    const auto size = static_cast<uint32_t>(kHandleArrayElementOffset + static_cast<std::size_t>(n) * sizeof(void*));
    if (MgErr err = DSSetHandleSizeOrNewHandle(array, size)) {
        if (n < old)
            *reinterpret_cast<int32_t*>(**array) = n;
        return err;
    }
    for (int32_t i = old; i < n; ++i)
        HandleArrayElements(*array)[i] = nullptr;
    *reinterpret_cast<int32_t*>(**array) = n;
    return mgNoErr;
}
