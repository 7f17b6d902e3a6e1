// The saved record of a VI-to-VI reference, filled from what the reference
// knows: its identity, descriptor and VI information, its refee and the
// path of the VI that holds it.
#pragma once

#include "linker/records/TypedLinkSaveInfo.h"
#include "linker/records/VILinkRefInfo.h"
#include "manager/path/PathManager.h"
#include "typedesc/core/descriptor/TDHandles.h"
#include "vi/LinkIdentity.h"

// What the record is filled from. refee is null while the reference is
// unpatched; descriptorsEqual tells whether the refee's descriptor matches
// the reference's (the reference's own comparison).
struct VIRefSaveSource {
    LinkIdentity const& identity;
    LinkIdentity const* refee;
    bool descriptorsEqual;
    Path_t** referPath;
    VILinkRefInfo const& info;
    TDR const& descriptor;
};

// The name and path (relative to the refer's path), the VI information and
// the descriptor; a reference out of step with its refee is reported and
// saved as it is. The result of the name and path.
MgErr FillVIRefSaveInfo(VIRefSaveSource const& ref, TypedLinkSaveInfo* record);
