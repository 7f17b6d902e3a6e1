// The descriptors of the flattened-string target: the XML targets' set, then
// arrays whose elements lay out otherwise on the controller (carried
// clusters, two dimensions, aligned clusters with handles). The seed
// generator writes flattened data of the same ones.
#pragma once

#include <cstdint>
#include <vector>

#include "XmlFuzzTypes.h"
#include "typedesc/core/descriptor/TDFlatForm.h"

namespace stringnode_fuzz {

using xmlfuzz::Desc;
using xmlfuzz::Flat;

inline std::vector<Flat> const& Types() {
    static std::vector<Flat> const types = [] {
        std::vector<Flat> all = xmlfuzz::Types();
        Flat const carried = Desc(0x54, {{0, 6}, Desc(0x50, {{0, 4}, xmlfuzz::kI32, xmlfuzz::kI32, xmlfuzz::kI32,
                                                           xmlfuzz::kI32})});
        Flat const unbounded = {0xFF, 0xFF, 0xFF, 0xFF};
        all.push_back(Desc(0x40, {{0, 1}, unbounded, carried}));
        all.push_back(Desc(0x40, {{0, 2}, unbounded, unbounded, xmlfuzz::kI16}));
        all.push_back(Desc(0x40, {{0, 1}, unbounded,
                                  Desc(0x50, {{0, 3}, xmlfuzz::kI8, Desc(0x0A, {}), Desc(0x32, {unbounded})})}));
        return all;
    }();
    return types;
}

// The type the selector picks (modulo the set's size); empty when it does not build.
inline TDR Type(uint32_t selector) {
    Flat const& flat = Types()[selector % Types().size()];
    return TDRFromFlatTD(flat.data(), static_cast<uint32_t>(flat.size()), 0, 0x08208002);
}

}  // namespace stringnode_fuzz
