// The host-target side of releasing an object reference: the released
// reference leaves the process-wide remote reference mapping.
#pragma once

#include "context/app/AppRefCookies.h"

// Removes the reference from gEZBObjRefMapping; nothing without the mapping.
void ReleaseRemoteObjRef(ZBObjReference_t ref);

// The engine's start-up: the release of object references calls it.
void InstallObjRefReleaseServices();
