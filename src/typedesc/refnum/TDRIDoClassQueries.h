// What identities ask of the layers above them: the object class table of
// the VI server about the class ids of object references, and the object
// managers about class relations. Each question goes to the service installed for it
// (TDServices) and has the stated answer while none is.
#pragma once

#include <cstdint>

#include "manager/report/MgErr.h"
#include "typedesc/refnum/TDOMIdHandles.h"

class TDR;

// a is b or descends from it; without the table, a is only itself.
bool TDZBObjClassIsA(uint16_t a, uint16_t b);
// The class has an info record; false without the table.
bool TDZBObjClassHasInfo(uint16_t classId);
// The info record marks a control class; false without the table.
bool TDZBObjInfoIsControl(uint16_t classId);
// The class's references may carry a strict type; true without the table.
bool TDIsNonProjectZBObjClass(uint16_t classId);
// The first identity's class is an ancestor of the second's; 0 without the
// object managers.
int32_t TDRIDoIsParent(TDROMId const& parent, TDROMId const& child);
// The first parent of the identity's class into *parent; 1112 without the
// object managers.
MgErr TDRIDoGetParent(TDROMId const& id, TDROMId* parent);
// The class kind the object managers record for a user-defined identity's
// class; 4 without them.
int32_t TDRIDoUserDefinedClassKind(TDROMId const& id);
// Either class is among the other's related classes; 0 without them.
int32_t TDRIDoUserDefinedClassesRelated(TDROMId const& a, TDROMId const& b);
// The identity's class is marked; false without them.
bool TDIsUDClassFlagged(TDROMId const& id);
// The class of the first refnum type's identity lists the second's identity
// among its refnum parents; false without them.
bool TDIsParentRefnumClass(TDR const& child, TDR const& parent);

// A root handle on an identity, which is always held by reference.
inline TDROMId RIDoHandleOf(TDOMIdImp const* id) {
    return TDROMId(TDOMIdImpPtr(const_cast<TDOMIdImp*>(id)));
}
