// The object id a descriptor names: the identity a refnum type carries, or
// the user-defined id (kind 2000) of a user-defined tag's class.
#pragma once

#include "typedesc/core/descriptor/TDHandles.h"
#include "typedesc/refnum/TDOMIdHandles.h"

// A refnum type's identity; for a user-defined tag with a tag class, the
// kind-2000 id whose kind name is the class's and which has no class name;
// the null id for a tag without class. Anything else is reported and gives
// the null id.
void RIDoFromTDR(TDROMId* out, TDR const& td);
// The writable identity of a writable refnum type, so that changes through
// it change the type; anything else is reported and gives the null id.
void RIDoFromTDW(TDWOMId* out, TDW const& td);
