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

// The class of a reference refnum's type and what a proxifier makes of it.
enum ProxifiedKind { kProxifiedApp, kProxifiedVI, kProxifiedProjectOrTarget, kProxifiedObject };
uint16_t ProxifiedClassOf(TDR const& type);
ProxifiedKind ProxifiedKindOf(uint16_t classId);

// The local application reference of the proxy paired with the remote one
// on the client connection, made when there is none: 1 without proxy or
// connection, 2 when memory is short.
MgErr ProxifyAppRef(ProxyApp* proxy, ClientConnection* c, uint32_t remote, uint32_t* local);
// The debug line of a VI reference about to be made local.
void LogVIRefProxy(uint32_t remote);
// Whether a local object reference a mapping names may stand in a value of
// the class: live, of the class or one derived from it; 1055 otherwise.
MgErr CheckMappedObjRef(ZBObjReference_t local, uint16_t classId);
// Whether the class a mapping's recipe names may be made for a value of
// the class: the class itself or one derived from it.
bool RecipeClassFits(int32_t recipeClass, uint16_t classId);

// Every reference in the value of the type (null data: nothing) made local
// by the connection's own proxifier; the first failure, 53 for a
// connection kind that has none.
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
