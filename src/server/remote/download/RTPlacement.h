// Where downloaded VIs and libraries live on the target: "RTTarget.VIPath",
// else the folder of "RTTarget.ApplicationPath", else the application's
// folder, then the object's own relative path. Placement never leaves that
// folder: components that step up or name a root are refused.
#pragma once

#include "manager/report/MgErr.h"

class LinkIdentity;

// A refused component.
inline constexpr MgErr kPlacementRefusedErr = 1;

// The identity's target path stored in it: the folder, then every component
// of its own path (its simple name when it has none). 0, or the error with
// the identity unchanged.
MgErr RTTargetPathOfIdentity(LinkIdentity* id);
