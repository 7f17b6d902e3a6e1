// What compiled code and the data layer do with the names of refnum objects
// (instrument and user-defined refnums): copy and compare them, find an
// object by name, and write the names that flattened refnum tags carry. The
// objects themselves are the registry's (objmgr/sessions/RefObjRegistry.h).
#pragma once

#include <cstdint>

#include "manager/report/LStr.h"
#include "manager/report/MgErr.h"
#include "manager/threads/CookieJar.h"
#include "typedesc/core/descriptor/TDHandles.h"

class BinDataWriter;
class ZBContext;
class ZBSubString;
class DSTM;

// Copies the name of the object the refnum names into *name (the whole name
// for size -1, else at most size bytes); without an object or name the
// handle is freed and *name cleared. 1 when either pointer is missing.
MgErr CopyRsrcObjNameToStr(MagicCookie_t const* refnum, LStrHandle* name, int32_t size);

// Stores in *refnum the refnum of the object of the name and of the refnum
// type's kind, making the object when there is none. A null or empty name
// stores 0. 0; 1 for a type of another kind, 2 without memory, *refnum then
// unchanged.
MgErr RefObjFindByName(LStrHandle name, void* refnum, TDR const& type, ZBContext* context);
// The same with the type of entry index of the type map, in no particular
// context.
MgErr FindRefObj(LStrHandle name, void* refnum, DSTM const* map, int32_t index);

// Comparisons of the name of the object a refnum names (none: empty) with
// another object's name, a string or a substring: case-sensitive when
// caseSensitive is set, else ignoring case; order swaps the two sides.
// -1, 0 or 1.
int32_t ResourceObjNameCmp(MagicCookie_t a, MagicCookie_t b, int32_t caseSensitive, int32_t order);
int32_t ResourceObjNameStrCmp(MagicCookie_t a, LStrHandle b, int32_t caseSensitive, int32_t order);
int32_t ResourceObjNameSubStrCmp(MagicCookie_t a, ZBSubString const* b, int32_t caseSensitive, int32_t order);

namespace refobj {

// The name of a listed object with a name; null otherwise, and for unnamed
// tasks when skipUnnamed. Valid while the registry's lock is held.
LStrHandle RefObjName(MagicCookie_t refnum, bool skipUnnamed);
// For flattened refnum tags, the refnum at datum: the length of its object's
// name (0 for unnamed tasks and unlisted objects), and that name written as
// a long string (empty for those).
int32_t RefObjNameLength(void const* datum);
void RefObjWriteName(void const* datum, BinDataWriter* writer);

}  // namespace refobj

// Enters the name copy, the look-up by name and the registration of a
// user-defined session for a converted value (both in the context
// gUnknownZBContext designates) in the descriptor services, the names of
// refnum objects in the flattening of refnum tags.
void InstallRefObjListServices();
// Installs the name routines in their callback slots.
MgErr InstallRefObjGenCallbacks();
