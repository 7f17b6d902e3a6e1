/*
 * Loads the VISA library and the optional call-monitor library and binds their functions by name
 * into tables. LoadLocked does the VISA part under VisaRights; a nonzero gDefaultRMSesn, readable
 * without the lock, is the sign that binding is done. The VTag functions ensure the binding first
 * and then call through the table. VisaUninit undoes all of it and leaves the state ready for
 * another load.
 */
#include "IO/instruments/VisaLib.h"

#include "IO/instruments/GpibUnits.h"
#include "IO/instruments/VisaSessions.h"
#include "manager/app/ExternalCode.h"

namespace {

MODULE_ID s_library = nullptr;
ViSession s_tagRM[2] = {0, 0};

MODULE_ID s_qlBroltLibrary = nullptr;
bool s_qlBroltTried = false;
void* s_qlBroltProcs[kQlBroltEntryCount] = {};

void BindAll(MODULE_ID library) {
    for (VisaLibEntry* e = gVisaLib; e->name; ++e) {
        void* proc = nullptr;
        // The result is not tested: a function the library lacks does not fail the load, and a
        // call through its null entry answers 15.
        FindExternalSymbol(e->name, &library, &proc);
        // The release store pairs with the acquire load in VisaProc, which reads the table without
        // the lock.
        e->proc.store(proc, std::memory_order_release);
    }
}

void UnbindAll() {
    for (VisaLibEntry* e = gVisaLib; e->name; ++e)
        e->proc.store(nullptr, std::memory_order_release);
}

// Under the binding's lock.
ViStatus LoadLocked() {
    if (gDefaultRMSesn.load())
        return kViSuccess;
    // The library stays loaded and bound when opening the resource manager fails, so the next call
    // repeats only the opening.
    if (!s_library) {
        if (MgErr err = LoadExternalLibrary(kVisaLibraryName, &s_library, nullptr, 0)) {
            s_library = nullptr;
            return err;
        }
        BindAll(s_library);
    }
    ViSession rm = 0;
    ViStatus const status = VisaCall(kViOpenDefaultRM, &rm);
    if (status >= 0)
        gDefaultRMSesn.store(rm);
    return status;
}

// Manager errors from the loader can be positive and would pass a test for negative; 2, for
// instance, becomes kViErrorLibraryNFound.
ViStatus MapBindStatus(ViStatus status) {
    return status == 0 || status == kViWarnConfigNotLoaded ? kViSuccess : kViErrorLibraryNFound;
}

// The binding, made when needed; the status of VisaLoadLibrary.
ViStatus Bound() {
    return gDefaultRMSesn.load(std::memory_order_acquire) ? kViSuccess : VisaLoadLibrary();
}

}  // namespace

// The order must match VisaEntry, which indexes the table: viClose is second here and kViClose is
// 1. The null name at the end stops the binding loops.
VisaLibEntry gVisaLib[kVisaEntryCount + 1] = {
    {"viAssertTrigger", {}}, {"viClose", {}}, {"viClear", {}}, {"viDisableEvent", {}}, {"viDiscardEvents", {}},
    {"viEnableEvent", {}}, {"viFindNext", {}}, {"viFindRsrc", {}}, {"viGetAttribute", {}}, {"viMapAddress", {}},
    {"viOpen", {}}, {"viOpenDefaultRM", {}}, {"viIn8", {}}, {"viIn16", {}}, {"viIn32", {}}, {"viOut8", {}},
    {"viOut16", {}}, {"viOut32", {}}, {"viPeek8", {}}, {"viPeek16", {}}, {"viPeek32", {}}, {"viPoke8", {}},
    {"viPoke16", {}}, {"viPoke32", {}}, {"viRead", {}}, {"viReadAsync", {}}, {"viReadSTB", {}},
    {"viSetAttribute", {}}, {"viStatusDesc", {}}, {"viUnmapAddress", {}}, {"viWaitOnEvent", {}}, {"viWrite", {}},
    {"viWriteAsync", {}}, {"viMoveIn8", {}}, {"viMoveIn16", {}}, {"viMoveIn32", {}}, {"viMoveOut8", {}},
    {"viMoveOut16", {}}, {"viMoveOut32", {}}, {"viLock", {}}, {"viUnlock", {}}, {"viMemAlloc", {}},
    {"viMemFree", {}}, {"viTerminate", {}}, {"viSetBuf", {}}, {"viFlush", {}}, {"viMove", {}},
    {"viGpibControlREN", {}}, {"viVxiCommandQuery", {}}, {"viAssertIntrSignal", {}}, {"viAssertUtilSignal", {}},
    {"viMapTrigger", {}}, {"viUnmapTrigger", {}}, {"viReadToFile", {}}, {"viWriteFromFile", {}},
    {"viGpibCommand", {}}, {"viGpibControlATN", {}}, {"viGpibPassControl", {}}, {"viGpibSendIFC", {}},
    {"viParseRsrc", {}}, {"viUsbControlIn", {}}, {"viUsbControlOut", {}}, {nullptr, {}},
};

std::atomic<ViSession> gDefaultRMSesn{0};

char const* const gQlBroltNames[kQlBroltEntryCount] = {
    "QlBroltGetCookie", "QlBroltFreeCookie", "QlBroltEndParams", "QlBroltSetParam_generic", "QlBroltEndReturns",
    "QlBroltSetReturn_generic", "QlBroltDebugMessage", "QlBroltProcessLogEnable", "QlBroltModeLocation",
    "QlBroltSetFuncSuccess", "QlBroltSetParamElementSize_generic", "QlBroltSetReturnElementSize_generic",
    "QlBroltSetFuncReturnElementSize_generic", "QlBroltGetVersion",
};

