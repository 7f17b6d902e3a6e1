// Every hook slot's procedure as it was when the object was made, put back
// when it goes: a fixture that installs the engine's services leaves the
// hooks as it found them.
#pragma once

#include "manager/report/HookCensus.h"

class HookSlotsRestored {
public:
    HookSlotsRestored() = default;
    ~HookSlotsRestored() { m_saved.Restore(); }
    HookSlotsRestored(HookSlotsRestored const&) = delete;
    HookSlotsRestored& operator=(HookSlotsRestored const&) = delete;

private:
    HookSlotValues const m_saved;
};
