// The descriptors the XML and flattened-string targets read into, as flat
// descriptors; the seed generator writes data of the same ones.
#pragma once

#include <cstdint>
#include <initializer_list>
#include <vector>

namespace xmlfuzz {

using Flat = std::vector<uint8_t>;

// A flat descriptor of the code with the parts after its header.
inline Flat Desc(uint8_t code, std::initializer_list<Flat> parts) {
    Flat d = {0, 0, 0, code};
    for (Flat const& p : parts)
        d.insert(d.end(), p.begin(), p.end());
    d[0] = static_cast<uint8_t>(d.size() >> 8);
    d[1] = static_cast<uint8_t>(d.size());
    return d;
}

inline Flat const kI8 = Desc(0x01, {});
inline Flat const kI16 = Desc(0x02, {});
inline Flat const kI32 = Desc(0x03, {});
inline Flat const kBool = Desc(0x21, {});
inline Flat const kString = Desc(0x30, {{0xFF, 0xFF, 0xFF, 0xFF}});

// The fixed set, indexed by the selector byte of both targets.
inline std::vector<Flat> const& Types() {
    static std::vector<Flat> const types = {
        kI32,
        Desc(0x0A, {}),
        Desc(0x0D, {}),
        kString,
        Desc(0x50, {{0, 3}, kI32, kString, kBool}),
        Desc(0x40, {{0, 2, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF}, kI8}),
        Desc(0x40, {{0, 1, 0x80, 0, 0, 2}, kI32}),
        Desc(0x16, {{0, 2, 1, 'a', 2, 'b', '<', 0}}),
        Desc(0x70, {{0, 0}}),
        Desc(0x54, {{0, 6}, Desc(0x50, {{0, 4}, kI32, kI32, kI32, kI32})}),
        Desc(0x50, {{0, 2}, Desc(0x53, {}), kI32}),
        Desc(0x40, {{0, 1, 0xFF, 0xFF, 0xFF, 0xFF}, kI16}),
        Desc(0x40, {{0, 1, 0xFF, 0xFF, 0xFF, 0xFF}, Desc(0x50, {{0, 2}, kBool, kString})}),
    };
    return types;
}

}  // namespace xmlfuzz
