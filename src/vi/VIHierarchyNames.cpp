/*
 * Walks a VI's callers or callees with an explicit stack, so deep hierarchies use heap memory
 * instead of call depth. The two public functions share one walk and differ only in the member
 * function that supplies the list for each VI. The start VI is tested first, and the first match
 * ends the walk.
 */
#include "vi/VIHierarchyNames.h"

#include <unordered_set>
#include <vector>

#include "manager/text/ZbString.h"
#include "vi/VirtualInstrument.h"

namespace {

// The wanted name is a Pascal string: byte 0 is the length and the text starts at byte 1.
// Comparing the lengths first keeps a mere prefix from matching.
bool HasQualifiedName(VirtualInstrument const* vi, unsigned char const* wanted) {
    LStr const* const name = vi->Identity().GetQualifiedName();
    return name && name->cnt == wanted[0] &&
           StrNCaseCmp(reinterpret_cast<char const*>(name->str), reinterpret_cast<char const*>(wanted + 1),
                       wanted[0]) == 0;
}

// Each VI is visited once, so that recursive hierarchies end; the walk keeps
// its own marks rather than the VIs' state words, which a running VI needs.
int32_t Search(VirtualInstrument const* vi, unsigned char const* wanted,
               VIList const& (VirtualInstrument::*next)() const) {
    if (!vi || !wanted)
        return 0;
    std::unordered_set<VirtualInstrument const*> visited;
    std::vector<VirtualInstrument const*> pending{vi};
    while (!pending.empty()) {
        VirtualInstrument const* const current = pending.back();
        pending.pop_back();
        // A VI can be pending several times, since the mark is made on taking it off the stack,
        // not on pushing it.
        if (!current || !visited.insert(current).second)
            continue;
        if (HasQualifiedName(current, wanted))
            return 1;
        VIList const& list = (current->*next)();
        // Pushing from the end makes the first entry come off first: for a list of A and B, B is
        // pushed, then A, and A is searched with its whole subtree before B.
        for (int32_t i = list.Size() - 1; i >= 0; --i)
            pending.push_back(list[i]);
    }
    return 0;
}

}  // namespace

int32_t HasCallerNamed(VirtualInstrument const* vi, unsigned char const* qualifiedName) {
    return Search(vi, qualifiedName, &VirtualInstrument::Callers);
}

int32_t HasCalleeNamed(VirtualInstrument const* vi, unsigned char const* qualifiedName) {
    return Search(vi, qualifiedName, &VirtualInstrument::Callees);
}