std::mutex& VisaRights() {
    // Never deleted, so it can still be locked during static destruction.
    static std::mutex* const s_mutex = new std::mutex;
    return *s_mutex;
}

// Separate from the binding's lock, so a long search does not hold up code that needs only that
// one.
std::mutex& FindRsrcRights() {
    static std::mutex* const s_mutex = new std::mutex;
    return *s_mutex;
}

MgErr VisaInit(void) {
    VisaRights();
    FindRsrcRights();
    return mgNoErr;
}

ViStatus VisaLoadLibrary(void) {
    ViStatus status;
    {
        std::lock_guard<std::mutex> const lock(VisaRights());
        status = LoadLocked();
    }
    return MapBindStatus(status);
}

MgErr VisaUninit(void) {
    // Sessions go first, while the library's functions are still bound; after UnbindAll a close
    // would answer 15 and reach nothing.
    VCloseAllSessions();
    DisposeGPIBUnits();
    std::lock_guard<std::mutex> const lock(VisaRights());
    for (ViSession& rm : s_tagRM) {
        if (rm)
            VisaCall(kViClose, rm);
        rm = 0;
    }
    // The exchange clears the sign of a finished binding before the close, so a caller that tests
    // it now goes to VisaLoadLibrary and waits for the lock.
    if (ViSession const rm = gDefaultRMSesn.exchange(0))
        VisaCall(kViClose, rm);
    // Cleared before the unloading, or the entries would point into code no longer mapped.
    UnbindAll();
    if (s_library)
        UnloadExternalLibrary(s_library);
    s_library = nullptr;
    if (s_qlBroltLibrary)
        UnloadExternalLibrary(s_qlBroltLibrary);
    s_qlBroltLibrary = nullptr;
    s_qlBroltTried = false;
    for (void*& proc : s_qlBroltProcs)
        proc = nullptr;
    return mgNoErr;
}

ViStatus VGetTagRMSesn(ViSession* session, int32_t selector) {
    if (!session || (selector != 0 && selector != 1))
        return mgArgErr;
    *session = 0;
    // Done before the lock below is taken: Bound may lock VisaRights itself, and one thread must
    // not lock a std::mutex twice.
    if (ViStatus const status = Bound())
        return status;
    ViStatus status = kViSuccess;
    {
        std::lock_guard<std::mutex> const lock(VisaRights());
        ViSession& rm = s_tagRM[selector];
        if (!rm) {
            ViSession opened = 0;
            status = VisaCall(kViOpenDefaultRM, &opened);
            if (status >= 0)
                rm = opened;
        }
        *session = status < 0 ? 0 : rm;
    }
    // Tested after the opening: a library without viFindNext gives -2 although the session is
    // already stored and stays open for later calls.
    for (VisaEntry e : {kViFindRsrc, kViFindNext, kViClose, kViSetAttribute, kViGetAttribute})
        if (!VisaProc<void*>(e))
            return -2;
    return status;
}

ViStatus VTagFindRsrc(ViSession session, char const* pattern, ViFindList* findList, uint32_t* count, char* desc) {
    ViStatus const status = Bound();
    return status ? status : VisaCall(kViFindRsrc, session, pattern, findList, count, desc);
}

ViStatus VTagFindNext(ViFindList findList, char* desc) {
    ViStatus const status = Bound();
    return status ? status : VisaCall(kViFindNext, findList, desc);
}

ViStatus VTagClose(ViObject object) {
    ViStatus const status = Bound();
    return status ? status : VisaCall(kViClose, object);
}

ViStatus VTagSetAttribute(ViObject object, ViAttr attr, ViAttrState value) {
    ViStatus const status = Bound();
    return status ? status : VisaCall(kViSetAttribute, object, attr, value);
}

ViStatus VTagGetAttribute(ViObject object, ViAttr attr, void* value) {
    ViStatus status = Bound();
    if (status)
        return status;
    status = VisaCall(kViGetAttribute, object, attr, value);
    if (status < 0 && attr == kViAttrTagRefresh && value) {
        *static_cast<uint16_t*>(value) = 0;
        return kViSuccess;
    }
    return status;
}

MgErr QlBroltLoad(void) {
    std::lock_guard<std::mutex> const lock(VisaRights());
    // One attempt is made until VisaUninit resets the flag: when a symbol is missing, the first
    // call returns that error and later ones fnfErr.
    if (s_qlBroltTried)
        return s_qlBroltLibrary ? mgNoErr : fnfErr;
    s_qlBroltTried = true;
    if (MgErr err = LoadExternalLibrary(kQlBroltLibraryName, &s_qlBroltLibrary, nullptr, 0)) {
        s_qlBroltLibrary = nullptr;
        return err;
    }
    for (int32_t i = 0; i < kQlBroltEntryCount; ++i) {
        // All or nothing: if the tenth name is missing, the nine pointers already found are
        // cleared too, so none outlives the unloaded library.
        if (MgErr err = FindExternalSymbol(gQlBroltNames[i], &s_qlBroltLibrary, &s_qlBroltProcs[i])) {
            UnloadExternalLibrary(s_qlBroltLibrary);
            s_qlBroltLibrary = nullptr;
            for (void*& proc : s_qlBroltProcs)
                proc = nullptr;
            return err;
        }
    }
    return mgNoErr;
}

void* QlBroltProc(int32_t index) {
    std::lock_guard<std::mutex> const lock(VisaRights());
    return index >= 0 && index < kQlBroltEntryCount ? s_qlBroltProcs[index] : nullptr;
}
