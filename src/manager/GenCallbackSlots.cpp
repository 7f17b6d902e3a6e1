#include "manager/GenCallbackSlots.h"

#include "manager/memory.h"
#include "manager/occurmgr.h"

// Function addresses are link-time constants, so the table is still built
// without running code, though not as a constant expression.
#define ZB_SLOT(number, routine) {number, #routine, reinterpret_cast<uintptr_t>(&routine)}

const GenCallbackSlot gGenCallbackSlots[] = {
    ZB_SLOT(489, Occur),
    ZB_SLOT(490, AllocOccur),
    ZB_SLOT(491, DeallocOccur),
    ZB_SLOT(492, AllocOccurHdlr),
    ZB_SLOT(493, DeallocOccurHdlr),
    ZB_SLOT(494, CancelOnOccur),
    ZB_SLOT(495, FireOccurHdlr),
    ZB_SLOT(496, BindOccurHdlr),
    ZB_SLOT(497, HandlerTimedOut),
    ZB_SLOT(498, OnOccurrence),
    ZB_SLOT(499, OccurAtTime),
    ZB_SLOT(509, DSDisposeHandle),
    ZB_SLOT(510, DSDisposePtr),
    ZB_SLOT(511, DSNewHClr),
    ZB_SLOT(512, DSSetHandleSize),
    ZB_SLOT(513, ClearMem),
    ZB_SLOT(514, SwapBlock),
    ZB_SLOT(515, MoveBlock),
    ZB_SLOT(765, AllocThreadSafeOccurHdlr),
    ZB_SLOT(766, HandlerCalledImmediately),
    ZB_SLOT(780, AllocOccurHdlrStrict),
    ZB_SLOT(831, DSNewPClr),
};

const size_t gGenCallbackSlotCount = sizeof gGenCallbackSlots / sizeof gGenCallbackSlots[0];

#undef ZB_SLOT
