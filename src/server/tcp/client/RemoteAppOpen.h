// Opening an application reference on another engine over the VI server:
// one proxy and one client connection per remote (address, port), a new
// local application reference for each open.
#pragma once

#include <cstdint>

#include "context/app/AppRefCookies.h"
#include "manager/report/MgErr.h"

class GetAppAsyncRef;
class ProxyApp;
class ZBContext;

// An empty machine name stores the local application's all-ones reference
// and answers 0. Otherwise as NewAppRefObjByTCP; errText (when given) is
// emptied.
MgErr OpenAppRefByTCP(ZBContext* context, unsigned char const* machineName, int32_t port, int32_t timeoutMs,
                      ZBAppReference_t* appRef, unsigned char* errText, GetAppAsyncRef** asyncRef);
// The machine ("host" or "host:service", a Pascal string) is resolved with
// the port's low 16 bits; a proxy already connected to that address and port
// is reused, else one is made and its connection started with the time-out.
// 0: usable now; 55: the greeting is awaited through *asyncRef, which the
// proxy's pending list holds; else the error, and nothing is left behind.
MgErr NewAppRefObjByTCP(ZBContext* context, unsigned char const* machineName, int32_t port, int32_t timeoutMs,
                        ProxyApp** appOut, ZBAppReference_t* appRef, GetAppAsyncRef** asyncRef);
