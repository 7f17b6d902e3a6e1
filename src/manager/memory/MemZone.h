// One memory zone: its master-pointer blocks, the handles' data blocks and the
// fixed pointers it hands out. The process's zone is gMemZone; tests and tools
// may make private ones.
//
// Master pointers are pointer-sized words in one of three states:
//   in use: the data address (bit 0 clear);
//   free: the next free master pointer with bit 0 set (the last one holds 1);
//   taken but not bound: 0.
// A handle's data block is a header followed by the data; the header holds the
// size, the data bytes the block has room for and the address of the owning
// master pointer.
#pragma once

#include <atomic>
#include <bit>
#include <cstddef>
#include <cstdint>

#include "manager/memory/MemoryManager.h"
#include "manager/report/ThMutex.h"

#if defined(__SANITIZE_ADDRESS__)
#define ZB_ADDRESS_SANITIZED 1
#elif defined(__has_feature)
#if __has_feature(address_sanitizer)
#define ZB_ADDRESS_SANITIZED 1
#endif
#endif

// Aligned so that the data after it keeps the C heap's 16-byte alignment.
struct alignas(16) MemBlockHeader {
    uint32_t size;
    uint32_t room;
    uintptr_t* master;
};

inline constexpr uint32_t kMemHeaderSize = sizeof(MemBlockHeader);
static_assert(kMemHeaderSize >= 2 * sizeof(void*) && kMemHeaderSize % 16 == 0);

// The largest data size whose block, header included, a handle's signed
// 32-bit size word can still state.
inline constexpr uint32_t kMemMaxDataSize = INT32_MAX - kMemHeaderSize;

class MemZoneRec {
public:
    static constexpr int32_t kMastersPerBlock = 10000;
    static constexpr int32_t kInitialBlocks = 5;

    enum Counter { kNewHandles, kAllocations, kResizes, kMoves, kCounterCount };

    // Under the address sanitizer every data block goes back to the C heap at
    // once and is made to its exact size, so that the sanitizer sees a disposed
    // handle's data used, or a handle's data overrun.
#if defined(ZB_ADDRESS_SANITIZED)
    static constexpr bool kStockDataBlocks = false;
#else
    static constexpr bool kStockDataBlocks = true;
#endif
    // Blocks that grow beyond the stocked sizes take half again as much room
    // as they had, so that a handle grown step by step moves a few times
    // only; not under the address sanitizer.
    static constexpr bool kGrowthRoom = kStockDataBlocks;

    // A zone with `blocks` master-pointer blocks (free master pointers in
    // ascending address order); null when memory is short.
    static MemZoneRec* New(MemFullProcPtr memFull, int32_t blocks);
    // Teardown: writes the trackers' leak reports, reports and frees every
    // handle still allocated, frees the zone and reports the totals. Null is
    // a zone without handles.
    static void Delete(MemZoneRec* zone);

    // Lets every thread keep a small stock of this zone's free master pointers
    // and of free small data blocks (the process zone). Off under memory
    // checking, which sees every take.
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
    bool IsValid(UHandle h) { return Holds(h); }
    // The check of h against the two blocks where the validity check last
    // found handles, without a call: 1 valid, 0 invalid, -1 not known there.
    int CachedHold(UHandle h) const {
        uintptr_t const a = reinterpret_cast<uintptr_t>(h);
        for (auto const& entry : m_cache) {
            MasterBlock const* b = entry.load(std::memory_order_acquire);
            if (b && InBlock(b, a))
                return InUse(MasterWord(h)) ? 1 : 0;
        }
        return -1;
    }
    // CachedHold(h) == 1 and LinkedData(h) in one, the master word read once:
    // the data of h, its size in *size, when h lies in one of the two cached
    // master blocks, its master pointer is in use and the data block it holds
    // names h as its master; null otherwise (also when h is not known there).
    // Nothing is read through h before h is found inside a cached block.
    UPtr CachedLinkedData(UHandle h, uint32_t* size) const {
        uintptr_t const a = reinterpret_cast<uintptr_t>(h);
        MasterBlock const* const first = m_cache[0].load(std::memory_order_acquire);
        if (!(first && InBlock(first, a))) {
            MasterBlock const* const second = m_cache[1].load(std::memory_order_acquire);
            if (!(second && InBlock(second, a)))
                return nullptr;
        }
        return LinkedData(h, size);
    }
    // The data of h, its size in *size, when its master pointer is in use and
    // the data block it holds names h as its master, without a look at the
    // master blocks; null otherwise. For an h that points to a readable word.
    static UPtr LinkedData(UHandle h, uint32_t* size) {
        uintptr_t const word = MasterWord(h);
        if (!InUse(word))
            return nullptr;
        auto const* header = reinterpret_cast<MemBlockHeader const*>(word - kMemHeaderSize);
        if (header->master != reinterpret_cast<uintptr_t const*>(h))
            return nullptr;
        *size = header->size;
        return reinterpret_cast<UPtr>(word);
    }
    // The data size of a valid handle.
    static uint32_t SizeOf(UHandle h) {
        return reinterpret_cast<MemBlockHeader const*>(MasterWord(h) - kMemHeaderSize)->size;
    }
    // Resizes a valid handle of oldSize bytes; 0 or 2.
    MgErr Resize(UHandle h, uint32_t oldSize, uint32_t size, bool clear);
    // Resize's growth of a handle within its data block's room, for a handle
    // LinkedData gave the data of: the new size set (the bytes past the old
    // size as they were) and counted as a resize. False, with nothing done,
    // when the size is not larger, lies past the room, or while failures are
    // injected (Resize then decides).
    bool GrowInRoom(UHandle h, uint32_t size);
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
    static void InjectAllocFailures(uint32_t count, uint32_t after) {
        s_injectionSkip.store(after, std::memory_order_relaxed);
        s_injectedFailures.store(count, std::memory_order_relaxed);
    }
    // What this host knows of the system memory partition: nothing, so all zero.
    static void FillStats(MemStatsRecord* stats);

private:
    friend class HandleRun;
    struct MasterBlock {
        MasterBlock* link;
        uintptr_t masters[kMastersPerBlock];
    };
    class Lock;

