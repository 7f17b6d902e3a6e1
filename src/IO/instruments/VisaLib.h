// The VISA library, loaded by file name on first use: its 62 entry points
// bound by symbol name into one table, the default resource-manager session,
// the two resource-manager sessions of the I/O-name lists, and the optional
// call-monitor library. Every VISA operation goes through the table and tests
// the entry first: a function the library lacks answers 15.
#pragma once

#include <atomic>
#include <cstdint>
#include <mutex>

#include "IO/instruments/VisaTypes.h"
#include "manager/report/MgErr.h"
#include "platform/PlatformModules.h"

inline constexpr char kVisaLibraryName[] = "visa32.out";
inline constexpr char kQlBroltLibraryName[] = "QlBroltLog.out";
// The engine's own answer when the bound library lacks the function.
inline constexpr ViStatus kVisaFunctionNotBound = 15;

enum VisaEntry : int32_t {
    kViAssertTrigger, kViClose, kViClear, kViDisableEvent, kViDiscardEvents, kViEnableEvent, kViFindNext,
    kViFindRsrc, kViGetAttribute, kViMapAddress, kViOpen, kViOpenDefaultRM, kViIn8, kViIn16, kViIn32, kViOut8,
    kViOut16, kViOut32, kViPeek8, kViPeek16, kViPeek32, kViPoke8, kViPoke16, kViPoke32, kViRead, kViReadAsync,
    kViReadSTB, kViSetAttribute, kViStatusDesc, kViUnmapAddress, kViWaitOnEvent, kViWrite, kViWriteAsync,
    kViMoveIn8, kViMoveIn16, kViMoveIn32, kViMoveOut8, kViMoveOut16, kViMoveOut32, kViLock, kViUnlock,
    kViMemAlloc, kViMemFree, kViTerminate, kViSetBuf, kViFlush, kViMove, kViGpibControlREN, kViVxiCommandQuery,
    kViAssertIntrSignal, kViAssertUtilSignal, kViMapTrigger, kViUnmapTrigger, kViReadToFile, kViWriteFromFile,
    kViGpibCommand, kViGpibControlATN, kViGpibPassControl, kViGpibSendIFC, kViParseRsrc, kViUsbControlIn,
    kViUsbControlOut, kVisaEntryCount
};

struct VisaLibEntry {
    char const* name;
    std::atomic<void*> proc;
};

// The 62 entries in order, then one all-zero entry.
extern VisaLibEntry gVisaLib[kVisaEntryCount + 1];
extern std::atomic<ViSession> gDefaultRMSesn;
// The binding's lock; the lock of searches on the default resource manager.
std::mutex& VisaRights();
std::mutex& FindRsrcRights();

// The bound function of the entry, null when not bound.
template <class Proc>
Proc VisaProc(VisaEntry entry) {
    return reinterpret_cast<Proc>(gVisaLib[entry].proc.load(std::memory_order_acquire));
}

// Calls the entry's function with the arguments; 15 when it is not bound.
template <class... Args>
ViStatus VisaCall(VisaEntry entry, Args... args) {
    auto const proc = VisaProc<ViStatus (*)(Args...)>(entry);
    return proc ? proc(args...) : kVisaFunctionNotBound;
}

extern "C" {

// Readies the binding; 0.
MgErr VisaInit(void);
// Loads and binds the library and opens the default resource manager when
// that is not done; 0, or 0xBFFF009E when either fails (the next call tries
// again). The warning that the configuration was not loaded counts as 0.
ViStatus VisaLoadLibrary(void);
// Closes every session, the resource managers and the library; 0.
MgErr VisaUninit(void);

// The resource-manager session of the VISA (selector 0) or IVI (1) I/O-name
// list, opened on first request; -2 when the list's five functions are not
// all bound.
ViStatus VGetTagRMSesn(ViSession* session, int32_t selector);
ViStatus VTagFindRsrc(ViSession session, char const* pattern, ViFindList* findList, uint32_t* count, char* desc);
ViStatus VTagFindNext(ViFindList findList, char* desc);
ViStatus VTagClose(ViObject object);
ViStatus VTagSetAttribute(ViObject object, ViAttr attr, ViAttrState value);
// A negative status when reading the refresh attribute stores 0 into the
// 16-bit value and answers 0.
ViStatus VTagGetAttribute(ViObject object, ViAttr attr, void* value);

// Binds the call-monitor library once: 0 when it is bound, 7 when an earlier
// attempt failed; the first attempt's error otherwise.
MgErr QlBroltLoad(void);

}  // extern "C"

// VisaLoadLibrary, unless the default resource manager is open already.
inline ViStatus VisaEnsureLoaded() {
    return gDefaultRMSesn.load() ? kViSuccess : VisaLoadLibrary();
}

// The call-monitor library's bound entry points (14), null when not bound.
inline constexpr int32_t kQlBroltEntryCount = 14;
extern char const* const gQlBroltNames[kQlBroltEntryCount];
void* QlBroltProc(int32_t index);
