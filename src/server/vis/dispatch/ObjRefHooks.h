// What object references reach of the protocols above this folder: the
// object-reference mappings of the front-panel protocol's remote panels and
// of the host-target protocol, the host-target twin of a VI reference, and
// the method request an observer's connection carries. Each protocol
// installs its entries at start-up; until then the stated answer is given.
#pragma once

#include <cstdint>

#include "context/app/AppRefCookies.h"
#include "manager/report/HookCensus.h"
#include "manager/report/MgErr.h"

class Connection;
class FPObserver;
class MethAsyncRef;
class PropMethOptions;
class VirtualInstrument;
struct ZBMethCallRec;

struct ObjRefHooks {
    HookSlot<void (*)(VirtualInstrument* vi, int32_t uid, int32_t classId, int32_t index, int32_t subKind,
                      ZBObjReference_t ref)>
        fpAddObjRefMapping{"ObjRefHooks.fpAddObjRefMapping"};
    HookSlot<void (*)(ZBObjReference_t ref)> fpRemoveObjRefMapping{"ObjRefHooks.fpRemoveObjRefMapping"};
    HookSlot<void (*)(VirtualInstrument* vi, int32_t uid, int32_t classId, int32_t index, int32_t subKind,
                      ZBObjReference_t ref)>
        rtAddObjRefMapping{"ObjRefHooks.rtAddObjRefMapping"};
    HookSlot<void (*)(ZBObjReference_t ref)> rtRemoveObjRefMapping{"ObjRefHooks.rtRemoveObjRefMapping"};
    // The host-target protocol's twin of a VI reference; 0 for none.
    HookSlot<VIReference_t (*)(VIReference_t ref)> rtRemoteVIRef{"ObjRefHooks.rtRemoteVIRef"};
    // Flattens the object method request for the observer's connection and
    // sends it; with answers, the pending reference of the reply in *out.
    HookSlot<MgErr (*)(FPObserver* observer, Connection* conn, VirtualInstrument* vi, ZBObjReference_t ref,
                       int32_t classId, ZBMethCallRec const& call, PropMethOptions const& options, bool answers,
                       MethAsyncRef** out)>
        sendObjMethod{"ObjRefHooks.sendObjMethod"};
};

ObjRefHooks& GetObjRefHooks();

// Without the hooks: nothing is mapped.
void FPAddObjRefMapping(VirtualInstrument* vi, int32_t uid, int32_t classId, int32_t index, int32_t subKind,
                        ZBObjReference_t ref);
void FPRemoveObjRefMapping(ZBObjReference_t ref);
void RTAddObjRefMapping(VirtualInstrument* vi, int32_t uid, int32_t classId, int32_t index, int32_t subKind,
                        ZBObjReference_t ref);
void RTRemoveObjRefMapping(ZBObjReference_t ref);
// Without the hook: no twin, 0.
VIReference_t RTRemoteVIRef(VIReference_t ref);
// Without the hook: 53, nothing sent.
MgErr SendObjMethod(FPObserver* observer, Connection* conn, VirtualInstrument* vi, ZBObjReference_t ref,
                    int32_t classId, ZBMethCallRec const& call, PropMethOptions const& options, bool answers,
                    MethAsyncRef** out);
