// The few built-in descriptors the data operations name: the built-in type
// table's own when it answers, else built here from their flat forms. Each
// is built once and kept until the engine's shutdown releases them.
#pragma once

#include <cstdint>

#include "typedesc/core/descriptor/TDHandles.h"

enum DataBuiltInEntry : int32_t {
    kBuiltInVoid = 0,
    kBuiltInInt32 = 3,
    kBuiltInUInt32 = 7,
    kBuiltInFloat64 = 10,
    kBuiltInString = 15,
    kBuiltInBoolean = 16,
    kBuiltInVariant = 279,
    kBuiltInTimestamp = 378,
    kBuiltInAttributeList = 619,
    kBuiltInClockTable = 665,
    kBuiltInInt64 = 4,
    kBuiltInUInt64 = 8,
    kBuiltInComplex64 = 12,
    kBuiltInComplex128 = 13,
    kBuiltInPath = 31,
    kBuiltInEmptyFunction = 40,  // a function without connector entries
};

// The descriptor of the entry, kept until ReleaseDataBuiltInTDs, as a handle of
// the caller's own that stays good after a release on any thread; empty for an
// entry not listed above that the table does not answer.
TDR DataBuiltInTD(DataBuiltInEntry entry);
// The kept slot of the entry itself, for a C interface that hands out a
// pointer once it holds a descriptor (an empty descriptor of its own before),
// emptied by the release, which the shutdown runs once every other thread has
// stopped.
TDR const* DataBuiltInTDSlot(DataBuiltInEntry entry);
// Lets go of every kept descriptor; the next look-up builds its entry anew.
void ReleaseDataBuiltInTDs();

// Any entry of the built-in type table, through the hook the table installs;
// empty without the table.
TDR BuiltInTableTD(int32_t entry);
