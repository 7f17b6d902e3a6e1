// Interning of descriptors: for every distinct type one checked-in,
// immutable descriptor in gTDDictionary, which equal descriptors built
// anywhere are replaced by.
#pragma once

#include "typedesc/core/refcount/Dictionary.h"
#include "typedesc/core/descriptor/TD.h"

extern Dictionary<TDImpPtr, TDImp> gTDDictionary;
// The null descriptor holder.
extern TDImpPtr gNullImpPtr;

// The interned counterpart of a descriptor: the equal one already interned,
// or a new copy whose attributes and parts are interned too. The given
// descriptor is never changed or entered. Null for null or without memory.
TDImpPtr CheckInTD(TDImp const* td);
// A private, modifiable copy of a descriptor, in no dictionary.
TDImpPtr CloneTD(TDImp const* td);
// UnephemeralizeTD of a part a descriptor holds (an element, a carried or
// contained type): a shared (interned) part is never changed; when it is
// ephemeral, an unephemeralized private copy takes its place (replaced set
// then). 0 for a null part.
int32_t UnephemeralizePart(TDImpPtr& part, int32_t queryOnly, bool& replaced);
