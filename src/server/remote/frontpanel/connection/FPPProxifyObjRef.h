// References inside data of a front-panel connection: application
// references become local ones through the proxy's client connection, VI
// references are paired in the connection's mapping, and an object the
// mapping knows becomes the control reference of this engine's panel,
// published to the other observers' connections and to the process.
#pragma once

#include <cstdint>

#include "manager/report/MgErr.h"
#include "typedesc/core/descriptor/TDHandles.h"

class Connection;

// The proxifier of a front-panel server connection (context a
// ProxifyContext, conn the connection): *ref, the remote value, becomes the
// local reference standing for it. An object reference must be known to
// the connection's mapping (its result, 1, when not); the local reference
// the mapping names stands in when it lives and is of the value's class
// (1055 otherwise), else the owner VI's implicit control reference of the
// recipe (1 without owner VI or for a recipe of another class). 53 for a
// project-side or target reference, 1 without proxy or front-panel server
// connection; the value is left as it was on failure.
MgErr FPPProxifyObjRef(uint32_t* ref, TDR const& type, void* context, Connection* conn);
