/*
 * Walks a flattened descriptor recursively and refuses it when a part lies too deep, has no valid
 * end or is a refnum past the last factory kind.
 */
#include "typedesc/core/FlatTDChildren.h"

#include "typedesc/core/TDNesting.h"

namespace {

bool Walkable(TDIter d, uint32_t version, uint32_t depth) {
    // Testing the depth first bounds the recursion whatever the bytes say.
    if (depth > kMaxNestingDepth || FlatTDPartsEnd(d, version) < 0)
        return false;
    if (FlatTDCode(d) == flattd::kRefnumCode && flattd::RefnumKind(d) > kLastFactoryRefnumKind)
        return false;
    return flattd::EachChild(d, version, [&](TDIter e) { return Walkable(e, version, depth + 1); });
}

}  // namespace

bool FlatTDIsWalkable(TDIter whole, uint32_t version) {
    TDIter const d = FlatTDWhole(whole);
    return d && Walkable(d, version, 0);
}
