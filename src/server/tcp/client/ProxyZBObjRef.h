// The local object reference that stands for an object of another engine:
// it has no local object, so what only a local object could answer is
// logged and answered neutrally; every operation goes to the other engine
// through its owner proxy.
#pragma once

#include <cstdint>

#include "manager/report/MgErr.h"
#include "server/vis/dispatch/ZBObjRef.h"

class ProxyApp;

class ProxyZBObjRef final : public ZBObjRef {
public:
    ProxyZBObjRef(ProxyApp* owner, VirtualInstrument* vi, int32_t classId);
    int32_t GetObjIndex() override;
    void SetObjIndex(int32_t) override;
    ZBObjSubKindEnum GetObjSubKind() override;
    void SetObjSubKind(ZBObjSubKindEnum) override;
};

// Made for the owner VI, a proxy callee (1 for any other), with the class
// and flags, in gZBObjRefJar and at the end of the VI's reference list; 2
// when the jar refuses. *out null on failure.
MgErr NewProxyZBObjRef(ProxyApp* proxy, VirtualInstrument* vi, int32_t classId, ZBObjRef** out, uint32_t flags);
