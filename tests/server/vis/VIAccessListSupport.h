// A compiled VI access list, for the tests that open VI references.
#pragma once

#include "manager/memory/MemoryManager.h"
#include "server/base/CompiledListSupport.h"
#include "server/base/VIAccessList.h"

// A compiled VI access list of the entries, freed with the holder, as the
// handle a context's configuration keeps.
class AccessList : public Compiled<VIAccessList, ZBSSpecifyVIAccess> {
public:
    using Compiled::Compiled;
    UHandle get() const { return reinterpret_cast<UHandle>(Compiled::get()); }
};
