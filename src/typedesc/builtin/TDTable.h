// The built-in type table: 811 numbered descriptors the engine's code and
// its static tables name by entry, and the 29 event data types. Filled once
// at start-up from the type data file (TDTableData.def), read by every
// thread without a lock until shutdown. A slot is one TDR, used in place.
#pragma once

#include <cstdint>

#include "manager/report/MgErr.h"
#include "typedesc/core/descriptor/TDHandles.h"
#include "typedesc/refnum/TDOMIdHandles.h"

inline constexpr int32_t kTDTableSize = 811;
inline constexpr int32_t kEventTDTableSize = 29;

// The public-key token of the platform's core library, which the .NET
// entries name.
inline constexpr char kCoreLibraryPublicKeyToken[] = "b77a5c561934e089";

// The identity handle holding no identity, which the object managers give
// when they find none.
extern TDROMIdConst const gNullRIDo;

// Allocates both tables, runs the builders in order and has the class-id map
// built: 0; 2 when memory runs out (the tables are then disposed); the
// builder's or the class-id map's error otherwise, also after disposal.
MgErr InitTDTable();
// Releases every entry (the last first), frees both tables, empties the
// matrix typedef paths, disposes of the class-id map and purges from the
// type dictionaries what no one holds any more, the entries' descriptors and
// attributes among them. Harmless when the tables are not allocated.
void DisposeTDTable();

// The entry in place; gNullTD outside 0 to 810 or without the table.
TDR const& GetBuiltInTD(int32_t entry);
// The event data type of the slot; gNullTD outside 0 to 28.
TDR const& GetBuiltInEventTD(int32_t slot);
// Whether the tables are allocated.
bool IsTDTableAllocated();

// The class-id map of the object class table, which the VI server installs:
// built after the builders (its result is InitTDTable's), disposed with the
// table.
void SetTDTableClassIDMap(MgErr (*init)(), void (*dispose)());

