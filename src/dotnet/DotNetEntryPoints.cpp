#include "dotnet/DotNetEntryPoints.h"

#include "dotnet/DotNetErrorCluster.h"
#include "manager/app/GenCallbackSlots.h"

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

#define ZB_DOTNET_SLOT(number, routine) {number, #routine, reinterpret_cast<uintptr_t>(&routine)}

MgErr InstallDotNetGenCallbacks() {
    static const GenCallbackSlot kSlots[] = {
        ZB_DOTNET_SLOT(768, DotNetPropPushArgFunc),   ZB_DOTNET_SLOT(769, DotNetPropPopArgFunc),
        ZB_DOTNET_SLOT(770, DotNetPropSetGet),        ZB_DOTNET_SLOT(771, DotNetReleaseInstance),
        ZB_DOTNET_SLOT(772, DotNetInvokePopArgFunc),  ZB_DOTNET_SLOT(773, DotNetInvokePushArgFunc),
        ZB_DOTNET_SLOT(774, DotNetInvokeMethod),      ZB_DOTNET_SLOT(775, DotNetInvokeConstructor),
        ZB_DOTNET_SLOT(778, DotNetDownCast),          ZB_DOTNET_SLOT(779, DotNetSetErrorIOClust),
    };
    for (GenCallbackSlot const& s : kSlots)
        if (MgErr err = InstallGenCallbackSlot(s.slot, s.name, s.address))
            return err;
    return mgNoErr;
}

#undef ZB_DOTNET_SLOT

extern "C" {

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
