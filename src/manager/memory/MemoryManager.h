// The memory manager: relocatable blocks reached through handles and fixed
// blocks reached through plain pointers, all in the process's one zone.
//
// A handle is the address of a master pointer; the master pointer holds the
// address of the data. A resize may move the data, never the master pointer.
// The DS (data space) and AZ (application zone) families behave the same and
// work on the same zone.
#pragma once

#include <atomic>
#include <cstdint>
#include <memory>

#include "manager/report/MgErr.h"

typedef unsigned char uChar;
typedef uChar* UPtr;
typedef uChar** UHandle;
typedef UHandle DSHandle;

// Filled by DSMemStats; values this host cannot supply stay 0.
struct MemStatsRecord {
    int32_t totFreeSize;
    int32_t maxFreeSize;
    int32_t nFreeBlocks;
    int32_t totAllocSize;
    int32_t maxAllocSize;
    int32_t nPointers;
    int32_t nUnlockedHdls;
    int32_t nLockedHdls;
    int32_t reserved[4];
};

// Called with the byte count of every allocation that fails.
typedef void (*MemFullProcPtr)(uint32_t bytes);
// Called after every ClearMem and MoveBlock when installed.
typedef void (*MemoryCheckFunc)(void);

class AllocTracker;
class ZBMGAppInterface;

extern "C" {

UHandle DSNewHandle(uint32_t size);
UHandle DSNewHClr(uint32_t size);
UPtr DSNewPtr(uint32_t size);
UPtr DSNewPClr(uint32_t size);
MgErr DSDisposeHandle(UHandle h);
MgErr DSDisposePtr(UPtr p);
int32_t DSGetHandleSize(UHandle h);
MgErr DSSetHandleSize(UHandle h, uint32_t size);
MgErr DSSetHSzClr(UHandle h, uint32_t size);
MgErr DSSetHandleSizeOrNewHandle(UHandle* hp, uint32_t size);
MgErr DSSetHSzClrOrNewHClr(UHandle* hp, uint32_t size);
MgErr DSCopyHandle(UHandle* dst, UHandle src);
MgErr DSHandToHand(UHandle* hp);
MgErr DSSetHandleFromPtr(UHandle* hp, void const* src, uint32_t n);
MgErr DSSetOrDisposeHandleFromPtr(UHandle* hp, void const* src, uint32_t n);
MgErr DSNewHandleFromPtr(void const* src, UHandle* hp, uint32_t n);
MgErr DSSetHandleFromPtrCopy(void const* src, UHandle h, uint32_t n);
MgErr DSAppendPtr(void const* src, UHandle h, uint32_t n);
MgErr DSAppendHandle(UHandle src, UHandle dst);
MgErr DSDisposeHandleAndNull(UHandle* hp);
UHandle DSRecoverHandle(void const* data);
MgErr DSCheckHandle(UHandle h);
int32_t DSHandleIsValid(UHandle h);
MgErr DSCheckPtr(void const* p);
MgErr DSHeapCheck(int32_t verbose);
int32_t DSMaxMem(void);
MgErr DSMemStats(MemStatsRecord* stats);
MgErr DSHeapCheckIfChecking(void);

UHandle AZNewHandle(uint32_t size);
UHandle AZNewHClr(uint32_t size);
UPtr AZNewPtr(uint32_t size);
UPtr AZNewPClr(uint32_t size);
MgErr AZDisposeHandle(UHandle h);
MgErr AZDisposePtr(UPtr p);
int32_t AZGetHandleSize(UHandle h);
MgErr AZSetHandleSize(UHandle h, uint32_t size);
MgErr AZSetHSzClr(UHandle h, uint32_t size);
UHandle AZRecoverHandle(void const* data);
MgErr AZHeapCheck(int32_t verbose);
MgErr AZCheckHandle(UHandle h);
MgErr AZCheckPtr(void const* p);
int32_t AZMaxMem(void);
MgErr AZMemStats(MemStatsRecord* stats);
MgErr AZHandToHand(UHandle* hp);
MgErr AZCopyHandle(UHandle* dst, UHandle src);
MgErr AZSetHandleFromPtr(UHandle* hp, void const* src, uint32_t n);
MgErr AZNewHandleFromPtr(void const* src, UHandle* hp, uint32_t n);
MgErr AZSetHandleFromPtrCopy(void const* src, UHandle h, uint32_t n);
MgErr AZAppendPtr(void const* src, UHandle h, uint32_t n);
MgErr AZAppendHandle(UHandle src, UHandle dst);
// Handles are never locked or purged: 0 (3) and 1 (0) for a valid (invalid) handle.
MgErr AZHLock(UHandle h);
MgErr AZHUnlock(UHandle h);
int32_t AZHPurge(UHandle h);
int32_t AZHNoPurge(UHandle h);

void ClearMem(void* p, uint32_t n);
// Overlapping blocks are allowed in either direction.
void MoveBlock(void const* src, void* dst, uint32_t n);
void SwapBlock(void* a, void* b, uint32_t n);
// 0 when the first n bytes are equal, else the difference of the first differing
// bytes as unsigned values (a minus b).
int32_t BlockCmp(void const* a, void const* b, int32_t n);

// The four zone counters, in order: new handles, C-heap allocations, resizes,
// resizes that moved the block.
void MemSetCounters(uint32_t const* counters);
void MemGetCounters(uint32_t* counters);
void ForcedHeapCheck(void);
void SetMemoryCheckFunc(MemoryCheckFunc func);

}  // extern "C"

// Start-up and teardown, called by the base layer's initialisation.
MgErr MemManagerInit(MemFullProcPtr memFullProc);
void MemManagerUninit();
bool MemManagerIsInitialized();

// Memory checking ("memoryChecking") and high-water-mark mode ("CheckHighWaterMarks").
extern std::atomic<bool> gMemoryDebugger;
extern std::atomic<bool> gCheckHighWaterMarks;

// Installs the allocation trackers of handles and of fixed pointers (either may be
// null); the manager owns them from then on and disposes them at teardown.
void MemSetTrackers(AllocTracker* handles, AllocTracker* pointers);
// Tracking of new items; on by default.
void MemSetTracking(bool on);
// While on, taking the zone lock logs user events 514 and 516 (the trace tool's switch).
void MemSetDetailedLogging(bool on);
// Logs one user event of the event trace; the diagnostics install theirs at
// start-up. Without one, detailed logging logs nothing.
typedef void (*MemUserEventProc)(int32_t number);
void MemSetUserEventLog(MemUserEventProc log);

// Test hook: after `after` more C-heap requests of the zone, the next `count` fail.
void MemInjectAllocFailures(uint32_t count, uint32_t after = 0);

void SetMGApp(ZBMGAppInterface* app);
ZBMGAppInterface* GetMGApp();

// The owner of one pointer block, disposed with it.
struct ZBPtrDisposer {
    void operator()(uChar* p) const { DSDisposePtr(p); }
};
using ZBPtrBlock = std::unique_ptr<uChar, ZBPtrDisposer>;

// The holder of one handle, disposed with the holder.
class ZBHandle {
public:
    ZBHandle() = default;
    explicit ZBHandle(UHandle h) : m_handle(h) {}
    ~ZBHandle();
    ZBHandle(ZBHandle const&) = delete;
    ZBHandle& operator=(ZBHandle const&) = delete;

    // A holder that already holds a handle reports; the new handle replaces it.
    void Attach(UHandle h);
    UHandle Detach();
    UHandle Get() const { return m_handle; }

private:
    UHandle m_handle = nullptr;
};
