// The flat interface of the object managers over g_ObjectMgrs. Unless said
// otherwise each finds the manager of the id first; 1112 when none claims it.
#pragma once

#include <cstdint>
#include <vector>

#include "manager/report/LStr.h"
#include "manager/report/MgErr.h"
#include "manager/text/ZbString.h"
#include "typedesc/core/descriptor/TDHandles.h"
#include "typedesc/refnum/TDOMIdHandles.h"

struct GenericRefObject;
class OMClass;
class OMClassMgr;
class OMEvent;
class ZBContext;

inline constexpr MgErr kOMNoManager = 1112;
inline constexpr MgErr kOMNoManagerOrClass = 1113;

MgErr OMAddManager(OMClassMgr* mgr);
OMClassMgr* OMGetMgr(TDROMId const& id);
OMClassMgr* OMGetMgrByKind(short kind);
OMClass* OMGetClass(TDROMId const& id, ZBContext* context, int32_t* created);
// 42 for a null out (reported); 7 without a manager (*cls untouched); 1
// without a class.
MgErr OMGetMgrAndClassFromId(TDROMId const& id, OMClassMgr** mgr, OMClass** cls);
OMClass* OMFindClass(TDROMId const& id, ZBContext* context);
MgErr OMAddClass(TDROMId const& id, unsigned char const* a, unsigned char const* b, unsigned char const* c);
MgErr OMAddClassObject(OMClass* cls);
MgErr OMRemoveClass(TDROMId const& id);
MgErr OMAddParent(TDROMId const& child, TDROMId const& parent, int32_t flags);
// 1113 without a manager.
MgErr OMGetClassDataName(TDROMId const& id, unsigned char* buffer);
// The manager by its name; 1113 without one.
MgErr OMGetClassIdFromName(ConstPStr mgrName, ConstPStr className, TDROMId* out);
MgErr OMGetClassIdFromKindAndName(TDROMId* out, ConstPStr className, short kind);
// A new array of one Pascal string (a pointer block, null for a class
// without name) per class of the kind, the caller's to free; 1 without a
// manager or outputs; 2 without memory, everything freed, *names null.
MgErr OMGetClassNames(short kind, int32_t* count, unsigned char*** names);
// The manager's own name text, not a copy.
MgErr OMGetMgrName(TDROMId const& id, char const** name);
// Both ids have the same class, or both none.
// other is a parent of cls or, transitively, of one of its parents; false
// for a null class.
bool OMClassHasAncestor(OMClass* cls, OMClass* other);
bool OMIdsSameClass(TDROMId const& a, TDROMId const& b);
TDROMId OMCommonAncestorId(TDROMId const& a, TDROMId const& b);
MgErr OMGetFirstParentId(TDROMId const& id, TDROMId* out);
MgErr OMGetAncestorIds(TDROMId const& id, std::vector<TDROMId>* out);
bool OMTypeHasFlaggedParent(TDR const& a, TDR const& b);
// Null without a class, or for an id whose events classes do not describe.
OMEvent* OMGetEventForId(TDROMId const& id, int32_t code);

// The event registration of a generic refnum released: 1 for a null entry
// or one whose id is of no user-defined kind; 1112 without a generic
// manager; else the manager's UnregisterEvents with the entry's session.
MgErr OMUnregisterUDEvents(GenericRefObject const* entry, int32_t a, int32_t b);

// The attribute words of a registered kind's record, the class's else the
// manager's (1, 1 and 4 by default); the first is 0 for a data-acquisition
// id without class or manager.
int32_t OMGetUDKindWordA(TDROMId const& id);
int32_t OMGetUDKindWordB(TDROMId const& id);
int32_t OMGetUDKindWordC(TDROMId const& id);
// The palette name of a registered kind's type into the buffer.
MgErr OMGetPaletteName(TDR const& type, unsigned char* buffer);
// The display name of the id's registered kind; null without its manager.
char const* OMGetKindName(TDROMId const& id);
// Frees *text and gives it a copy (a pointer block) of the kind's text, or
// null without a manager or text; 1 for a null output, 2 without memory.
MgErr OMGetKindText(TDROMId const& id, char** text);
// The display text of the id's generic class; null without one.
char const* OMGetGenClassDisplayText(TDROMId const& id);
// The id's generic class has flag bit 3 set.
bool OMUDClassHasFlagBit3(TDROMId const& id);

extern "C" {

// Fires event code of the class (kind, kindName, className) for the
// session: 1 for bad arguments, a kind that is not user-defined or a name
// over 255 bytes; 1113 without a class; 42 without the event.
MgErr OMEventFired2(uint32_t session, int16_t kind, LStrHandle kindName, LStrHandle className, int32_t code,
                    void* data);
// OMEventFired2 of kind 21.
MgErr OMEventFired(uint32_t session, LStrHandle kindName, LStrHandle className, int32_t code, void* data);
// Delivers the pending events of the session's class; the checks of
// OMEventFired2.
MgErr OMFlushPendingEvents(uint32_t session, int16_t kind, LStrHandle kindName, LStrHandle className);
// Always 53.
MgErr OMGetClassPropListIds(void);

}  // extern "C"
