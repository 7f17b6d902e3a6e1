// The type utilities that hold identities: raw identity pointers to and from
// identity handles, and the test for the supervisory-control refnum class.
#pragma once

#include "manager/report/MgErr.h"
#include "typedesc/core/descriptor/TDHandles.h"
#include "typedesc/refnum/TDOMIdHandles.h"

// *out holds the identity checked in (null for null); out is returned.
TDROMId* TDROMIdFromTDOMIdImp(TDROMId* out, TDOMIdImp const* imp);
// The handle's identity as a raw pointer (no reference kept); 1 when the
// handle holds none or out is missing.
MgErr GetRIDoImp(TDROMId const& rido, TDOMIdImp** out);
// *out holds the identity checked in: 0 when it then holds one, else 42; 1
// when out is missing.
MgErr SetRIDoFromImp(TDOMIdImp const* imp, TDROMId* out);
// A user-defined tag refnum whose identity is of the I/O class "VRQ" and the
// user-defined kind "VRQ" (case counts).
bool IsVRQRefnum(TDR const& td);
