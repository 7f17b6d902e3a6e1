// Whether panel objects are hidden, from the flag word at the object's
// offset in its heap. No access-control records exist here, so only the
// flag bits decide.
#pragma once

#include <cstdint>

#include "manager/memory/MemoryManager.h"
#include "manager/report/HookCensus.h"

enum CheckACLEnum : int32_t { kCheckACLNone = 0, kCheckACLRead = 1, kCheckACLWrite = 2 };

// The offset of the object that contains the object at the offset; 0 at the
// top. The front-panel object layer installs it; without it every object is
// a top object.
extern HookSlot<int32_t (*)(UHandle heap, int32_t offset)> gPanelObjOwner;

// 2 when bit 0x80 is set, else 1 when bit 0x200 is, else 0.
int32_t WhyIsObjHidden(UHandle heap, int32_t offset, CheckACLEnum check);
// 1 when the object or one that contains it has bit 0x80 set.
int32_t IsObjOrOwnerHidden(UHandle heap, int32_t offset, CheckACLEnum check);
int32_t IsObjFlag9Set(UHandle heap, int32_t offset, CheckACLEnum check);
// 2 when bit 0x08 is set, else 0.
int32_t ObjFlagHiddenBit3(UHandle heap, int32_t offset, CheckACLEnum check);
int32_t IsObjFlagHiddenBit3(UHandle heap, int32_t offset, CheckACLEnum check);
