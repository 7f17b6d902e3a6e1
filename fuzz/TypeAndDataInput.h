// The input of the targets that read a type string with flattened data,
// and of their seeds: a selector byte, the 16-bit length of the type
// string's descriptor, a count word (big-endian), the descriptor, then the
// data.
#pragma once

#include <cstddef>
#include <cstdint>
#include <vector>

#include "manager/numeric/ByteOrder.h"

inline constexpr size_t kTypeAndDataHeader = 7;

struct TypeAndDataInput {
    uint8_t selector = 0;
    int32_t count = 0;
    uint8_t const* type = nullptr;
    size_t typeBytes = 0;
    uint8_t const* data = nullptr;
    size_t dataBytes = 0;
};

// False for input shorter than its header and the descriptor it announces.
inline bool ReadTypeAndDataInput(uint8_t const* bytes, size_t size, TypeAndDataInput* in) {
    if (size < kTypeAndDataHeader)
        return false;
    in->selector = bytes[0];
    in->typeBytes = static_cast<uint16_t>(GetAWord(bytes + 1));
    if (kTypeAndDataHeader + in->typeBytes > size)
        return false;
    in->count = GetALong(bytes + 3);
    in->type = bytes + kTypeAndDataHeader;
    in->data = in->type + in->typeBytes;
    in->dataBytes = size - kTypeAndDataHeader - in->typeBytes;
    return true;
}

// A seed of the layout.
struct TypeAndDataSeed {
    char const* name;
    uint8_t selector;
    std::vector<uint8_t> td;
    std::vector<uint8_t> data;
};

inline std::vector<uint8_t> TypeAndDataBytes(TypeAndDataSeed const& seed, uint32_t count) {
    std::vector<uint8_t> out(kTypeAndDataHeader);
    out[0] = seed.selector;
    SetAWord(&out[1], static_cast<int32_t>(seed.td.size()));
    SetALong(&out[3], static_cast<int32_t>(count));
    out.insert(out.end(), seed.td.begin(), seed.td.end());
    out.insert(out.end(), seed.data.begin(), seed.data.end());
    return out;
}
