// The .NET node routines of the generated-code callback table and the .NET
// functions exported to external code. There is no .NET runtime here: each
// answers 53 and touches none of its arguments. The node's error-cluster
// setter (slot 779) is DotNetSetErrorIOClust.
#pragma once

#include <cstdint>

#include "manager/report/LStr.h"
#include "manager/report/MgErr.h"
#include "manager/threads/CookieJar.h"

class VirtualInstrument;
class DSTM;
// The private record of a .NET node; nothing here reads or writes it.
struct DotNetItemPrivDataRec;

MgErr DotNetPropPushArgFunc(VirtualInstrument*, unsigned char*, DSTM const*, int, DotNetItemPrivDataRec*, int*,
                            LStr***);
MgErr DotNetPropPopArgFunc(VirtualInstrument*, int*, DSTM const*, int, int*, LStr***);
MgErr DotNetPropSetGet(VirtualInstrument*, int, DSTM const*, int, unsigned char const*, MagicCookie_t*,
                       DotNetItemPrivDataRec*, int*, int, LStr***);
MgErr DotNetReleaseInstance(VirtualInstrument*, int*, int);
MgErr DotNetInvokePopArgFunc(VirtualInstrument*, int*, unsigned char*, DSTM const*, int, int, LStr***);
MgErr DotNetInvokePushArgFunc(VirtualInstrument*, unsigned char*, DSTM const*, int, int*, LStr**, int, LStr***);
MgErr DotNetInvokeMethod(VirtualInstrument*, int, DSTM const*, int, MagicCookie_t*, unsigned char const*, int,
                         DotNetItemPrivDataRec**, int*, int, LStr***);
MgErr DotNetInvokeConstructor(VirtualInstrument*, DSTM const*, int, int, DotNetItemPrivDataRec**, int*,
                              MagicCookie_t**, LStr***);
MgErr DotNetDownCast(VirtualInstrument*, MagicCookie_t*, unsigned char const*, unsigned char const*, LStr***);

// Installs the routines above and the error-cluster setter in their slots;
// the start-up calls it. 1 when the table keeps a slot under another name.
MgErr InstallDotNetGenCallbacks();

extern "C" {

// Whatever they are given.
MgErr DNReleaseCookie(...);
MgErr InitZbVarToDNTypeAndGetContents(...);
MgErr DNGetClassInstanceFromCookie(...);
MgErr EventCallbackVICall(...);
MgErr DNAllocCookieForObject(...);

}  // extern "C"
