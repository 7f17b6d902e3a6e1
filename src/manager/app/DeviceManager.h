// Devices served by drivers, and the countdown thread.
//
// A device is opened by name and unit; its driver passes read, write,
// control, status and abort requests on, is polled for completion and
// closed. Requests that complete later fire their occurrence.
//
// Drivers on this host are registered under the path of the driver file a
// target would read; a driver named like the device is looked for in
// "/c/ql-rt/system" and then in the folder of "ZEMBROLRTDir". Requests asked
// to complete asynchronously may do so only with "useAsyncDeviceCalls"
// (word 30 of the base settings).
//
// The countdown thread "Zembrol Countdown Thread" counts the countdown
// registers down at a fixed interval and calls an optional procedure.
#pragma once

#include <atomic>
#include <cstddef>
#include <cstdint>

#include "manager/app/ExternalCode.h"
#include "manager/path/PathManager.h"
#include "manager/report/MgErr.h"
#include "manager/report/ThMutex.h"
#include "manager/threads/OccurrenceManager.h"

enum {
    kDevNotOpen = 36,        // the handle is not an open device
    kDevDriverFailed = 37,   // the driver failed or could not be loaded
    kDevNoParamBlock = 38
};

enum : int32_t { kDevOpAbort = 0, kDevOpRead = 2, kDevOpWrite = 3, kDevOpControl = 4, kDevOpStatus = 5 };
enum : int16_t { kDevDone = 0, kDevPending = 1 };

inline constexpr uint32_t kDrvrMagic = 0x44525652;  // 'DRVR'
inline constexpr char kDevSystemFolder[] = "/c/ql-rt/system";

// A request, in the caller's memory and shared with the driver; the fields
// that follow it belong to the caller and the driver.
struct DevParamBlock {
    uint32_t reserved;
    int16_t unit;
    int16_t spare;
    DevParamBlock* next;  // the pending list
    Occurrence occurrence;
    int32_t operation;
    int16_t status;  // 0 done, 1 pending, else the driver's error
};

static_assert(sizeof(void*) != 4 || (offsetof(DevParamBlock, next) == 8 &&
                                     offsetof(DevParamBlock, occurrence) == 12 &&
                                     offsetof(DevParamBlock, status) == 20),
              "the block's layout is shared with drivers");

struct DevRef_t;

typedef int16_t (*DevOpenProc)(DevRef_t** device, int16_t unit);
typedef void (*DevRequestProc)(DevParamBlock* pb);
typedef int32_t (*DevPollProc)(int16_t unit);
typedef int16_t (*DevCloseProc)(int16_t unit);

// What a driver's first dispatch procedure returns.
struct DevDriverTable {
    DevOpenProc open;
    DevRequestProc request;
    DevPollProc poll;
    DevCloseProc close;
};
typedef DevDriverTable* (*DevDriverTableProc)(void);

// A device record, held in a handle (DevRef_t**), which names the device.
struct DevRef_t {
    unsigned char name[256];  // Pascal string
    int16_t unit;
    int16_t reserved;
    ExtCodeHeader* driver;
    DevOpenProc open;
    DevCloseProc close;
    DevPollProc poll;
    DevRequestProc request;
    DevParamBlock* pending;
    ThMutex lock;  // held around each request and poll call
    int32_t busy;  // threads inside the driver for this device
};

typedef void (*CDProc)(void);

// "CDIntervalTicks": the countdown interval in clock ticks.
extern int32_t gCDRIntervalTicks;
// The first countdown register. Compiled code and the kernel read it on other
// threads and device records keep its address: it stays a plain word, reached
// atomically through these two.
extern uint32_t gCDReg;
inline uint32_t CDRegLoad() {
    return std::atomic_ref<uint32_t>(gCDReg).load(std::memory_order_relaxed);
}
inline void CDRegStore(uint32_t value) {
    std::atomic_ref<uint32_t>(gCDReg).store(value, std::memory_order_relaxed);
}

extern "C" {

MgErr DevInit(void);
void DevUninit(void);
DevRef_t** DevOpen(unsigned char const* name, int16_t unit, MgErr* err);
int32_t DevWrtRd(DevRef_t** dev, DevParamBlock* pb, int32_t write, int32_t async, Occurrence occ);
int32_t DevCtrlStat(DevRef_t** dev, DevParamBlock* pb, int32_t control, int32_t async, Occurrence occ);
MgErr DevClose(DevRef_t** dev);
MgErr DevAbort(DevRef_t** dev, DevParamBlock* pb, int32_t flag);
void ProdDriver(DevRef_t** dev);
MgErr SetSignalHandler(int32_t signal, void* handler, void* data);

MgErr CDMgrInit(void);
void CDMgrFinish(void);
MgErr CDSetProc(CDProc proc);
void CDSetSecondRegister(uint32_t* reg);

}  // extern "C"

// Makes the driver code with a 'DRVR' header known as the driver file at the
// path (a copy is kept); null code removes it. The caller keeps the code alive
// while it is registered.
MgErr DevRegisterDriver(Path_t** file, ExtCodeHeader* code);
// True while the countdown thread runs.
bool CDMgrThreadRunning();
