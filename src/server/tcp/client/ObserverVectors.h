// The property vectors and method calls on objects of a VI whose panel is
// shown elsewhere, carried to an observer's server connection as flat
// VI-server vectors; an observer that holds control gets a pending reply.
#pragma once

#include <cstdint>

#include "context/app/AppRefCookies.h"
#include "manager/report/MgErr.h"

class AppRefCore;
class Connection;
class FPObserver;
class MethAsyncRef;
class PropAsyncRefBase;
class PropMethOptions;
class VirtualInstrument;
struct ZBMethCallRec;
struct ZBObjParamRec;

// PanelHooks.sendObjProperties.
MgErr TSSendObserverProperties(FPObserver* observer, Connection* conn, AppRefCore* app, VirtualInstrument* vi,
                               ZBObjReference_t ref, int32_t classId, uint32_t n, ZBObjParamRec* params,
                               PropMethOptions const& options, bool answers, PropAsyncRefBase** out);
// ObjRefHooks.sendObjMethod.
MgErr TSSendObserverMethod(FPObserver* observer, Connection* conn, VirtualInstrument* vi, ZBObjReference_t ref,
                           int32_t classId, ZBMethCallRec const& call, PropMethOptions const& options, bool answers,
                           MethAsyncRef** out);
