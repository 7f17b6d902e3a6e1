// The refnum-object registry of the generic refnum kinds: records named by
// 32-bit cookies that are not issued again until the whole 32-bit range has
// been used, so a refnum disposed of does not reach a record made later. Named records are
// found again by name. Everything here runs under gRefObjMutex, which
// callers may hold already (it is owner-recursive).
#pragma once

#include <cstdint>

#include "manager/report/LStr.h"
#include "manager/report/MgErr.h"
#include "manager/report/ThMutex.h"
#include "typedesc/refnum/TDOMIdHandles.h"

struct GenericRefObject;
class ZBContext;

// The registry's lock, made on first use.
ThMutex RefObjMutex();

// Holds the registry's lock for the scope.
class RefObjLock {
public:
    RefObjLock();
    ~RefObjLock();
    RefObjLock(RefObjLock const&) = delete;
    RefObjLock& operator=(RefObjLock const&) = delete;
};

// A name that designates no one object: none, empty, or "_unnamedTask<...".
bool RefObjNameIsUnnamed(LStrHandle name);

// Stores in *refnum the refnum of the record of the name, making one (with a
// copy of the name, the class name of the id and the context) when there is
// none; no name makes a new unnamed record. 1 for a null refnum variable,
// 2 without memory (*refnum unchanged).
MgErr RefObjAddByName(LStrHandle name, uint32_t* refnum, TDROMId const& id, ZBContext* context);

// The record of a live refnum, null otherwise. Valid while the lock is held.
GenericRefObject* RefObjFindIndex(uint32_t refnum);

// Removes the record and frees it with its name, class name and kept data.
MgErr RefObjRemove(uint32_t refnum);

// The number of live records.
int32_t RefObjListCount();

// The refnum of the live record whose session word is the given one and
// whose id is the given id (the instrument layer's look-up, without making
// a record). 0; 1 when none holds it or for a null output.
MgErr SesnToCookieCore(uint32_t session, TDROMId const& id, uint32_t* refnum);
