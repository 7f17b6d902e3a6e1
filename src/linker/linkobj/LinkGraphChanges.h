// A count of the changes that can alter what a re-propagation of a bad
// object would find: references linked or unlinked, the incomplete,
// pending and frozen bits of link objects, reference flags. The good and
// bad state steps take their local shortcut only while it stands still.
#pragma once

#include <cstdint>

#include "linker/base/LinkObjTypes.h"

// The link-object bits that decide which objects pass news on.
inline constexpr uint64_t kLinkObjPropagationBits = kLinkObjIncomplete | kLinkObjRecalcPending | kLinkObjFrozen;

extern uint64_t gLinkGraphChanges;

inline void NoteLinkGraphChange() {
    ++gLinkGraphChanges;
}
