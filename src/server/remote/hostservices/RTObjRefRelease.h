// The host-target side of object references: a reference made for a VI
// the host serves enters the process-wide remote reference mapping with
// its recipe, a released one leaves it, and a VI reference's twin is the
// peer's reference the mapping recorded for it.
#pragma once

#include <cstdint>

#include "context/app/AppRefCookies.h"

class VirtualInstrument;

// Adds the reference with its recipe (the VI's data space, uid, class,
// index, 0 and kind) while the VI's context serves a host; nothing
// otherwise or without the mapping.
void AddRemoteObjRef(VirtualInstrument* vi, int32_t uid, int32_t classId, int32_t index, int32_t subKind,
                     ZBObjReference_t ref);
// The peer's reference of the VI reference; 0 without one or the mapping.
VIReference_t RemoteVIRefOf(VIReference_t ref);

// Removes the reference from gEZBObjRefMapping; nothing without the mapping.
void ReleaseRemoteObjRef(ZBObjReference_t ref);

// The engine's start-up: the object references call them.
void InstallObjRefReleaseServices();
