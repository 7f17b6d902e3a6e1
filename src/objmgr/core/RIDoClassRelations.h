// The class relations of identities that the object managers answer:
// ancestry and first parents from the class managers; the class kinds and
// marks of user-defined classes from a registry that stands in for the
// records of registered kinds, each entry with at most one parent.
#pragma once

#include <cstdint>

#include "manager/report/MgErr.h"
#include "typedesc/refnum/TDOMIdHandles.h"

class TDR;

// The error of an identity that no class manager owns.
inline constexpr MgErr kRIDoNoClassManager = 1112;

// Enters the class with its parent (a null handle: none), its class kind
// and its mark, replacing an earlier entry of an equal class, and gives it a
// class linked to the parent's in the manager that claims it; 1 for a null
// class.
MgErr RIDoRegisterClass(TDROMId const& cls, TDROMId const& parent, int32_t classKind = 0, bool flagged = false);
void RIDoUnregisterClass(TDROMId const& cls);

// 1 when a manager claims the first identity and its class is an ancestor
// (a parent, transitively) of the second's; else 0, also for null handles.
int32_t RIDoIsParent(TDROMId const& parent, TDROMId const& child);
// Stores the first parent class of the identity's class in *parent (a null
// handle when it has none): 0; 1112 when no manager owns the identity, 1
// for a null output.
MgErr RIDoGetParent(TDROMId const& id, TDROMId* parent);

// The class kind of a user-defined identity's (20, 21, 29) owned class; 4
// for another kind or a class no manager owns.
int32_t RIDoUserDefinedClassKind(TDROMId const& id);
// 1 when both identities have a class in the managers and either class is
// an ancestor of the other; else 0.
int32_t RIDoUDClassesRelated(TDROMId const& a, TDROMId const& b);
// 1 when either class is an ancestor of the other, in the managers or, for
// kinds no manager serves yet, among the entries.
int32_t RIDoUserDefinedClassesRelated(TDROMId const& a, TDROMId const& b);
// True for an owned class of a user-defined kind (20, 21, 29, 2000) entered
// with its mark set.
bool IsUDClassFlagged(TDROMId const& id);

// True when the class of the first refnum type's identity is owned and its
// parent, which counts as a refnum parent, compares equal (RIDoCmp 0) to
// the second type's identity.
bool IsParentRefnumClass(TDR const& child, TDR const& parent);

// Enters the class relations in the descriptor services.
void InstallRIDoClassServices();
