// Proxy callees: VIs of type 9 without a diagram that stand for a VI of
// another engine. Their code-procedure table (a copy in each data space)
// sends each call through the VI server's client and lets the caller wait
// for the answer, so that a remote VI is called like any subVI.
#pragma once

#include <cstdint>

#include "context/app/AppRefCookies.h"
#include "exec/code/VICodePtrs.h"
#include "manager/report/MgErr.h"

class DataSpace;
class LinkIdentity;
class TDR;
class VirtualInstrument;

// The one code record of every proxy callee: its size (32), the processor
// it was made for, "code", the count of procedures (4) and the procedure
// that fills a data space's table.
struct PxCalleeCodeRecord {
    uint32_t size;
    uint32_t processor;
    uint32_t reserved8[3];
    uint32_t kind;
    uint32_t reserved24[2];
    uint32_t procCount;
    void (*initCodePtrs)(DSHeader* ds);
};

// The call in progress in a proxy callee's data space, kept in the data
// space after its header: the pending remote call, the remote VI
// reference, the flag word, the state (4 remote call running, 3 finished),
// the call's error cluster, and the table of a call by reference that the
// data space calls through while that call runs.
struct PxCalleeCall {
    void* pending;
    VIReference_t viRef;
    uint32_t flags;
    int32_t state;
    int32_t error;
    unsigned char source[256];
    ParamTable* byReference;
};

// Call phases of a proxy callee's element.
inline constexpr int32_t kPxCallNew = 1;
inline constexpr int32_t kPxCallReady = 3;
inline constexpr int32_t kPxCallAnswered = 4;
// The source text of a call whose remote send failed.
inline constexpr char kPxCallSendFailed[] = "remote VI call failed";

extern "C" {

extern VICodePtrs const gVIProxyCalleeCodePtrs;

uintptr_t PxCalleeRunProc(DSHeader* ds, QElement* element);
uintptr_t PxCalleeResetProc(DSHeader* ds, QElement* element);
MgErr PxCalleeInitProc(DSHeader* ds);
MgErr PxCalleeErrorStopProc(DSHeader* ds, int32_t node, MgErr err, VirtualInstrument* vi);
void PxCalleeInitCodePtrsProc(DSHeader* ds);

}  // extern "C"

PxCalleeCodeRecord const& PxCalleeCode();
// The call record of a proxy callee's data space; null for any other.
PxCalleeCall* PxCalleeCallOf(DSHeader* ds);

// The shared code record and the top-level data space of a new proxy
// callee; 2 when the data space cannot be made.
MgErr InitPxCalleeCode(VirtualInstrument* vi);
// The proxy callee of the identity with the connector pane (empty: keep or
// the built-in empty one): 1 for a type that is no function or a VI of
// another kind, 1031 for another pane while a reference to it is reserved
// for calls.
MgErr FindOrCreatePxCallee(LinkIdentity const& id, TDR const& conPane, VirtualInstrument** out);
// A data space for one more concurrent call of a reentrant callee; 1 when
// it is not reentrant.
MgErr NewPxCalleeCallDS(VirtualInstrument* vi, DataSpace** out);
void SetPxCalleeReentrant(VirtualInstrument* vi);
void DisposePxCalleeDS(VirtualInstrument* vi, DataSpace* ds);
void ReleasePxCalleeVI(VirtualInstrument* vi);
