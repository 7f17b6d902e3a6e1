// Reserving VI references for calls: state 0 none, 1 for editing (never
// granted here), 2 for calls. A reference reserved with open option 0x100
// calls into the VI's own data space, or a clone's for a reentrant VI;
// without it through a proxy caller whose call data space keeps the
// reference's ProxyCallerAsyncRef. User-interface thread; only the change
// out of state 2 takes gVIRefMutex.
#pragma once

#include <cstdint>

#include "context/app/AppRefCookies.h"
#include "manager/report/MgErr.h"

class ProxyCallerAsyncRef;
struct DSHeader;
struct VIRef;
class VirtualInstrument;

// Open options the reservation reads.
inline constexpr uint32_t kViroOpenReentrant = 0x0008;
inline constexpr uint32_t kViroOpenNativeCalls = 0x0100;
inline constexpr uint32_t kViroOpenReserve = 0x0800;

// viFlags bits of a reentrant VI.
bool IsReentrantVI(VirtualInstrument const* vi);

// No change when already in the state; otherwise unreserved first.
MgErr ViroSetRefReservation(VIRef* ref, int32_t state);

extern "C" {

// The proxy caller's table and header behind the reference; unless noStart
// its asynchronous reference is made ready for a new call (1000 while a
// call runs).
MgErr VIRefGetVIParamTable(VIReference_t ref, void** table, DSHeader** ds, int32_t noStart);
// The reference's proxy call started; its asynchronous reference.
MgErr VIRefStartProxyCall(VIReference_t ref, ProxyCallerAsyncRef** out);

}  // extern "C"
