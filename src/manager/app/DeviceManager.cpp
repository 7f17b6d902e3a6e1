#include "manager/app/DeviceManager.h"

#include <atomic>
#include <cstring>
#include <new>
#include <vector>

#include "manager/app/WindowManager.h"
#include "manager/config/CfgValue.h"
#include "manager/config/ConfigAccess.h"
#include "manager/memory/MemoryManager.h"
#include "manager/path/PathText.h"
#include "manager/report/DebugStream.h"
#include "manager/report/MGConfigSettings.h"
#include "manager/text/HObjList.h"
#include "manager/text/Sort.h"
#include "manager/text/ZbString.h"
#include "manager/threads/ThreadManager.h"
#include "platform/PlatformClock.h"

static const char _rcsid_[] = "";

int32_t gCDRIntervalTicks = 55;
uint32_t gCDReg = 0;

namespace {

constexpr char kModule[] = "manager/device";
constexpr int32_t kDefaultIntervalTicks = 55;
// "useAsyncDeviceCalls" in the base settings.
constexpr int32_t kUseAsyncDeviceCallsWord = 30;
// DevClose waits at most this long for other threads to leave the driver.
constexpr int32_t kCloseStepMs = 10;
constexpr int32_t kCloseSteps = 500;
constexpr int32_t kFinishStepMs = 55;
constexpr int32_t kFinishSteps = 100;

UHandle gOpenDrivers = nullptr;
ThMutex gOpenDriversMutex = nullptr;
ThMutex gSigHandlersMutex = nullptr;

struct RegisteredDriver {
    Path_t** file;
    ExtCodeHeader* code;
};
std::vector<RegisteredDriver> gRegisteredDrivers;

// Countdown.
std::atomic<CDProc> gCDProc{nullptr};
ThThread gThCountDownThread = nullptr;
bool gCDInited = false;
bool gCDStarted = false;
std::atomic<bool> gCDExit{false};
std::atomic<bool> gCDExited{true};

// Configuration keys; each variable keeps its value when its key is not set.
void ReadCDIntervalTicks(int32_t* value) {
    CfgGetDefault(kCfgLong, reinterpret_cast<unsigned char const*>("\x0f" "CDIntervalTicks"), value);
}

void ReadUseAsyncDeviceCalls(int32_t* value) {
    CfgGetDefault(kCfgBoolean, reinterpret_cast<unsigned char const*>("\x13" "useAsyncDeviceCalls"), value);
}

void ReadZembrolRTDir(Path_t*** value) {
    CfgGetDefault(kCfgPath, reinterpret_cast<unsigned char const*>("\x0c" "ZEMBROLRTDir"), value);
}

DebugStream Report(int line, _DebugOutputLevel level = kDPrintf) {
    return DebugStream(kModule, line, _rcsid_, level);
}

int16_t Status(DevParamBlock const* pb) {
    return std::atomic_ref<int16_t>(const_cast<DevParamBlock*>(pb)->status).load();
}

int32_t CompareName(void const* a, void const* b) {
    DevRef_t** da = *static_cast<DevRef_t** const*>(a);
    DevRef_t** db = *static_cast<DevRef_t** const*>(b);
    return PStrCaseCmp((*da)->name, (*db)->name);
}

int32_t CompareNameAndUnit(void const* a, void const* b) {
    if (int32_t c = CompareName(a, b))
        return c;
    return (**static_cast<DevRef_t** const*>(a))->unit - (**static_cast<DevRef_t** const*>(b))->unit;
}

int32_t OpenCount() {
    return HObjListData(gOpenDrivers)->count;
}

DevRef_t** OpenDevice(int32_t index) {
    return static_cast<DevRef_t**>(HObjListEntries(gOpenDrivers)[index]);
}

int32_t Search(DevRef_t** key, CompareProcPtr compare) {
    return BinSearch(HObjListEntries(gOpenDrivers), OpenCount(), sizeof(void*), &key, compare);
}

// Under gOpenDriversMutex. A handle that is not open is never looked into.
bool IsOpen(DevRef_t** dev) {
    return gOpenDrivers && dev && HObjListSearch(gOpenDrivers, dev) >= 0;
}

// Under gOpenDriversMutex.
ExtCodeHeader* RegisteredCode(Path_t** file) {
    for (RegisteredDriver const& d : gRegisteredDrivers)
        if (FPathEqual(d.file, file))
            return d.code;
    return nullptr;
}

// The driver file named like the device in the first folder that has one.
ExtCodeHeader* FindDriverCode(unsigned char const* name) {
    Path_t** system = nullptr;
    if (FTextToPath(kDevSystemFolder, static_cast<int32_t>(sizeof kDevSystemFolder - 1), &system) != mgNoErr)
        system = nullptr;
    Path_t** rtDir = nullptr;
    ReadZembrolRTDir(&rtDir);
    ExtCodeHeader* code = nullptr;
    for (Path_t** folder : {system, rtDir}) {
        Path_t** file = nullptr;
        if (!code && FIsAbsPath(folder) && FPathCopyOrDestroy(folder, &file) == mgNoErr &&
            FAppendName(file, name) == mgNoErr)
            code = RegisteredCode(file);
        FDestroyPath(&file);
    }
    FDestroyPath(&system);
    FDestroyPath(&rtDir);
    return code;
}

// Under gOpenDriversMutex.
ExtCodeHeader* LoadDRVR(unsigned char const* name) {
    ExtCodeHeader* code = IsPlainFileName(name) ? FindDriverCode(name) : nullptr;
    if (!code) {
        Report(__LINE__) << "ROpenFile failed in LoadDRVR";
        return nullptr;
    }
    if (code->magic != kDrvrMagic) {
        Report(__LINE__) << "magic ID mismatch in LoadDRVR";
        return nullptr;
    }
    code->driverOpenCount = 0;
    auto const* dispatch = static_cast<DevDriverTableProc const*>(code->entry);
    DevDriverTable* table = dispatch && dispatch[0] ? dispatch[0]() : nullptr;
    code->driverTable = table;
    return table ? code : nullptr;
}

// Registered code stays with its owner; only the table goes.
void UnloadDRVR(ExtCodeHeader* code) {
    code->driverTable = nullptr;
}

// Unlinks the blocks that are no longer pending and fires their occurrences,
// outside the lock.
void CompletionScan(DevRef_t** dev) {
    for (;;) {
        Occurrence occ = 0;
        {
            ThMutexLock lock(gOpenDriversMutex);
            DevParamBlock** link = &(*dev)->pending;
            while (*link && Status(*link) == kDevPending)
                link = &(*link)->next;
            if (!*link)
                return;
            DevParamBlock* done = *link;
            *link = done->next;
            done->next = nullptr;
            occ = done->occurrence;
        }
        if (occ)
            Occur(occ);
    }
}

void Unlink(DevRef_t** dev, DevParamBlock* pb) {
    ThMutexLock lock(gOpenDriversMutex);
    for (DevParamBlock** link = &(*dev)->pending; *link; link = &(*link)->next) {
        if (*link == pb) {
            *link = pb->next;
            pb->next = nullptr;
            return;
        }
    }
}

// Counts the caller in as a thread inside the driver; false when the device is not open.
bool Enter(DevRef_t** dev) {
    ThMutexLock lock(gOpenDriversMutex);
    if (!IsOpen(dev))
        return false;
    ++(*dev)->busy;
    return true;
}

void Leave(DevRef_t** dev) {
    ThMutexLock lock(gOpenDriversMutex);
    --(*dev)->busy;
}

int32_t Issue(DevRef_t** dev, DevParamBlock* pb, int32_t operation, bool async, Occurrence occ) {
    if (!pb)
        return kDevNoParamBlock;
    if (!Enter(dev)) {
        std::atomic_ref<int16_t>(pb->status).store(kDevNotOpen);
        return kDevNotOpen;
    }
    ThMutexAcquire((*dev)->lock);
    pb->reserved = 0;
    pb->unit = (*dev)->unit;
    pb->next = nullptr;
    pb->occurrence = occ;
    pb->operation = operation;
    std::atomic_ref<int16_t>(pb->status).store(kDevDone);
    (*dev)->request(pb);
    if (Status(pb) == kDevPending) {
        ThMutexLock lock(gOpenDriversMutex);
        pb->next = (*dev)->pending;
        (*dev)->pending = pb;
    }
    if (gMGConfigSettings[kUseAsyncDeviceCallsWord] && async) {
        CompletionScan(dev);
    } else {
        while (Status(pb) == kDevPending)
            ProdDriver(dev);
        // The block goes back to the caller: it must not stay listed.
        CompletionScan(dev);
    }
    int32_t status = Status(pb);
    ThMutexRelease((*dev)->lock);
    Leave(dev);
    return status;
}

void DisposeDevice(DevRef_t** dev) {
    ThMutexDestroy((*dev)->lock);
    DSDisposeHandle(reinterpret_cast<UHandle>(dev));
}

int32_t CountdownThread(void* argument) {
    ThThreadSetPriority(ThThreadGetCurrent(), HardWaitThreadLevel());
    auto ticks = static_cast<int32_t>(reinterpret_cast<intptr_t>(argument));
    auto ms = static_cast<int32_t>(int64_t{ticks} * 1000 / sysClkRateGet());
    while (!gCDExit.load()) {
        WSleep(ms);
        if (OccCountdownBlock* block = OccGetCountdownBlock()) {
            for (uint32_t* reg : {block->countdown.load(), block->secondCountdown.load()}) {
                if (!reg)
                    continue;
                // A register cleared meanwhile stays 0.
                std::atomic_ref<uint32_t> r(*reg);
                uint32_t v = r.load();
                while (v != 0 && !r.compare_exchange_weak(v, v - 1)) {
                }
            }
        }
        if (CDProc proc = gCDProc.load())
            proc();
    }
    gCDExited.store(true);
    return 0;
}

}  // namespace

