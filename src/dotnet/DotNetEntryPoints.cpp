/*
 * Answers mgNotSupported from the .NET node routines and from the exported C functions, and
 * registers the node routines in the callback table. Generated code reaches the routines through
 * their slot numbers, external code reaches the exports by symbol name. No state is kept, so the
 * order of calls does not matter beyond installing the slots first.
 */
#include "dotnet/DotNetEntryPoints.h"

#include "dotnet/DotNetErrorCluster.h"
#include "manager/app/GenCallbackSlots.h"

// The parameters are unnamed because none is read. Here and in the routines below, out values and
// error handles stay as the caller left them, and the return code alone tells of the failure.
MgErr DotNetPropPushArgFunc(VirtualInstrument*, unsigned char*, DSTM const*, int, DotNetItemPrivDataRec*, int*,
                            LStr***) {
    return mgNotSupported;
}

MgErr DotNetPropPopArgFunc(VirtualInstrument*, int*, DSTM const*, int, int*, LStr***) {
    return mgNotSupported;
}

MgErr DotNetPropSetGet(VirtualInstrument*, int, DSTM const*, int, unsigned char const*, MagicCookie_t*,
                       DotNetItemPrivDataRec*, int*, int, LStr***) {
    return mgNotSupported;
}

MgErr DotNetReleaseInstance(VirtualInstrument*, int*, int) {
    return mgNotSupported;
}

MgErr DotNetInvokePopArgFunc(VirtualInstrument*, int*, unsigned char*, DSTM const*, int, int, LStr***) {
    return mgNotSupported;
}

MgErr DotNetInvokePushArgFunc(VirtualInstrument*, unsigned char*, DSTM const*, int, int*, LStr**, int, LStr***) {
    return mgNotSupported;
}

MgErr DotNetInvokeMethod(VirtualInstrument*, int, DSTM const*, int, MagicCookie_t*, unsigned char const*, int,
                         DotNetItemPrivDataRec**, int*, int, LStr***) {
    return mgNotSupported;
}

MgErr DotNetInvokeConstructor(VirtualInstrument*, DSTM const*, int, int, DotNetItemPrivDataRec**, int*,
                              MagicCookie_t**, LStr***) {
    return mgNotSupported;
}

MgErr DotNetDownCast(VirtualInstrument*, MagicCookie_t*, unsigned char const*, unsigned char const*, LStr***) {
    return mgNotSupported;
}

MgErr InstallDotNetGenCallbacks() {
    // Slots 776 and 777 are not filled here. Slot 779 takes its routine from DotNetErrorCluster,
    // the one entry defined outside this source. A number must stay with its routine, as the table
    // refuses a slot it keeps under another name.
    static const GenCallbackSlot kSlots[] = {
        ZB_GEN_SLOT(768, DotNetPropPushArgFunc),   ZB_GEN_SLOT(769, DotNetPropPopArgFunc),
        ZB_GEN_SLOT(770, DotNetPropSetGet),        ZB_GEN_SLOT(771, DotNetReleaseInstance),
        ZB_GEN_SLOT(772, DotNetInvokePopArgFunc),  ZB_GEN_SLOT(773, DotNetInvokePushArgFunc),
        ZB_GEN_SLOT(774, DotNetInvokeMethod),      ZB_GEN_SLOT(775, DotNetInvokeConstructor),
        ZB_GEN_SLOT(778, DotNetDownCast),          ZB_GEN_SLOT(779, DotNetSetErrorIOClust),
    };
    // The count follows the array, 10 for the entries above, so a new entry needs no other change.
    return InstallGenCallbackSlots(kSlots, sizeof kSlots / sizeof kSlots[0]);
}


extern "C" {

// C linkage keeps the symbol unmangled, and the bare ellipsis accepts whatever argument list a
// caller passes.
MgErr DNReleaseCookie(...) {
    return mgNotSupported;
}

MgErr InitZbVarToDNTypeAndGetContents(...) {
    return mgNotSupported;
}

MgErr DNGetClassInstanceFromCookie(...) {
    return mgNotSupported;
}

MgErr EventCallbackVICall(...) {
    return mgNotSupported;
}

MgErr DNAllocCookieForObject(...) {
    return mgNotSupported;
}

}  // extern "C"
