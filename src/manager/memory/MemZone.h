// One memory zone: its master-pointer blocks, the handles' data blocks and the
// fixed pointers it hands out. The process's zone is gMemZone; tests and tools
// may make private ones.
//
// Master pointers are pointer-sized words in one of three states:
//   in use: the data address (bit 0 clear);
//   free: the next free master pointer with bit 0 set (the last one holds 1);
//   taken but not bound: 0.
// A handle's data block is a header followed by the data; the header holds the
// size and the address of the owning master pointer.
#pragma once

#include <atomic>
#include <cstddef>
#include <cstdint>

#include "manager/memory/MemoryManager.h"
#include "manager/report/ThMutex.h"

// Aligned so that the data after it keeps the C heap's 16-byte alignment.
struct alignas(16) MemBlockHeader {
    uint32_t size;
    uintptr_t* master;
};

inline constexpr uint32_t kMemHeaderSize = sizeof(MemBlockHeader);
static_assert(kMemHeaderSize >= 2 * sizeof(void*) && kMemHeaderSize % 16 == 0);

// The largest data size whose block size still fits in 32 bits.
inline constexpr uint32_t kMemMaxDataSize = UINT32_MAX - kMemHeaderSize;

class MemZoneRec {
public:
    static constexpr int32_t kMastersPerBlock = 10000;
    static constexpr int32_t kInitialBlocks = 5;

    enum Counter { kNewHandles, kAllocations, kResizes, kMoves, kCounterCount };

    // A zone with `blocks` master-pointer blocks (free master pointers in
    // ascending address order); null when memory is short.
    static MemZoneRec* New(MemFullProcPtr memFull, int32_t blocks);
    // Teardown: writes the trackers' leak reports, reports and frees every
    // handle still allocated, frees the zone and reports the totals. Null is
    // a zone without handles.
    static void Delete(MemZoneRec* zone);

    // Lets every thread keep a small stock of this zone's free master pointers
    // (the process zone). Off under memory checking, which sees every take.
    void EnableThreadStock();

    // The lock guarding the chains and counts; null while there is none.
    void SetRights(ThMutex rights) { m_rights = rights; }
    // Installs trackers (the zone owns them and disposes the ones replaced).
    void SetTrackers(AllocTracker* handles, AllocTracker* pointers);
    void SetTracking(bool on) { m_tracking.store(on, std::memory_order_relaxed); }

    UHandle NewHandle(uint32_t size, bool clear);
    MgErr DisposeHandle(UHandle h);
    UPtr NewPtr(uint32_t size, bool clear);
    MgErr DisposePtr(UPtr p);

    // True when h is an in-use master pointer of this zone. Takes no lock.
    bool IsValid(UHandle h);
    // The data size of a valid handle.
    static uint32_t SizeOf(UHandle h);
    // Resizes a valid handle of oldSize bytes; 0 or 2.
    MgErr Resize(UHandle h, uint32_t oldSize, uint32_t size, bool clear);
    // The handle whose master pointer holds `data`, or null.
    UHandle Recover(void const* data);

    // Master-block chain and free-chain check under the lock: 0 or 74.
    MgErr CheckChains();
    // 0 at once while another heap check runs; else CheckChains, the statistics
    // reports when verbose, and a 2-byte fixed-pointer round trip.
    MgErr HeapCheck(bool verbose);

    void GetCounters(uint32_t* out) const;
    void SetCounters(uint32_t const* in);

    // Process-wide switches.
    static void SetDetailedLogging(bool on) { s_detailedLogging.store(on, std::memory_order_relaxed); }
    static void SetUserEventLog(MemUserEventProc log) { s_userEventLog.store(log); }
    static void InjectAllocFailures(uint32_t count) { s_injectedFailures.store(count, std::memory_order_relaxed); }
    // What this host knows of the system memory partition: nothing, so all zero.
    static void FillStats(MemStatsRecord* stats);

private:
    struct MasterBlock {
        MasterBlock* link;
        uintptr_t masters[kMastersPerBlock];
    };
    class Lock;

    struct Stock {
        uint32_t serial;
        MemZoneRec* zone;
        uintptr_t* head;
        int32_t count;
    };
    struct StockReturn;
    static constexpr int32_t kStockBatch = 64;

    explicit MemZoneRec(MemFullProcPtr memFull)
        : m_memFull(memFull), m_serial(s_lastSerial.fetch_add(1, std::memory_order_relaxed) + 1) {}

    static bool TakeInjectedFailure();
    void* HeapAlloc(size_t n, bool clear);
    void* HeapRealloc(void* block, size_t n);
    void MemFull(size_t n) const;
    void Bump(Counter c);

    static uintptr_t* Next(uintptr_t const* mp);
    int32_t TakeFree(int32_t n, uintptr_t** head);
    void GiveFree(uintptr_t* head, uintptr_t* tail, int32_t n);
    int32_t Fill(int32_t n, uintptr_t** head);
    static uintptr_t* Nth(uintptr_t* head, int32_t i);
    bool UsesStock() const;
    Stock& StockFor();
    uintptr_t* TakeMaster();
    void ReturnMaster(uintptr_t* mp);
    void LinkBlock(MasterBlock* b);
    void FreeBlocks();
    void VerifyFreeChain() const;
    static bool InBlock(MasterBlock const* b, uintptr_t a);
    bool Holds(UHandle h);

    // Fields apart from each other's cache lines: those read without the lock,
    // those changed under it, and the counters bumped by every thread.
    static constexpr size_t kLine = 64;
    static constexpr int kCounterShards = 16;
    struct alignas(kLine) CounterShard {
        std::atomic<uint32_t> counts[kCounterCount] = {};
    };

    alignas(kLine) std::atomic<MasterBlock*> m_chain{nullptr};
    std::atomic<MasterBlock*> m_cache[2] = {};
    ThMutex m_rights = nullptr;
    MemFullProcPtr m_memFull;
    std::atomic<AllocTracker*> m_handleTracker{nullptr};
    std::atomic<AllocTracker*> m_pointerTracker{nullptr};
    std::atomic<bool> m_tracking{true};
    bool m_stocked = false;
    const uint32_t m_serial;

    alignas(kLine) uintptr_t* m_freeHead = nullptr;
    int32_t m_blockCount = 0;
    int32_t m_freeCount = 0;

    // Each thread bumps the shard it was given; a counter is the sum of its shards.
    CounterShard m_counterShards[kCounterShards];

    static std::atomic<uint32_t> s_cacheCounter;
    static std::atomic<bool> s_heapCheckBusy;
    static std::atomic<bool> s_detailedLogging;
    static std::atomic<MemUserEventProc> s_userEventLog;
    static std::atomic<uint32_t> s_injectedFailures;
    static std::atomic<uint32_t> s_lastSerial;
    static thread_local Stock t_stock;
    static thread_local StockReturn t_stockReturn;
    static thread_local uint32_t t_counterShard;  // the shard index plus 1; 0 before the first bump
    static std::atomic<uint32_t> s_lastShard;
    // The serial of the zone whose stocks are live (0 when none).
    static std::atomic<uint32_t> s_stockSerial;
};