MgErr DevRegisterDriver(Path_t** file, ExtCodeHeader* code) {
    if (!FIsAbsPath(file))
        return mgArgErr;
    ThMutexLock lock(gOpenDriversMutex);
    for (auto it = gRegisteredDrivers.begin(); it != gRegisteredDrivers.end(); ++it) {
        if (FPathEqual(it->file, file)) {
            FDestroyPath(&it->file);
            gRegisteredDrivers.erase(it);
            break;
        }
    }
    if (!code)
        return mgNoErr;
    Path_t** copy = file;
    if (MgErr err = FPathToPath(&copy))
        return err;
    try {
        gRegisteredDrivers.push_back({copy, code});
    } catch (std::bad_alloc const&) {
        FDestroyPath(&copy);
        return mFullErr;
    }
    return mgNoErr;
}

bool CDMgrThreadRunning() {
    return !gCDExited.load();
}

extern "C" {

MgErr DevInit(void) {
    gOpenDrivers = DSNewHClr(kHObjListHeader);
    if (!gOpenDrivers)
        return mFullErr;
    if (MgErr err = ThMutexCreate(&gOpenDriversMutex, "gOpenDriversMutex"))
        return err;
    return ThMutexCreate(&gSigHandlersMutex, "gSigHandlersMutex");
}

void DevUninit(void) {
    for (;;) {
        DevRef_t** dev = nullptr;
        {
            ThMutexLock lock(gOpenDriversMutex);
            if (!gOpenDrivers || OpenCount() == 0)
                break;
            dev = OpenDevice(OpenCount() - 1);
        }
        if (DevClose(dev) != mgNoErr) {
            // Still in use: the device stays, so that nothing it uses is freed.
            ThMutexLock lock(gOpenDriversMutex);
            HObjListSearchDelete(gOpenDrivers, dev);
        }
    }
    ThMutexDestroy(gSigHandlersMutex);
    gSigHandlersMutex = nullptr;
    ThMutexDestroy(gOpenDriversMutex);
    gOpenDriversMutex = nullptr;
    DSDisposeHandle(gOpenDrivers);
    gOpenDrivers = nullptr;
}

DevRef_t** DevOpen(unsigned char const* name, int16_t unit, MgErr* err) {
    MgErr ignored = mgNoErr;
    if (!err)
        err = &ignored;
    *err = mgNoErr;
    if (!name) {
        *err = mgArgErr;
        return nullptr;
    }
    DevRef_t rec{};
    std::memcpy(rec.name, name, name[0] + 1u);
    rec.unit = unit;
    DevRef_t* recPtr = &rec;
    DevRef_t** key = &recPtr;

    ThMutexLock lock(gOpenDriversMutex);
    if (!gOpenDrivers) {
        *err = mFullErr;
        return nullptr;
    }
    int32_t at = Search(key, CompareNameAndUnit);
    if (at >= 0)
        return OpenDevice(at);
    auto dev = reinterpret_cast<DevRef_t**>(DSNewHClr(sizeof(DevRef_t)));
    if (!dev) {
        *err = mFullErr;
        return nullptr;
    }
    int32_t sameName = Search(key, CompareName);
    Report(__LINE__) << "BinSearch of handle " << DbgFmtPtr(gOpenDrivers) << " returns " << sameName;
    rec.driver = sameName >= 0 ? (*OpenDevice(sameName))->driver : LoadDRVR(name);
    *err = kDevDriverFailed;
    if (rec.driver) {
        auto* table = static_cast<DevDriverTable*>(rec.driver->driverTable);
        rec.open = table->open;
        rec.request = table->request;
        rec.poll = table->poll;
        rec.close = table->close;
        if (ThMutexCreate(&rec.lock, "DevRef") == mgNoErr) {
            **dev = rec;
            if (rec.open(dev, unit) == 0) {
                ++rec.driver->driverOpenCount;
                *err = HObjListInsert(gOpenDrivers, dev, ~at);
                if (*err == mgNoErr)
                    return dev;
                rec.close(unit);
                --rec.driver->driverOpenCount;
            }
            ThMutexDestroy(rec.lock);
        }
        if (rec.driver->driverOpenCount == 0)
            UnloadDRVR(rec.driver);
    }
    DSDisposeHandle(reinterpret_cast<UHandle>(dev));
    return nullptr;
}

int32_t DevWrtRd(DevRef_t** dev, DevParamBlock* pb, int32_t write, int32_t async, Occurrence occ) {
    return Issue(dev, pb, write ? kDevOpWrite : kDevOpRead, async != 0, occ);
}

int32_t DevCtrlStat(DevRef_t** dev, DevParamBlock* pb, int32_t control, int32_t async, Occurrence occ) {
    return Issue(dev, pb, control ? kDevOpControl : kDevOpStatus, async != 0, occ);
}

MgErr DevAbort(DevRef_t** dev, DevParamBlock* pb, int32_t) {
    if (!pb)
        return kDevNoParamBlock;
    {
        ThMutexLock lock(gOpenDriversMutex);
        if (!IsOpen(dev))
            return kDevNotOpen;
    }
    // Out of the list first: the abort request rewrites the block's link.
    Unlink(dev, pb);
    if (Issue(dev, pb, kDevOpAbort, false, 0) == kDevNotOpen)
        return kDevNotOpen;
    Unlink(dev, pb);
    return mgNoErr;
}

void ProdDriver(DevRef_t** dev) {
    if (!Enter(dev))
        return;
    ThMutexAcquire((*dev)->lock);
    if ((*dev)->poll((*dev)->unit))
        CompletionScan(dev);
    ThMutexRelease((*dev)->lock);
    Leave(dev);
}

MgErr DevClose(DevRef_t** dev) {
    ThMutexAcquire(gOpenDriversMutex);
    if (!IsOpen(dev)) {
        ThMutexRelease(gOpenDriversMutex);
        return kDevNotOpen;
    }
    ++(*dev)->busy;
    for (int32_t step = 0;; ++step) {
        while (DevParamBlock* pb = (*dev)->pending) {
            ThMutexRelease(gOpenDriversMutex);
            DevAbort(dev, pb, 0);
            ThMutexAcquire(gOpenDriversMutex);
        }
        --(*dev)->busy;
        if (!(*dev)->pending && (*dev)->busy == 0)
            break;
        if (step == kCloseSteps) {
            ThMutexRelease(gOpenDriversMutex);
            Report(__LINE__, kDWarnInternal) << "DevClose: threads still inside the driver";
            return kDevDriverFailed;
        }
        ThMutexRelease(gOpenDriversMutex);
        WSleep(kCloseStepMs);
        ThMutexAcquire(gOpenDriversMutex);
        ++(*dev)->busy;
    }
    // Out of the list before the driver closes it, so that no request starts meanwhile.
    HObjListSearchDelete(gOpenDrivers, dev);
    ExtCodeHeader* driver = (*dev)->driver;
    bool last = --driver->driverOpenCount == 0;
    DevCloseProc close = (*dev)->close;
    int16_t unit = (*dev)->unit;
    ThMutexRelease(gOpenDriversMutex);
    int16_t result = close(unit);
    if (last) {
        ThMutexLock lock(gOpenDriversMutex);
        if (driver->driverOpenCount == 0)
            UnloadDRVR(driver);
    }
    DisposeDevice(dev);
    return result ? MgErr{kDevDriverFailed} : MgErr{mgNoErr};
}

MgErr SetSignalHandler(int32_t, void*, void*) {
    return mgNotSupported;
}

MgErr CDMgrInit(void) {
    ReadHardWaitSettings();
    if (gCDInited)
        return mgNoErr;
    ReadCDIntervalTicks(&gCDRIntervalTicks);
    if (gCDRIntervalTicks < 0)
        gCDRIntervalTicks = kDefaultIntervalTicks;
    if (OccCountdownBlock* block = OccGetCountdownBlock())
        block->countdown.store(&gCDReg);
    gCDExit.store(false);
    gCDExited.store(false);
    MgErr err = ThThreadCreate(&gThCountDownThread, CountdownThread,
                               reinterpret_cast<void*>(static_cast<intptr_t>(gCDRIntervalTicks)),
                               "Zembrol Countdown Thread");
    if (err)
        gCDExited.store(true);
    gCDStarted = err == mgNoErr;
    ReadUseAsyncDeviceCalls(&gMGConfigSettings[kUseAsyncDeviceCallsWord]);
    gCDInited = true;
    return err;
}

void CDMgrFinish(void) {
    if (!gCDInited)
        return;
    gCDInited = false;
    if (gCDStarted) {
        gCDExit.store(true);
        for (int32_t i = 0; i < kFinishSteps && !gCDExited.load(); ++i)
            WSleep(kFinishStepMs);
        if (!gCDExited.load())
            Report(__LINE__) << "CDMgrFinish: countdown thread stalled";
        gCDStarted = false;
    }
    ThThreadDestroy(gThCountDownThread);
    gThCountDownThread = nullptr;
}

MgErr CDSetProc(CDProc proc) {
    gCDProc.store(proc);
    return mgNoErr;
}

void CDSetSecondRegister(uint32_t* reg) {
    if (OccCountdownBlock* block = OccGetCountdownBlock())
        block->secondCountdown.store(reg);
}

}  // extern "C"