    // Data blocks of up to kStockedDataMax bytes are made with room for the
    // largest size of their class, so that a freed one serves any size of it.
    static constexpr uint32_t kClassStep = 16;
    static constexpr int kBlockClasses = 17;  // 0, 1-16, 17-32, ..., 241-256 bytes
    static constexpr uint32_t kStockedDataMax = (kBlockClasses - 1) * kClassStep;
    // The room of the free blocks a thread keeps, all classes together:
    // enough for the strings of a large array copied and freed again.
    static constexpr uint32_t kStockedBytes = 512 * 1024;

    struct Stock {
        uint32_t serial;
        MemZoneRec* zone;
        uintptr_t* head;  // free master pointers, chained as in the free chain
        int32_t count;
        // Free data blocks of each class, chained through their master links.
        MemBlockHeader* blocks[kBlockClasses];
        uint32_t blockBytes;  // the room of the blocks held

        void FreeBlocks();
    };
    struct StockReturn;
    static constexpr int32_t kStockBatch = 64;
    // The free master pointers a thread keeps before it gives a batch back:
    // as many as the handles of a large array freed and made again.
    static constexpr int32_t kStockMastersMax = 16384;

    explicit MemZoneRec(MemFullProcPtr memFull)
        : m_memFull(memFull), m_serial(s_lastSerial.fetch_add(1, std::memory_order_relaxed) + 1) {}

    static bool TakeInjectedFailure();
    void* HeapAlloc(size_t n, bool clear, size_t room = 0);
    void* HeapRealloc(void* block, size_t* n, size_t least);
    static size_t BlockRoom(uint32_t size);
    // The block bytes for a block with room for oldRoom data bytes grown to size.
    static size_t GrownRoom(uint32_t oldRoom, uint32_t size);
    // An empty block still has room for data, so that its data address lies
    // inside the block: a leak checker sees the block of a live empty handle
    // referenced by its master pointer.
    static int ClassOf(uint32_t size) { return size ? int((size + kClassStep - 1) / kClassStep) : 1; }
    static uint32_t ClassRoom(int blockClass) { return kMemHeaderSize + uint32_t(blockClass) * kClassStep; }
    MemBlockHeader* NewBlock(Stock* stock, uint32_t size, bool clear);
    // The stock's free block of the class made one of size bytes; PopBlock
    // also counts it as an allocation.
    static MemBlockHeader* UnstockBlock(Stock& stock, int blockClass, uint32_t size, bool clear);
    MemBlockHeader* PopBlock(Stock& stock, int blockClass, uint32_t size, bool clear);
    // Keeps a freed block in the stock; false when its size is not stocked
    // or the stock is full.
    static bool StockBlock(Stock& stock, MemBlockHeader* block);
    static void FreeBlock(Stock* stock, MemBlockHeader* block);
    // Makes the master pointer and the data block one handle; Bind also counts
    // it and reports it to the tracker (Counted).
    static UHandle Join(uintptr_t* mp, MemBlockHeader* header, uint32_t size);
    UHandle Counted(UHandle h, uint32_t size);
    UHandle Bind(uintptr_t* mp, MemBlockHeader* header, uint32_t size);
    UHandle NewHandleGeneral(Stock* stock, uint32_t size, bool clear);
    // For a run of handles made and disposed by the calling thread
    // (HandleRun): its stock when both take no further check, else null (no
    // stock, a tracker, the memory debugger, injected failures).
    Stock* StockForRun();
    // A handle of size bytes from a stock, not counted; null when the stock
    // has no piece for it.
    static UHandle NewFromStock(Stock& stock, uint32_t size, bool clear);
    // Disposes a valid handle into that stock; its data size, or -1 when the
    // stock cannot take it or the handle is not known valid without a walk.
    int64_t DisposeToStock(Stock& stock, UHandle h);
    // The new handles and allocations of a run.
    void BumpRun(uint32_t made);
    // The tracker calls, kept out of the paths that run without a tracker.
    [[gnu::noinline]] void TrackNew(AllocTracker* tracker, UHandle h, uint32_t size);
    [[gnu::noinline]] static void TrackRelease(AllocTracker* tracker, UHandle h);
    void MemFull(size_t n) const;
    void Bump(Counter c, uint32_t by = 1);

