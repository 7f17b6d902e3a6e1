#include "manager/GenCallbackSlots.h"

#include "manager/memory.h"

// Function addresses are link-time constants, so the table is still built
// without running code, though not as a constant expression.
#define ZB_SLOT(number, routine) {number, #routine, reinterpret_cast<uintptr_t>(&routine)}

const GenCallbackSlot gGenCallbackSlots[] = {
    ZB_SLOT(509, DSDisposeHandle),
    ZB_SLOT(510, DSDisposePtr),
    ZB_SLOT(511, DSNewHClr),
    ZB_SLOT(512, DSSetHandleSize),
    ZB_SLOT(513, ClearMem),
    ZB_SLOT(514, SwapBlock),
    ZB_SLOT(515, MoveBlock),
    ZB_SLOT(831, DSNewPClr),
};

const size_t gGenCallbackSlotCount = sizeof gGenCallbackSlots / sizeof gGenCallbackSlots[0];

#undef ZB_SLOT
