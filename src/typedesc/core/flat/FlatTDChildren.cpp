#include "typedesc/core/flat/FlatTDChildren.h"

#include "typedesc/core/flat/TDNesting.h"

namespace {

// Containers nest as deeply as the factory builds them; typedef wrappers
// around them may at most double the depth the walkers recurse to.
struct Depth {
    uint32_t containers = 0;
    uint32_t all = 0;
};

bool Walkable(TDIter d, uint32_t version, Depth depth) {
    if (depth.containers > kMaxNestingDepth || depth.all > 2 * kMaxNestingDepth || FlatTDPartsEnd(d, version) < 0)
        return false;
    if (FlatTDCode(d) == flattd::kRefnumCode && flattd::RefnumKind(d) > kLastFactoryRefnumKind)
        return false;
    Depth inner = depth;
    ++inner.all;
    if (FlatTDCode(d) != kTypedefWrapperCode)
        ++inner.containers;
    return flattd::EachChild(d, version, [&](TDIter e) { return Walkable(e, version, inner); });
}

}  // namespace

bool FlatTDIsWalkable(TDIter whole, uint32_t version) {
    if (version == 0)
        version = kFlatTDCurrentVersion;  // as the readers take it
    TDIter const d = FlatTDWhole(whole);
    return d && Walkable(d, version, Depth());
}
