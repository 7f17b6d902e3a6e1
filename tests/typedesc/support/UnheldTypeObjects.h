// The type dictionaries emptied of what earlier tests made and no longer
// hold, so that a test's descriptors and identities are interned anew: the
// core library's .NET identity, say, whichever version an earlier test named.
#pragma once

#include "typedesc/core/FlattenedTypeCache.h"
#include "typedesc/core/TDNesting.h"

namespace unheld {

// Each pass frees one level of nesting.
inline void Collect() {
    for (uint32_t i = 0; i <= kMaxNestingDepth; ++i)
        GarbageCollectTypeDictionaries();
}

}  // namespace unheld
