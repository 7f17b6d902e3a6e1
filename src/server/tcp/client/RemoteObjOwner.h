// The owner of an object reference opened or made on the other engine:
// the VI of a VI reference the proxy holds there, or the owner VI of an
// object reference it holds, with the other engine's twin of that
// reference.
#pragma once

#include <cstdint>

#include "manager/report/MgErr.h"
#include "server/vis/dispatch/ZBObjRef.h"

class ProxyApp;
class VirtualInstrument;

struct RemoteObjOwner {
    VirtualInstrument* vi = nullptr;
    uint32_t remoteVI = 0;     // 0 when opened through an object
    uint32_t remoteOwner = 0;  // 0 when opened through a VI
};

// The VI reference first when it resolves, else the object reference; 1
// when neither resolves or the one taken has no twin.
MgErr FindRemoteObjOwner(ProxyApp* proxy, VIReference_t const* vi, ZBObjReference_t const* obj,
                         RemoteObjOwner* out);
