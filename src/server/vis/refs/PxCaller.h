// Proxy callers: the small VI (type 8, "<called>.ProxyCaller") through which
// a VI is called by reference with its parameters in a table. One proxy
// caller per called VI, found again among its callers; one clone data space
// per reference that calls through it; disposed with its last call data
// space. User-interface thread, except FinishPxCallerCall.
#pragma once

#include <cstdint>

#include "context/app/AppRefCookies.h"
#include "manager/report/MgErr.h"

class DataSpace;
class VirtualInstrument;

// The proxy caller of called (made on first use) and a new call data space
// tagged with ref. 1 for no VI or an uncompiled one (reported), 2 when
// nothing could be made.
MgErr NewPxCallerClient(VirtualInstrument* called, VirtualInstrument** caller, DataSpace** callDS,
                        VIReference_t ref);
// Releases one call data space; the proxy caller goes with its last one.
void DisposePxCallerClient(VirtualInstrument* caller, DataSpace* callDS);
// A running call reset; never the proxy caller's own data space (reported).
void ResetPxCaller(DataSpace* callDS);
// The execution system's end of a call: its reference told, on the
// user-interface thread, that it ended (4 aborted, else 2).
void FinishPxCallerCall(DataSpace* callDS, int32_t aborted);
// The call's reference told that it stopped on an error (3) with the words.
void CompletePxCallerAsyncRef(DataSpace* callDS, int32_t err, void* reply);
// The name of the proxy caller of the VI.
void PxCallerName(VirtualInstrument const* called, unsigned char name[256]);
