// References inside data a host sends over its host-target connection:
// application references become local ones through the proxy's client
// connection, VI and object references are paired in the process-wide
// mapping of the host-target protocol.
#pragma once

#include <cstdint>

#include "manager/report/MgErr.h"
#include "typedesc/core/descriptor/TDHandles.h"

class Connection;

// The proxifier of a host-target connection (context a ProxifyContext,
// conn the connection): *ref, the remote value, becomes the local reference
// standing for it. An object reference must be known to the mapping (its
// result, 1, when not); the local reference the mapping names stands in when
// it lives and is of the value's class (1055 otherwise), else one is made
// on the owner VI from the mapping's recipe (1 without owner VI or for a
// recipe of another class). 53 for a project-side or target reference, 1
// without proxy or host-target connection; the value is left as it was on
// failure.
MgErr EZBProxifyObjRef(uint32_t* ref, TDR const& type, void* context, Connection* conn);
