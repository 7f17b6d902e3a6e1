// VI references: a VIRef record per open reference, named by a cookie of
// gVIRefJar, tying a VI to the application object that owns it. The holder
// releases a reference, which marks it; it is destroyed once no native call
// through it runs. gVIRefMutex guards only the marked bit, the call count
// and the change of the reservation from 2 to 0.
#pragma once

#include <cstdint>
#include <vector>

#include "context/app/AppRefCore.h"
#include "manager/report/MgErr.h"
#include "manager/report/ThMutex.h"
#include "manager/threads/CookieJar.h"

class DataSpace;
class VirtualInstrument;
struct DSHeader;

// Flag bits of a VIRef.
enum : uint32_t {
    kViroOpenOptionsMask = 0x0000FFFF,
    kViroWeak = 0x00001000,
    kViroMarked = 0x00010000,
    kViroStrictType = 0x00020000,
    kViroInJar = 0x00040000,
    kViroReservedForCalls = 0x00080000,
    kViroIsThis = 0x00100000,
    kViroHoldsVIFlags3Bit0 = 0x00200000,
    kViroHoldsVIFlags2Bit = 0x00400000,
    kViroRunning = 0x01000000,
    kViroDestroying = 0x02000000,
    kViroRemoteRunDone = 0x04000000,
    kViroStatic = 0x08000000,
    kViroResetOnUnreserve = 0x10000000,
    kViroInJar2 = 0x20000000,
    kViroKeepVIOpen = 0x40000000,
    kViroNoLibraryAccess = 0x80000000
};

// Results of the VI-reference operations.
enum : MgErr {
    kViroBadRefErr = 1026,
    kViroNotReservedErr = 1027,
    kViroStatOffsetErr = 1004,
    kViroRecursionErr = 1042,
    kViroRemoteExecErr = 1043,
    kViroBadNativeCallErr = 42
};

struct VIRef {
    AppRefCore* owner;
    ZBAppReference_t appRef;
    VIReference_t cookie;
    uint32_t flags;
    int32_t reservation;  // 0 none, 1 for editing, 2 for calls
    int32_t callCount;    // native calls in progress
    DataSpace* attachedDS;
    VirtualInstrument* vi;
    DataSpace* targetDS;
    void* proxyCaller;
    DataSpace* proxyCallerDS;
    int32_t classId;
};

extern CookieJar<VIRef*> gVIRefJar;
extern ThMutex gVIRefMutex;

// The jars of the VI server and the mutex, in that order, stopping at the
// first error; and their disposal.
MgErr VIServerRefsStart();
void VIServerRefsStop();

VIRef* ResolveVIRef(VIReference_t cookie);
bool IsLiveVIRef(VIReference_t cookie);
// The cookie resolves to a record whose owner is a local application.
bool IsLocalVIRef(VIReference_t cookie);
// The class of the VI's references: 2, or 101 for a VI of type 11.
int32_t VIRefClassOfVI(VirtualInstrument const* vi);
// classId 0: the VI's class. 2 on any failure, nothing left.
MgErr NewVIRef(VirtualInstrument* vi, ZBAppReference_t app, VIRef** out, int32_t classId);

extern "C" {

MgErr VIRefRelease(VIReference_t ref);
MgErr VIRefPrepNativeCall(VIReference_t ref, DSHeader*** ds);
MgErr VIRefFinishNativeCall(VIReference_t ref);
MgErr StatVIRefRelease(VIReference_t ref);
DSHeader* GetDSFromVIRef(VIReference_t ref, int32_t isVIRef);
int32_t CompareVIRefs(VIReference_t a, VIReference_t b);
MgErr GetVIRefForStatVIRef(DSHeader* ds, int32_t offset, VIReference_t* out, uint32_t options);
MgErr StatVIRefReserve(DSHeader* ds, VIReference_t* ref, uint32_t options, int32_t reserve);

}  // extern "C"

// The deferred destroy of message 22.
MgErr VIRefDestroyMessageCore(VIReference_t ref);
// Takes the record off its VI's list and out of the jar and deletes it.
void ViroReleaseCore(VIRef* ref);
// ThisApp::Release: destroys the record and lets its VI go.
MgErr ViroRelease(AppRefCore* app, VIRef* ref);
// The VI's references without the weak ones, stored in *count when asked.
bool VIHasReferencesCore(VirtualInstrument const* vi, int32_t* count);
MgErr VIReleaseReferencesCore(VirtualInstrument* vi);
// A VI goes: its this-VI reference is destroyed.
void VIRefDestroyThisRef(VirtualInstrument* vi);
// The VI's references whose target was the disposed data space `from` now
// target `to`; those attached to it are detached.
void VIRefsRetargetCore(VirtualInstrument* vi, DataSpace* from, DataSpace* to);
// The live records of the VI's reference list.
std::vector<VIRef*> VIRefsOf(VirtualInstrument const* vi);
// The data space calls through the reference run in.
DataSpace* VIRefCallDS(VIRef const* ref);
