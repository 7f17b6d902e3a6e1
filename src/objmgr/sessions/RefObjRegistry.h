// The refnum-object registry: the records behind refnums of the instrument
// (IVI, VISA) and user-defined refnum kinds, one per resource name, kept in
// two lists in name order (instrument kinds; user-defined kinds). Refnums
// name records by 32-bit ids that are not issued again until the whole
// 32-bit range has been used, so a refnum disposed of does not reach a record
// made later and a forged one reaches none. Both lists and every record's
// name are guarded by gRefObjMutex, which callers may hold already (it is
// owner-recursive).
#pragma once

#include <cstdint>

#include "manager/report/LStr.h"
#include "manager/report/MgErr.h"
#include "manager/report/ThMutex.h"
#include "typedesc/core/descriptor/TDHandles.h"
#include "typedesc/refnum/TDOMIdHandles.h"

struct GenericRefObject;
class ZBContext;

// List selectors.
inline constexpr int32_t kRefObjGenericList = 0;
inline constexpr int32_t kRefObjVisaList = 1;

// The registry's lock, made on first use.
ThMutex RefObjMutex();
// Makes the lock; disposes every record (user-defined kinds first, each list
// from its last record to its first). The lock itself stays.
void RefObjInit();
void RefObjUnInit();

// Holds the registry's lock for the scope.
class RefObjLock {
public:
    RefObjLock();
    ~RefObjLock();
    RefObjLock(RefObjLock const&) = delete;
    RefObjLock& operator=(RefObjLock const&) = delete;
};

// A name that designates no one object: none, empty, or one that begins with
// "_unnamedTask<" in any letter case.
bool RefObjNameIsUnnamed(LStrHandle name);

// The order of the lists, a candidate against a listed record: no name
// first; then the names ignoring case; instrument kinds: then the kinds,
// and two IVI names equal but for case by their case (VISA names equal but
// for case are one record); user-defined kinds: then the kind names ignoring
// case, and then the contexts, in the order of their addresses.
int32_t RefObjCompare(GenericRefObject const& candidate, GenericRefObject const& listed);

// Stores in *refnum the refnum of the record of the name and of the refnum
// type's kind (IVI, VISA or a user-defined kind), making it when there is
// none. Without a name: 0 stored unless createForEmpty, which makes a new
// record each time. An instrument record's open count rises by one (a new
// one has 2). lock: take the registry's lock (callers that hold it may pass
// false). 1 for a null refnum variable or a type of another kind, 2 without
// memory (*refnum unchanged).
MgErr RefObjFindOrAdd(LStrHandle name, uint32_t* refnum, TDR const& type, bool createForEmpty, bool lock,
                      ZBContext* context);

// The record of a user-defined kind of the id for the name, made when there
// is none; no name makes a new unnamed record.
MgErr RefObjAddByName(LStrHandle name, uint32_t* refnum, TDROMId const& id, ZBContext* context);

// The record of a live refnum, null otherwise. Valid while the lock is held.
GenericRefObject* RefObjFindIndex(uint32_t refnum);

// Removes the record from its list and frees it with its name, kind name,
// session block and kept data. 1 for a refnum that names none.
MgErr RefObjRemove(uint32_t refnum);

// The number of records in the list.
int32_t RefObjListCount(int32_t selector);
// The record at the position of the list (name order); null with a report
// "Invalid position in list" for a position out of range. Valid while the
// lock is held.
GenericRefObject* RefObjListItem(int32_t index, int32_t selector);

// Stores the session word of the instrument record the refnum names (0: no
// session); 1 when the refnum names no instrument record, 2 without memory.
MgErr RefObjSetSession(uint32_t refnum, uint32_t session);

// The open count of a record: raise by one, lower by one while above 0, read.
void RefObjOpenCountUp(GenericRefObject* obj);
void RefObjOpenCountDown(GenericRefObject* obj);
int32_t RefObjOpenCount(GenericRefObject const* obj);

// The refnum of the live record whose session word is the given one and
// whose id is the given id (the instrument layer's look-up, without making
// a record). 0; 1 when none holds it or for a null output.
MgErr SesnToCookieCore(uint32_t session, TDROMId const& id, uint32_t* refnum);
