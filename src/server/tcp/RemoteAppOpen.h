// Opening an application reference on another engine over the VI server.
#pragma once

#include <cstdint>

#include "context/app/AppRefCookies.h"
#include "manager/report/MgErr.h"

class GetAppAsyncRef;
class ZBContext;

// An empty machine name stores the local application's all-ones reference
// and answers 0. Any other name needs the client side of the VI server,
// which this engine does not serve yet: the reference stays 0 and the
// answer is 53.
MgErr OpenAppRefByTCP(ZBContext* context, unsigned char const* machineName, int32_t port, int32_t timeoutMs,
                      ZBAppReference_t* appRef, unsigned char* errText, GetAppAsyncRef** asyncRef);
