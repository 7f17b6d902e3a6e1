// VISA events of compiled code: enabling, disabling and discarding on the
// queue mechanism, waits that poll with a zero time-out (sleeping between
// polls, never spinning) and report pending until their deadline, and the
// refnums made for received event contexts. I/O-completion events are the
// engine's own and refused to VIs.
#pragma once

#include <cstdint>

#include "IO/instruments/VisaReadWrite.h"
#include "IO/instruments/VisaTypes.h"
#include "manager/memory/MemoryManager.h"
#include "manager/report/LStr.h"
#include "typedesc/core/descriptor/TDHandles.h"

class DSTM;

// The longest sleep between two polls of a wait on several types.
inline constexpr uint32_t kVisaEventPollMs = 10;

extern "C" {

ViStatus VisaEnableEvent(uint32_t refnum, ViEventType type, uint32_t mechanism, uint32_t unused, DSTM const* map,
                         int32_t entry);
ViStatus VisaDisableEvent(uint32_t refnum, ViEventType type, uint32_t mechanism, DSTM const* map, int32_t entry);
ViStatus VisaDiscardEvents(uint32_t refnum, ViEventType type, uint32_t mechanism, DSTM const* map, int32_t entry);
// With a state block in modes 1 to 3 the wait polls: mode 1 sets the
// deadline to now plus the time-out, and a time-out before it leaves the
// call pending with status 0.
ViStatus VisaWaitOnEvent(uint32_t refnum, ViEventType type, uint32_t timeout, DSTM const* map, int32_t entry,
                         ViEventType* outType, uint32_t* eventRefnum, VisaIOState* state);
// The data of a USB interrupt event into the byte array (a local one when
// none is given).
ViStatus VisaGetUSBIntData(ViEvent context, DSHandle* array);

}  // extern "C"

// The refnum "<resource>Event (n)" of the type, n counting up from 1 over
// all resources; under the registry's lock.
MgErr CreateEventSession(LStrHandle resourceName, uint32_t* refnum, TDR const& type);
