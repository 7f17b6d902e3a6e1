// What the format and scan node targets share: a type map of built-in
// types, made once, and long strings of input bytes.
#pragma once

#include <cstddef>
#include <cstdint>
#include <cstring>

#include "FuzzSupport.h"
#include "manager/memory/MemoryManager.h"
#include "manager/time/LocaleInfo.h"
#include "typedesc/builtin/TDTable.h"
#include "typedesc/core/dstm/DSTM.h"

// The map of the built-in entries, in order; null when it cannot be made.
inline DSTM* StartFormatNodeTarget(int32_t const* entries, int32_t count) {
    if (StartTypeDescTarget() != 0)
        return nullptr;
    GetLocaleTimeInfo()->InitLocaleTime();
    if (InitTDTable() != mgNoErr)
        return nullptr;
    auto* map = new DSTM();
    for (int32_t i = 0; i < count; ++i)
        if (map->AppendEntry(DSTMEntry(GetBuiltInTD(entries[i]), 0)) != mgNoErr)
            return nullptr;
    return map;
}

inline LStrHandle NewFuzzText(unsigned char const* p, size_t n) {
    auto h = reinterpret_cast<LStrHandle>(DSNewHandle(static_cast<uint32_t>(sizeof(int32_t) + n)));
    if (h) {
        h[0]->cnt = static_cast<int32_t>(n);
        if (n)
            std::memcpy(h[0]->str, p, n);
    }
    return h;
}
