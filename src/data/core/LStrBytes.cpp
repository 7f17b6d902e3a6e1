/*
 * Checks a string's count against its handle's size, less the 4 count bytes, before handing out
 * the text pointer.
 */
#include "data/core/LStrBytes.h"

#include "manager/memory/MemoryManager.h"

LStrBytes LStrBytesWithin(LStr const* const* s) {
    if (!s || !*s)
        return {nullptr, 0};
    int32_t const size = DSGetHandleSize(reinterpret_cast<UHandle>(const_cast<LStr**>(s)));
    int32_t const count = size >= 4 ? (*s)->cnt : -1;
    if (count < 0 || count > size - 4)
        return {};
    return {(*s)->str, count};
}
