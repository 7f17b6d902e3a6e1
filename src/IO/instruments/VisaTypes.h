/* The VISA library's types, statuses and attribute widths as this engine and
   its VISA test library both use them. C and C++. Session and attribute
   numbers are 32 bits; attribute states, addresses and bus sizes are as wide
   as a pointer. An attribute read writes only its own width. */
#ifndef ZB_IO_INSTRUMENTS_VISATYPES_H
#define ZB_IO_INSTRUMENTS_VISATYPES_H

#include <stdint.h>

typedef int32_t ViStatus;
typedef uint32_t ViSession;
typedef uint32_t ViObject;
typedef uint32_t ViFindList;
typedef uint32_t ViAttr;
typedef uint32_t ViAccessMode;
typedef uint32_t ViJobId;
typedef uint32_t ViEventType;
typedef uint32_t ViEvent;
typedef uintptr_t ViAttrState;
typedef void* ViAddr;
typedef uintptr_t ViBusAddress;
typedef uintptr_t ViBusSize;

#define ZB_VI_STATUS(x) ((ViStatus)(int32_t)(uint32_t)(x))

/* Statuses. */
#define kViSuccess 0
#define kViWarnConfigNotLoaded ZB_VI_STATUS(0x3FFF0077u)
#define kViWarnNullObject ZB_VI_STATUS(0x3FFF0082u)
#define kViErrorInvObject ZB_VI_STATUS(0xBFFF000Eu)
#define kViErrorRsrcNFound ZB_VI_STATUS(0xBFFF0011u)
#define kViErrorInvRsrcName ZB_VI_STATUS(0xBFFF0012u)
#define kViErrorTmo ZB_VI_STATUS(0xBFFF0015u)
#define kViErrorNsupAttr ZB_VI_STATUS(0xBFFF001Du)
#define kViErrorInvMask ZB_VI_STATUS(0xBFFF003Du)
#define kViErrorIo ZB_VI_STATUS(0xBFFF003Eu)
#define kViErrorRawWrProtViol ZB_VI_STATUS(0xBFFF0038u)
#define kViErrorInvOffset ZB_VI_STATUS(0xBFFF0051u)
#define kViErrorWindowNMapped ZB_VI_STATUS(0xBFFF0057u)
#define kViErrorWindowMapped ZB_VI_STATUS(0xBFFF0080u)
#define kViErrorInvParameter ZB_VI_STATUS(0xBFFF0078u)
#define kViErrorInvLength ZB_VI_STATUS(0xBFFF0083u)
#define kViErrorLibraryNFound ZB_VI_STATUS(0xBFFF009Eu)
#define kViErrorRsrcLocked ZB_VI_STATUS(0xBFFF000Fu)
#define kViErrorInvEvent ZB_VI_STATUS(0xBFFF0026u)
#define kViErrorInvMech ZB_VI_STATUS(0xBFFF0027u)
#define kViErrorNEnabled ZB_VI_STATUS(0xBFFF002Fu)
#define kViErrorAbort ZB_VI_STATUS(0xBFFF0030u)
#define kViErrorNsupMech ZB_VI_STATUS(0xBFFF00A4u)

/* Attributes. */
#define kViAttrRsrcName 0xBFFF0002u
#define kViAttrWinAccess 0x3FFF00C3u
#define kViAttrIntfParentNum 0x3FFF0101u
#define kViAttrIntfType 0x3FFF0171u
#define kViAttrIntfNum 0x3FFF0176u
#define kViAttrTagRefresh 0x3FFF018Fu
#define kViAttrFindMode 0x3FFF0190u
#define kViAttrTmoValue 0x3FFF001Au
#define kViAttrUsbIntrSize 0x3FFF41B0u
#define kViAttrTermCharEn 0x3FFF0038u
/* Attributes of an event context. */
#define kViAttrJobId 0x3FFF4006u
#define kViAttrEventType 0x3FFF4010u
#define kViAttrStatus 0x3FFF4025u
#define kViAttrRetCount 0x3FFF4026u
#define kViAttrUsbRecvIntrData 0xBFFF41B1u

/* Events and their mechanisms. */
#define kViEventIoCompletion 0x3FFF2009u
#define kViAllEnabledEvents 0x3FFF7FFFu
#define kViQueue 1
#define kViHndlr 2
#define kViSuspendHndlr 4
#define kViAllMech 0xFFFF

/* Interface types and window access. */
#define kViIntfGpib 1
#define kViIntfVxi 2
#define kViIntfGpibVxi 3
#define kViIntfAsrl 4
#define kViIntfUsb 7
#define kViWinAccessNotMapped 1
#define kViWinAccessUsePrivate 2
#define kViWinAccessDeref 3
#define kViWinAccessDerefSwap 4

/* Locks. */
#define kViExclusiveLock 1
#define kViSharedLock 2

/* The bytes an attribute read writes: 2 for the 16-bit attributes, 256 for
   the resource name, a Boolean attribute is 16 bits too, any other 32
   bits. */
enum { kViDescSize = 256 };
static inline uint32_t ZbViAttrWidth(ViAttr attr) {
    switch (attr) {
    case kViAttrIntfType:
    case kViAttrWinAccess:
    case kViAttrUsbIntrSize:
    case kViAttrIntfNum:
    case kViAttrIntfParentNum:
    case kViAttrTagRefresh:
    case kViAttrFindMode:
    case kViAttrTermCharEn:
        return 2;
    case kViAttrRsrcName:
        return kViDescSize;
    default:
        return 4;
    }
}

#endif
