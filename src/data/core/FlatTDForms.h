// The ways callers name a type besides a descriptor handle: a data-space
// map entry, and a flat descriptor inside a handle's block at a byte
// offset. A block that holds flat descriptors for an owner object names it
// in its third 32-bit word by an id from the owner table, never by a
// pointer; the owner's context is what the layer that registers owners says
// it is.
#pragma once

#include <cstdint>

#include "manager/memory/MemoryManager.h"
#include "manager/report/MgErr.h"
#include "typedesc/core/dstm/DSTM.h"
#include "typedesc/core/descriptor/TDHandles.h"

class ZBContext;

// The descriptor of entry index of the map; empty for a null map or a
// negative index (an index past the end is reported by the map).
TDR DSTMEntryTD(DSTM const* map, int32_t index);

// The descriptor flat at offset off of the block, bounded by the block;
// empty for a null handle or an offset outside it.
TDR TDRFromFlatHandle(DSHandle flat, int32_t off);

// Registers the owner and returns its id (never 0); 0 when memory runs out.
uint32_t RegisterFlatTDOwner(void* owner);
// The id no longer names anything; an unknown id is ignored.
void UnregisterFlatTDOwner(uint32_t id);
// The owner an id names; null when it names none.
void* FlatTDOwner(uint32_t id);
// What the owning layer answers for an owner's context; null without one.
void SetFlatTDOwnerContextProc(ZBContext* (*proc)(void* owner));

// The descriptor flat at offset off of the block and the context of the
// owner its third word names: 1 when the block has no such word or the id
// names no live owner, 42 when no descriptor can be built.
MgErr TDRFromOwnedFlatHandle(DSHandle flat, int32_t off, TDR* td, ZBContext** context);