    static uintptr_t* Next(uintptr_t const* mp);
    int32_t TakeFree(int32_t n, uintptr_t** head);
    void GiveFree(uintptr_t* head, uintptr_t* tail, int32_t n);
    int32_t Fill(int32_t n, uintptr_t** head);
    static uintptr_t* Nth(uintptr_t* head, int32_t i);
    // The calling thread's stock when this zone stocks, else null.
    Stock* StockFor();
    [[gnu::noinline]] Stock* RenewStock();
    static uintptr_t* PopMaster(Stock& stock);
    uintptr_t* TakeMaster(Stock* stock);
    void ReturnMaster(Stock* stock, uintptr_t* mp);
    static void PushMaster(Stock& stock, uintptr_t* mp);
    void GiveBatch(Stock& stock);
    void LinkBlock(MasterBlock* b);
    void FreeBlocks();
    void VerifyFreeChain() const;
    // A master pointer of b lies after its link word, no further than
    // kMastersPerBlock words past it, on a whole word.
    static bool InBlock(MasterBlock const* b, uintptr_t a) {
        static_assert(offsetof(MasterBlock, masters) == sizeof(uintptr_t));
        uintptr_t index = a - reinterpret_cast<uintptr_t>(b) - sizeof(uintptr_t);  // wraps below the first
        // One comparison for both: rotated, the bits below a whole word land
        // at the top, so an index off a word boundary is never below the limit.
        static_assert(sizeof(uintptr_t) == 4 || sizeof(uintptr_t) == 8);
        constexpr int kWordShift = sizeof(uintptr_t) == 8 ? 3 : 2;
        return std::rotr(index, kWordShift) < uintptr_t{kMastersPerBlock};
    }
    static uintptr_t MasterWord(UHandle h) {
        return std::atomic_ref<uintptr_t>(*reinterpret_cast<uintptr_t*>(h)).load(std::memory_order_relaxed);
    }
    static bool InUse(uintptr_t word) { return word != 0 && (word & 1) == 0; }
    // The validity check: the two blocks where it last found handles first.
    bool Holds(UHandle h) {
        int const cached = CachedHold(h);
        return cached >= 0 ? cached != 0 : HoldsUncached(h);
    }
    bool HoldsUncached(UHandle h);

    // Fields apart from each other's cache lines: those read without the lock,
    // those changed under it, and the counters bumped by every thread.
    static constexpr size_t kLine = 64;
    static constexpr int kCounterShards = 32;  // one bit each in s_shardsInUse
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

    // Each thread bumps the shard it was given, which no other live thread has
    // while there are enough; a counter is the sum of its shards.
    CounterShard m_counterShards[kCounterShards];

    static std::atomic<uint32_t> s_cacheCounter;
    static std::atomic<bool> s_heapCheckBusy;
    static std::atomic<bool> s_detailedLogging;
    static std::atomic<MemUserEventProc> s_userEventLog;
    static std::atomic<uint32_t> s_injectedFailures;
    static std::atomic<uint32_t> s_injectionSkip;
    static std::atomic<uint32_t> s_lastSerial;
    static thread_local Stock t_stock;
    static thread_local StockReturn t_stockReturn;
    static thread_local uint32_t t_counterShard;  // the shard index plus 1; 0 before the first bump
    struct ShardRelease;
    static thread_local ShardRelease t_shardRelease;
    static std::atomic<uint32_t> s_shardsInUse;
    static std::atomic<uint32_t> s_lastShard;
    static uint32_t ClaimShard();
    // The serial of the zone whose stocks are live (0 when none).
    static std::atomic<uint32_t> s_stockSerial;
};

// The process's zone; null while the memory manager is not started.
extern MemZoneRec* gMemZone;
