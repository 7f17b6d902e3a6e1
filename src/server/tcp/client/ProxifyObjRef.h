// References inside data a remote VI server sends: application, VI and
// object references that mean something only on that engine are replaced
// by local references standing for them, paired with the remote ones on
// the client connection.
#pragma once

#include <cstdint>

#include "context/app/AppRefCookies.h"
#include "manager/report/MgErr.h"
#include "typedesc/core/descriptor/TDHandles.h"

class AppRefCore;
class ClientConnection;
class Connection;
class ProxyApp;
class VirtualInstrument;
struct VIRef;
struct ZBObjParamRec;
struct ZBObjReferenceInfo;

// What a reply's references are made local for: the proxy that asked and
// the VI the values go to (null for none).
struct ProxifyContext {
    ProxyApp* app = nullptr;
    VirtualInstrument* ownerVI = nullptr;
};

// The proxifier of a client connection of the VI server (context a
// ProxifyContext, conn the proxy's client connection): *ref, the remote
// value, becomes the local reference paired with it, made when there is
// none yet. 53 for a project-side or target reference, 1 without proxy,
// client connection or a VI the reference can live on, 2 when memory is
// short; the value is left as it was on failure.
MgErr ProxifyObjRef(uint32_t* ref, TDR const& type, void* context, Connection* conn);

// One step of a proxifier: the local reference for the remote one of the
// class (conn: the connection the proxifier was handed).
using ProxifyStep = MgErr (*)(ProxifyContext const& ctx, Connection* conn, uint32_t remote, uint16_t classId,
                              uint32_t* local);
// A proxifier's steps by the kind of the refnum's class; a null step
// answers 53.
struct ProxifySteps {
    ProxifyStep app;
    ProxifyStep vi;
    ProxifyStep projectOrTarget;
    ProxifyStep object;
};
// *value made local by the step of its refnum's kind: replaced on success,
// left as it was on failure.
MgErr ProxifyByKind(ProxifySteps const& steps, uint32_t* value, TDR const& type, ProxifyContext const& ctx,
                    Connection* conn);

// The application step of the other connection kinds: the pairs of the
// proxy's own client connection (1 once it is gone).
MgErr ProxifyAppRefOfProxy(ProxifyContext const& ctx, Connection* conn, uint32_t remote, uint16_t classId,
                           uint32_t* local);
// The debug line of a VI reference about to be made local.
void LogVIRefProxy(uint32_t remote);
// What a mapping's record of a remote object gives a value of the class:
// the local reference it names when that lives and is of the class or one
// derived from it (1055 when not); else 0 with *local 0 when the recipe's
// class is such a class and there is an owner VI to make it on (1 when
// not).
MgErr MappedObjRef(ZBObjReferenceInfo const& info, uint16_t classId, VirtualInstrument* ownerVI, uint32_t* local);

// Every reference in the value of the type (null data: nothing) made local
// by the connection's own proxifier; one it cannot make local becomes 0.
// The first failure, 53 for a connection kind that has none (the value
// left as it came).
MgErr ProxifyValue(TDR const& type, void* data, ProxifyContext const& context, Connection* conn);

// The value of a record that came back (a get or returned parameter with
// data and type), walked by the type its buffer is laid out by; 0 for
// any other record.
MgErr ProxifyRecord(ZBObjParamRec& rec, ProxifyContext const& context, Connection* conn);

// A reference to the owner VI, a proxy callee (1 for any other), under the
// application's cookie (1 when it has none) with the class; the
// application's count of such references grows by one.
MgErr MakeProxyCalleeVIRef(AppRefCore* app, VirtualInstrument* ownerVI, VIRef** out, int32_t classId);

// The application's cookie in the jar; 0 with *err 1 when it has none.
uint32_t FindAppRefCookie(AppRefCore* app, MgErr* err);
// A new cookie for the application, outside its open list; 2 when the jar
// refuses.
MgErr MakeAppRefCookie(AppRefCore* app, uint32_t* cookie);
