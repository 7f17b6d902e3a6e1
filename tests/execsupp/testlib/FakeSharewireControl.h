// What the tests ask of the fake data-connection library: its switches,
// counters, values and the callbacks it makes on the test's behalf.
#pragma once

#include <cstdint>

#include "execsupp/sharewire/SharewireInterfaces.h"

enum FakeSWCounter : int32_t {
    kFakeSWLiveObjects,   // connections and values not yet released
    kFakeSWTerminations,  // QLSWTerminateApp calls
    kFakeSWLimitCalls,    // buffer-limit calls (slot 31)
    kFakeSWCreatorSets,   // QLSetZBClassCreator calls
    kFakeSWConnects,      // ConnectTo calls
    kFakeSWDisconnects,   // Disconnect calls
    kFakeSWWrites,        // SetFlexData calls
    kFakeSWCounters
};

extern "C" {

typedef void (*FakeSWResetProc)(void);
typedef void (*FakeSWSetVersionProc)(int32_t version);
typedef int32_t (*FakeSWCountProc)(int32_t counter);
// The slot of the last operation called on the connection (-1 for none).
typedef int32_t (*FakeSWLastSlotProc)(ISWConnection* connection);
typedef SWClassCreator (*FakeSWCreatorProc)(void);
typedef ISWConnection* (*FakeSWLastConnectionProc)(void);
// A value of the library: its id and the size the library reports for it.
typedef IFlexData* (*FakeSWNewValueProc)(int64_t id, int32_t size);
typedef int64_t (*FakeSWValueIdProc)(IFlexData const* value);
// The double attribute of the value; -1 when it has none.
typedef double (*FakeSWValueAttributeProc)(IFlexData const* value, char const* name);
// The status that GetLastStatus reports, without a callback.
typedef void (*FakeSWSetStatusProc)(ISWConnection* connection, YKSWStatus status, HRESULT error);
// Calls the connection's callback as the library's threads do; 1 when there was one.
typedef int32_t (*FakeSWDeliverProc)(ISWConnection* connection, IFlexData const* value);
typedef int32_t (*FakeSWPostStatusProc)(ISWConnection* connection, YKSWStatus status, HRESULT error,
                                        char const* message);
// The message that each SetFlexData posts with status 2 before it returns;
// null for none.
typedef void (*FakeSWSetWriteMessageProc)(char const* message);
// Two threads of the library deliver rounds of values and statuses to every
// live connection until stopped.
typedef void (*FakeSWStartPumpsProc)(void);
typedef int32_t (*FakeSWStopPumpsProc)(void);
// The callbacks the pumps made so far.
typedef int32_t (*FakeSWPumpCallsProc)(void);

}  // extern "C"
