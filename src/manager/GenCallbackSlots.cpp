#include "manager/GenCallbackSlots.h"

#include "manager/StringLStr.h"
#include "manager/memory.h"
#include "manager/sort.h"
#include "manager/zbstring.h"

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
    ZB_SLOT(562, QSort),
    ZB_SLOT(563, QSort2),
    ZB_SLOT(588, LHStrCmp),
    ZB_SLOT(589, LHStrCaseCmp),
    ZB_SLOT(590, PtrLenStrCmp),
    ZB_SLOT(591, PtrLenStrCaseCmp),
    ZB_SLOT(596, ToUpper),
    ZB_SLOT(597, ToLower),
    ZB_SLOT(831, DSNewPClr),
};

const size_t gGenCallbackSlotCount = sizeof gGenCallbackSlots / sizeof gGenCallbackSlots[0];

#undef ZB_SLOT
