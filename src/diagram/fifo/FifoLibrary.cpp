#include "diagram/fifo/FifoLibrary.h"

#include <mutex>

#include "manager/app/ExternalCode.h"
#include "manager/path/AutoPath.h"
#include "manager/path/PathManager.h"
#include "manager/path/PathText.h"
#include "manager/report/DebugStream.h"
#include "manager/text/ZbString.h"

namespace {

static const char _rcsid_[] = "";
constexpr char kModule[] = "diagram/fifo/FifoLibrary";

extern "C" {
void* DummyCreateCNBFIFO(uint32_t, uint32_t, uint32_t, uint32_t) { return nullptr; }
void* DummyCreateCNBFIFOInstance(void*) { return nullptr; }
void DummyDestroyCNBFIFOInstance(void*) {}
void DummyDestroyHintCNBFIFOInstance(void*) {}
void DummyDestroyCNBFIFO(void*) {}
int32_t DummyReadCNBFIFO(void*, void*, uint32_t*, uint32_t, uint32_t*, uint32_t*, uint32_t) { return kFifoNoLibrary; }
int32_t DummyWriteCNBFIFO(void*, void const*, uint32_t, uint32_t, uint32_t*, uint32_t*, uint32_t) {
    return kFifoNoLibrary;
}
int32_t DummyResetCallbackCNBFIFO(uint32_t) { return kFifoNoLibrary; }
int32_t DummyUnreserveCallbackCNBFIFO(uint32_t) { return kFifoNoLibrary; }
}

void* const kFallbacks[kFifoEntryCount] = {
    reinterpret_cast<void*>(&DummyCreateCNBFIFO),
    reinterpret_cast<void*>(&DummyCreateCNBFIFOInstance),
    reinterpret_cast<void*>(&DummyDestroyCNBFIFOInstance),
    reinterpret_cast<void*>(&DummyDestroyHintCNBFIFOInstance),
    reinterpret_cast<void*>(&DummyDestroyCNBFIFO),
    reinterpret_cast<void*>(&DummyReadCNBFIFO),
    reinterpret_cast<void*>(&DummyWriteCNBFIFO),
    reinterpret_cast<void*>(&DummyResetCallbackCNBFIFO),
    reinterpret_cast<void*>(&DummyUnreserveCallbackCNBFIFO),
};

std::mutex gBindMutex;
MODULE_ID gDllInst = nullptr;
std::atomic<MgErr> gDefaultCreateFailErr{-2200};

void Report(int line, _DebugOutputLevel level, char const* text) {
    DebugStream(kModule, line, _rcsid_, level) << text;
}

// The library's C path: a relative path of its one name.
MgErr LibraryCPath(UHandle* text) {
    AutoPath path(FEmptyPath(nullptr));
    unsigned char name[sizeof ZB_NBFIFO_LIBRARY_NAME + 1];
    CToPStr(ZB_NBFIFO_LIBRARY_NAME, name);
    if (!path.Get() || FSetPathType(path.Get(), fRelPath) != mgNoErr || FAppendName(path.Get(), name) != mgNoErr) {
        Report(__LINE__, kDWarn, "Unable to resolve FIFO library path");
        return fnfErr;
    }
    *text = PathToCString(path.Get());
    if (!*text) {
        Report(__LINE__, kDWarn, "Out of memory building FIFO library path");
        return mFullErr;
    }
    return mgNoErr;
}

MgErr BindEntries(MODULE_ID library) {
    for (int i = 0; gFIFODLLEntryNames[i][0]; ++i) {
        void* entry = nullptr;
        MgErr const err = FindExternalSymbol(gFIFODLLEntryNames[i], &library, &entry);
        if (err)
            return err;
        if (entry)
            gFIFODLLEntryFuncs[i].store(entry, std::memory_order_release);
    }
    return mgNoErr;
}

}  // namespace

char const* const gFIFODLLEntryNames[kFifoEntryCount + 1] = {
    "CreateCNBFIFO", "CreateCNBFIFOInstance", "DestroyCNBFIFOInstance", "DestroyHintCNBFIFOInstance",
    "DestroyCNBFIFO", "ReadCNBFIFO", "WriteCNBFIFO", "ResetCallbackCNBFIFO", "UnreserveCallbackCNBFIFO", "",
};

std::atomic<void*> gFIFODLLEntryFuncs[kFifoEntryCount] = {
    kFallbacks[0], kFallbacks[1], kFallbacks[2], kFallbacks[3], kFallbacks[4],
    kFallbacks[5], kFallbacks[6], kFallbacks[7], kFallbacks[8],
};

MgErr FifoDefaultCreateFailErr() {
    return gDefaultCreateFailErr.load(std::memory_order_acquire);
}

MgErr BindFifoLibrary() {
    std::lock_guard<std::mutex> const lock(gBindMutex);
    if (gDllInst)
        return mgNoErr;
    gDefaultCreateFailErr.store(kFifoNoLibrary, std::memory_order_release);
    UHandle text = nullptr;
    MgErr err = LibraryCPath(&text);
    if (err)
        return err;
    err = LoadExternalLibrary(reinterpret_cast<char const*>(*text), &gDllInst, nullptr, 0);
    DSDisposeHandle(text);
    if (!err)
        err = BindEntries(gDllInst);
    if (err) {
        Report(__LINE__, kDPrintf, "Couldn't load the required RT FIFO library functions");
        return err;
    }
    gDefaultCreateFailErr.store(mFullErr, std::memory_order_release);
    return mgNoErr;
}

void UnbindFifoLibrary() {
    std::lock_guard<std::mutex> const lock(gBindMutex);
    for (int i = 0; i < kFifoEntryCount; ++i)
        gFIFODLLEntryFuncs[i].store(kFallbacks[i], std::memory_order_release);
    if (gDllInst)
        UnloadExternalLibrary(gDllInst);
    gDllInst = nullptr;
    gDefaultCreateFailErr.store(-2200, std::memory_order_release);
}

bool FifoEntryOnFallback(FifoEntry entry) {
    return gFIFODLLEntryFuncs[entry].load(std::memory_order_acquire) == kFallbacks[entry];
}
