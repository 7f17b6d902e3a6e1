#include "manager/memory/MemZone.h"

#include <algorithm>
#include <bit>
#include <cstdlib>
#include <cstring>
#include <new>

#include "manager/memory/AllocTracker.h"
#include "manager/report/DebugStream.h"
#include "platform/PlatformSystemInfo.h"

static const char _rcsid_[] = "";

namespace {

constexpr char kSource[] = "manager/memory";

uintptr_t LoadWord(uintptr_t const* w) {
    return std::atomic_ref<uintptr_t const>(*w).load(std::memory_order_relaxed);
}

void StoreWord(uintptr_t* w, uintptr_t v) {
    std::atomic_ref<uintptr_t>(*w).store(v, std::memory_order_relaxed);
}

uintptr_t* MasterOf(UHandle h) {
    return reinterpret_cast<uintptr_t*>(h);
}

MemBlockHeader* HeaderOf(uintptr_t data) {
    return reinterpret_cast<MemBlockHeader*>(data - kMemHeaderSize);
}

}  // namespace

std::atomic<uint32_t> MemZoneRec::s_cacheCounter{0};
std::atomic<bool> MemZoneRec::s_heapCheckBusy{false};
std::atomic<bool> MemZoneRec::s_detailedLogging{false};
std::atomic<MemUserEventProc> MemZoneRec::s_userEventLog{nullptr};
std::atomic<uint32_t> MemZoneRec::s_injectedFailures{0};
std::atomic<uint32_t> MemZoneRec::s_injectionSkip{0};
std::atomic<uint32_t> MemZoneRec::s_lastSerial{0};
std::atomic<uint32_t> MemZoneRec::s_stockSerial{0};
std::atomic<uint32_t> MemZoneRec::s_shardsInUse{0};
std::atomic<uint32_t> MemZoneRec::s_lastShard{0};
thread_local uint32_t MemZoneRec::t_counterShard = 0;

// Holds the zone's lock, logging user events 514 and 516 around the wait when
// detailed logging is on.
class MemZoneRec::Lock {
public:
    explicit Lock(ThMutex m) : m_mutex(m) {
        MemUserEventProc const log = s_detailedLogging.load(std::memory_order_relaxed) ? s_userEventLog.load() : nullptr;
        if (log)
            log(514);
        ThMutexAcquire(m_mutex);
        if (log)
            log(516);
    }
    ~Lock() { ThMutexRelease(m_mutex); }
    Lock(Lock const&) = delete;
    Lock& operator=(Lock const&) = delete;

private:
    ThMutex m_mutex;
};

MemZoneRec* MemZoneRec::New(MemFullProcPtr memFull, int32_t blocks) {
    MemZoneRec* zone = new (std::nothrow) MemZoneRec(memFull);
    if (!zone)
        return nullptr;
    for (int32_t i = 0; i < blocks; ++i) {
        auto* b = static_cast<MasterBlock*>(zone->HeapAlloc(sizeof(MasterBlock), false));
        if (!b) {
            zone->FreeBlocks();
            delete zone;
            return nullptr;
        }
        zone->LinkBlock(b);
    }
    return zone;
}

void MemZoneRec::Delete(MemZoneRec* zone) {
    uint32_t count = 0;
    unsigned long long total = 0;
    if (zone) {
        if (zone->m_stocked)
            s_stockSerial.store(0, std::memory_order_release);
        AllocTracker* handles = zone->m_handleTracker.exchange(nullptr);
        AllocTracker* pointers = zone->m_pointerTracker.exchange(nullptr);
        ReportLeaks(handles, 0, "Handle Leaks", "zbHandleLeaks.txt");
        ReportLeaks(pointers, 0, "Pointer Leaks", "zbPointerLeaks.txt");
        for (MasterBlock* b = zone->m_chain.load(std::memory_order_acquire); b; b = b->link) {
            for (uintptr_t& mp : b->masters) {
                uintptr_t data = LoadWord(&mp);
                if (!InUse(data))
                    continue;
                uint32_t size = HeaderOf(data)->size;
                DebugStream(kSource, __LINE__, _rcsid_, kDWarn)
                    << "handle " << DbgFmtPtr(&mp) << ", size " << size << " still allocated.";
                std::free(HeaderOf(data));
                ++count;
                total += size;
            }
        }
        zone->FreeBlocks();
        delete zone;
        DisposeAllocTracker(handles);
        DisposeAllocTracker(pointers);
    }
    // Handles left are a fault of their owners: a warning, on a quiet console too.
    DebugStream(kSource, __LINE__, _rcsid_, count ? kDWarn : kDPrintf)
        << "Recovered " << count << " Handles for " << total << " bytes.";
}

void MemZoneRec::FreeBlocks() {
    for (MasterBlock* b = m_chain.exchange(nullptr); b;) {
        MasterBlock* older = b->link;
        std::free(b);
        b = older;
    }
}

void MemZoneRec::SetTrackers(AllocTracker* handles, AllocTracker* pointers) {
    AllocTracker* oldHandles = m_handleTracker.exchange(handles);
    AllocTracker* oldPointers = m_pointerTracker.exchange(pointers);
    if (oldHandles != handles)
        DisposeAllocTracker(oldHandles);
    if (oldPointers != pointers)
        DisposeAllocTracker(oldPointers);
}

// Consumes one injected failure, if any is left, once the requests to let through are gone.
inline bool MemZoneRec::TakeInjectedFailure() {
    uint32_t left = s_injectedFailures.load(std::memory_order_relaxed);
    if (left == 0)
        return false;
    uint32_t skip = s_injectionSkip.load(std::memory_order_relaxed);
    while (skip != 0)
        if (s_injectionSkip.compare_exchange_weak(skip, skip - 1))
            return false;
    while (left != 0 && !s_injectedFailures.compare_exchange_weak(left, left - 1)) {
    }
    return left != 0;
}

// Every C-heap block of the zone comes from here: n bytes (0 is taken as 1),
// or `room` bytes when that is more; a failure is reported with n.
void* MemZoneRec::HeapAlloc(size_t n, bool clear, size_t room) {
    if (n == 0)
        n = 1;
    size_t const bytes = room > n ? room : n;
    void* p = TakeInjectedFailure() ? nullptr : clear ? std::calloc(1, bytes) : std::malloc(bytes);
    if (!p) {
        MemFull(n);
        return nullptr;
    }
    Bump(kAllocations);
    return p;
}

// The block moved to *n bytes, or to least bytes when *n cannot be had (*n is
// then least); null when neither can.
inline void* MemZoneRec::HeapRealloc(void* block, size_t* n, size_t least) {
    void* p = std::realloc(block, *n);
    if (!p && *n > least) {
        *n = least;
        p = std::realloc(block, least);
    }
    return p;
}

inline void MemZoneRec::MemFull(size_t n) const {
    if (m_memFull)
        m_memFull(static_cast<uint32_t>(n));
}

// Gives a thread's counter shard back when the thread ends.
struct MemZoneRec::ShardRelease {
    uint32_t owned = 0;  // the bit of the shard the thread claimed
    ShardRelease() = default;
    ShardRelease(ShardRelease const&) = delete;
    ShardRelease& operator=(ShardRelease const&) = delete;
    ~ShardRelease() { s_shardsInUse.fetch_and(~owned, std::memory_order_relaxed); }
};

thread_local MemZoneRec::ShardRelease MemZoneRec::t_shardRelease;

// A shard no live thread has, or, when all are taken, the next one in turn.
uint32_t MemZoneRec::ClaimShard() {
    uint32_t used = s_shardsInUse.load(std::memory_order_relaxed);
    while (used != ~uint32_t(0)) {
        uint32_t const bit = ~used & (used + 1);
        if (s_shardsInUse.compare_exchange_weak(used, used | bit, std::memory_order_relaxed)) {
            t_shardRelease.owned = bit;
            return t_counterShard = uint32_t(std::countr_zero(bit)) + 1;
        }
    }
    return t_counterShard = s_lastShard.fetch_add(1, std::memory_order_relaxed) % kCounterShards + 1;
}

// The counters are diagnostics, updated without the lock: each thread bumps its
// own shard, and concurrent bumps of a shared shard may lose a count.
inline void MemZoneRec::Bump(Counter c, uint32_t by) {
    uint32_t shard = t_counterShard;
    if (shard == 0)
        shard = ClaimShard();
    std::atomic<uint32_t>& count = m_counterShards[shard - 1].counts[c];
    count.store(count.load(std::memory_order_relaxed) + by, std::memory_order_relaxed);
}

// Chains the block's master pointers in ascending order in front of the free
// chain and makes it the newest block. Lock held (or the zone not yet shared).
void MemZoneRec::LinkBlock(MasterBlock* b) {
    for (int32_t i = 0; i + 1 < kMastersPerBlock; ++i)
        StoreWord(&b->masters[i], reinterpret_cast<uintptr_t>(&b->masters[i + 1]) | 1);
    StoreWord(&b->masters[kMastersPerBlock - 1], reinterpret_cast<uintptr_t>(m_freeHead) | 1);
    b->link = m_chain.load(std::memory_order_relaxed);
    m_chain.store(b, std::memory_order_release);
    m_freeHead = &b->masters[0];
    m_freeCount += kMastersPerBlock;
    ++m_blockCount;
}

inline uintptr_t* MemZoneRec::Next(uintptr_t const* mp) {
    return reinterpret_cast<uintptr_t*>(LoadWord(mp) & ~uintptr_t(1));
}

// Moves up to n master pointers from the head of the free chain into a chain
// of their own; lock held.
int32_t MemZoneRec::TakeFree(int32_t n, uintptr_t** head) {
    uintptr_t* last = nullptr;
    int32_t taken = 0;
    for (uintptr_t* p = m_freeHead; p && taken < n; p = Next(p), ++taken)
        last = p;
    if (taken == 0)
        return 0;
    *head = m_freeHead;
    m_freeHead = Next(last);
    StoreWord(last, 1);
    m_freeCount -= taken;
    return taken;
}

// Puts the chain head..tail of n master pointers in front of the free chain; lock held.
inline void MemZoneRec::GiveFree(uintptr_t* head, uintptr_t* tail, int32_t n) {
    StoreWord(tail, reinterpret_cast<uintptr_t>(m_freeHead) | 1);
    m_freeHead = head;
    m_freeCount += n;
}

// Takes up to n free master pointers, adding a block when the free chain is empty.
int32_t MemZoneRec::Fill(int32_t n, uintptr_t** head) {
    for (;;) {
        {
            Lock lock(m_rights);
            bool checking = gMemoryDebugger.load(std::memory_order_relaxed);
            if (checking)
                VerifyFreeChain();
            if (int32_t taken = TakeFree(n, head)) {
                if (checking)
                    VerifyFreeChain();
                return taken;
            }
        }
        // The free chain is empty: make a block outside the lock, then chain it in.
        auto* b = static_cast<MasterBlock*>(HeapAlloc(sizeof(MasterBlock), false));
        if (!b)
            return 0;
        Lock lock(m_rights);
        LinkBlock(b);
    }
}

// Every thread keeps a stock of free master pointers of the stocked zone,
// chained like the free chain, and of free small data blocks. Master pointers
// move to and from the zone's free chain in batches, so the common new and
// dispose take no lock; data blocks beyond the stock's room go back to the C
// heap. A stock left from a zone that is gone drops its master pointers and
// frees its blocks; at thread exit the master pointers go back to their zone
// while that zone lives, and the blocks to the C heap.
thread_local MemZoneRec::Stock MemZoneRec::t_stock{};

void MemZoneRec::Stock::FreeBlocks() {
    for (int c = 0; c < kBlockClasses; ++c) {
        for (MemBlockHeader* b = blocks[c]; b;) {
            MemBlockHeader* next = reinterpret_cast<MemBlockHeader*>(b->master);
            std::free(b);
            b = next;
        }
        blocks[c] = nullptr;
    }
    blockBytes = 0;
}

struct MemZoneRec::StockReturn {
    StockReturn() = default;
    StockReturn(StockReturn const&) = delete;
    StockReturn& operator=(StockReturn const&) = delete;
    ~StockReturn() {
        Stock& s = t_stock;
        if (s.count && s.serial == s_stockSerial.load(std::memory_order_acquire)) {
            Lock lock(s.zone->m_rights);
            s.zone->GiveFree(s.head, Nth(s.head, s.count - 1), s.count);
        }
        s.FreeBlocks();
        s = Stock{};
    }
    // Touching the object registers its destructor for this thread.
    void Arm() {}
};

thread_local MemZoneRec::StockReturn MemZoneRec::t_stockReturn;

uintptr_t* MemZoneRec::Nth(uintptr_t* head, int32_t i) {
    while (i-- > 0)
        head = Next(head);
    return head;
}

// A stock carries the serial of a stocked zone only.
inline MemZoneRec::Stock* MemZoneRec::StockFor() {
    Stock& s = t_stock;
    if (s.serial != m_serial)
        return RenewStock();
    return gMemoryDebugger.load(std::memory_order_relaxed) ? nullptr : &s;
}

// The thread's stock made this zone's, when this zone stocks.
MemZoneRec::Stock* MemZoneRec::RenewStock() {
    if (!m_stocked)
        return nullptr;
    Stock& s = t_stock;
    s.FreeBlocks();
    s = Stock{m_serial, this, nullptr, 0, {}, 0};
    return gMemoryDebugger.load(std::memory_order_relaxed) ? nullptr : &s;
}

void MemZoneRec::EnableThreadStock() {
    m_stocked = true;
    s_stockSerial.store(m_serial, std::memory_order_release);
}

inline uintptr_t* MemZoneRec::PopMaster(Stock& s) {
    uintptr_t* mp = s.head;
    s.head = Next(mp);
    --s.count;
    return mp;
}

// A thread's stock holds blocks only after it has taken or returned a master
// pointer, which arms the stock's return at thread exit.
inline uintptr_t* MemZoneRec::TakeMaster(Stock* s) {
    uintptr_t* mp = nullptr;
    if (s) {
        if (s->count == 0) {
            t_stockReturn.Arm();
            s->count = Fill(kStockBatch, &s->head);
        }
        if (s->count == 0)
            return nullptr;
        mp = PopMaster(*s);
    } else if (!Fill(1, &mp)) {
        return nullptr;
    }
    StoreWord(mp, 0);
    return mp;
}

inline void MemZoneRec::ReturnMaster(Stock* s, uintptr_t* mp) {
    if (!s) {
        Lock lock(m_rights);
        GiveFree(mp, mp, 1);
        return;
    }
    if (s->count == 0)
        t_stockReturn.Arm();
    PushMaster(*s, mp);
    if (s->count >= kStockMastersMax)
        GiveBatch(*s);
}

inline void MemZoneRec::PushMaster(Stock& s, uintptr_t* mp) {
    StoreWord(mp, reinterpret_cast<uintptr_t>(s.head) | 1);
    s.head = mp;
    ++s.count;
}

// Moves a batch of the stock's master pointers back to the free chain.
void MemZoneRec::GiveBatch(Stock& s) {
    uintptr_t* tail = Nth(s.head, kStockBatch - 1);
    uintptr_t* rest = Next(tail);
    {
        Lock lock(m_rights);
        GiveFree(s.head, tail, kStockBatch);
    }
    s.head = rest;
    s.count -= kStockBatch;
}

// The bytes of the C-heap block for `size` data bytes: the room of the size's
// class for stocked sizes.
inline size_t MemZoneRec::BlockRoom(uint32_t size) {
    if (kStockDataBlocks && size <= kStockedDataMax)
        return size_t(kMemHeaderSize) + size_t(ClassOf(size)) * kClassStep;
    return size_t(kMemHeaderSize) + (size ? size : 1);
}

inline size_t MemZoneRec::GrownRoom(uint32_t oldRoom, uint32_t size) {
    if (!kGrowthRoom || size <= kStockedDataMax)
        return BlockRoom(size);
    uint64_t const grown = std::max<uint64_t>(size, uint64_t(oldRoom) + oldRoom / 2);
    return size_t(kMemHeaderSize) + size_t(std::min<uint64_t>(grown, kMemMaxDataSize));
}

// A data block for `size` bytes: from the stock when it holds one of the size's
// class, else from the C heap. Both count as allocations and both can be made
// to fail.
inline MemBlockHeader* MemZoneRec::NewBlock(Stock* s, uint32_t size, bool clear) {
    size_t const n = size_t(kMemHeaderSize) + size;
    if (kStockDataBlocks && s && size <= kStockedDataMax) {
        int const c = ClassOf(size);
        if (s->blocks[c]) {
            if (TakeInjectedFailure()) {
                MemFull(n);
                return nullptr;
            }
            return PopBlock(*s, c, size, clear);
        }
    }
    size_t const room = BlockRoom(size);
    auto* const b = static_cast<MemBlockHeader*>(HeapAlloc(n, clear, room));
    if (b)
        b->room = uint32_t(room - kMemHeaderSize);
    return b;
}

inline MemBlockHeader* MemZoneRec::UnstockBlock(Stock& s, int c, uint32_t size, bool clear) {
    MemBlockHeader* b = s.blocks[c];
    s.blocks[c] = reinterpret_cast<MemBlockHeader*>(b->master);
    s.blockBytes -= ClassRoom(c);
    b->room = ClassRoom(c) - kMemHeaderSize;
    if (clear)
        std::memset(reinterpret_cast<uChar*>(b) + kMemHeaderSize, 0, size);
    return b;
}

inline MemBlockHeader* MemZoneRec::PopBlock(Stock& s, int c, uint32_t size, bool clear) {
    MemBlockHeader* const b = UnstockBlock(s, c, size, clear);
    Bump(kAllocations);
    return b;
}

inline bool MemZoneRec::StockBlock(Stock& s, MemBlockHeader* b) {
    uint32_t const size = b->size;
    if (!kStockDataBlocks || size > kStockedDataMax)
        return false;
    int const c = ClassOf(size);
    if (s.blockBytes + ClassRoom(c) > kStockedBytes)
        return false;
    b->master = reinterpret_cast<uintptr_t*>(s.blocks[c]);
    s.blocks[c] = b;
    s.blockBytes += ClassRoom(c);
    return true;
}

inline void MemZoneRec::FreeBlock(Stock* s, MemBlockHeader* b) {
    if (!s || !StockBlock(*s, b))
        std::free(b);
}

// The chain walk of the validity check, which caches the block it finds.
bool MemZoneRec::HoldsUncached(UHandle h) {
    uintptr_t a = reinterpret_cast<uintptr_t>(h);
    for (MasterBlock* b = m_chain.load(std::memory_order_acquire); b; b = b->link) {
        if (InBlock(b, a)) {
            m_cache[s_cacheCounter.fetch_add(1, std::memory_order_relaxed) & 1].store(b, std::memory_order_release);
            return InUse(MasterWord(h));
        }
    }
    return false;
}

UHandle MemZoneRec::NewHandle(uint32_t size, bool clear) {
    Stock* const stock = StockFor();
    // Nearly every new handle takes both of its pieces from the thread's stock.
    if (kStockDataBlocks && stock && s_injectedFailures.load(std::memory_order_relaxed) == 0) {
        if (UHandle const h = NewFromStock(*stock, size, clear)) {
            Bump(kAllocations);
            return Counted(h, size);
        }
    }
    return NewHandleGeneral(stock, size, clear);
}

// The master pointer and the data block from wherever they come, or the
// memory-full report.
UHandle MemZoneRec::NewHandleGeneral(Stock* stock, uint32_t size, bool clear) {
    uintptr_t* mp = size <= kMemMaxDataSize ? TakeMaster(stock) : nullptr;
    MemBlockHeader* header = mp ? NewBlock(stock, size, clear) : nullptr;
    if (!header) {
        if (mp)
            ReturnMaster(stock, mp);
        MemFull(size);
        return nullptr;
    }
    return Bind(mp, header, size);
}

// Makes the master pointer and the data block one handle of `size` bytes.
inline UHandle MemZoneRec::Join(uintptr_t* mp, MemBlockHeader* header, uint32_t size) {
    header->size = size;
    header->master = mp;
    StoreWord(mp, reinterpret_cast<uintptr_t>(header) + kMemHeaderSize);
    return reinterpret_cast<UHandle>(mp);
}

inline UHandle MemZoneRec::Bind(uintptr_t* mp, MemBlockHeader* header, uint32_t size) {
    return Counted(Join(mp, header, size), size);
}

inline UHandle MemZoneRec::Counted(UHandle h, uint32_t size) {
    Bump(kNewHandles);
    if (AllocTracker* tracker = m_handleTracker.load(std::memory_order_acquire))
        TrackNew(tracker, h, size);
    return h;
}

void MemZoneRec::TrackNew(AllocTracker* tracker, UHandle h, uint32_t size) {
    if (m_tracking.load(std::memory_order_relaxed))
        tracker->RecordNewItemLong(reinterpret_cast<intptr_t>(h), size, kSource, __LINE__);
}

MgErr MemZoneRec::DisposeHandle(UHandle h) {
    if (!h)
        return mgNoErr;
    if (AllocTracker* tracker = m_handleTracker.load(std::memory_order_acquire))
        TrackRelease(tracker, h);
    if (!Holds(h))
        return mZoneErr;
    uintptr_t* mp = MasterOf(h);
    Stock* const stock = StockFor();
    FreeBlock(stock, HeaderOf(LoadWord(mp)));
    ReturnMaster(stock, mp);
    return mgNoErr;
}

void MemZoneRec::TrackRelease(AllocTracker* tracker, UHandle h) {
    tracker->RecordReleaseItem(reinterpret_cast<intptr_t>(h));
}

MemZoneRec::Stock* MemZoneRec::StockForRun() {
    if (!kStockDataBlocks || m_handleTracker.load(std::memory_order_acquire) ||
        s_injectedFailures.load(std::memory_order_relaxed) != 0)
        return nullptr;
    return StockFor();
}

UHandle MemZoneRec::NewFromStock(Stock& s, uint32_t size, bool clear) {
    if (s.count == 0 || size > kStockedDataMax)
        return nullptr;
    int const c = ClassOf(size);
    if (!s.blocks[c])
        return nullptr;
    uintptr_t* const mp = PopMaster(s);
    return Join(mp, UnstockBlock(s, c, size, clear), size);
}

// A stock without master pointers, or one about to give a batch back, leaves
// the dispose to DisposeHandle (which arms the stock's return or gives it).
int64_t MemZoneRec::DisposeToStock(Stock& s, UHandle h) {
    if (!h || s.count == 0 || s.count + 1 >= kStockMastersMax || CachedHold(h) != 1)
        return -1;
    uintptr_t* const mp = MasterOf(h);
    MemBlockHeader* const b = HeaderOf(LoadWord(mp));
    uint32_t const size = b->size;
    if (!StockBlock(s, b))
        return -1;
    PushMaster(s, mp);
    return size;
}

void MemZoneRec::BumpRun(uint32_t made) {
    Bump(kAllocations, made);
    Bump(kNewHandles, made);
}

UPtr MemZoneRec::NewPtr(uint32_t size, bool clear) {
    auto* p = static_cast<UPtr>(HeapAlloc(size, clear));
    if (!p)
        return nullptr;
    if (gMemoryDebugger.load(std::memory_order_relaxed)) {
        if (reinterpret_cast<uintptr_t>(p) % 4 != 0)
            DebugStream(kSource, __LINE__, _rcsid_, kDAbort) << "Ptr block not long-aligned";
        HeapCheck(false);
    }
    AllocTracker* tracker = m_pointerTracker.load(std::memory_order_acquire);
    if (tracker && m_tracking.load(std::memory_order_relaxed))
        tracker->RecordNewItemLong(reinterpret_cast<intptr_t>(p), size, kSource, __LINE__);
    return p;
}

MgErr MemZoneRec::DisposePtr(UPtr p) {
    if (!p)
        return mgArgErr;
    if (AllocTracker* tracker = m_pointerTracker.load(std::memory_order_acquire))
        tracker->RecordReleaseItem(reinterpret_cast<intptr_t>(p));
    std::free(p);
    return mgNoErr;
}

// A block grows within its room where it can; otherwise it takes the room of
// its growth, or its size alone when that much memory is not there. Every
// resize can be made to fail, as one that moves the block.
MgErr MemZoneRec::Resize(UHandle h, uint32_t oldSize, uint32_t size, bool clear) {
    Bump(kResizes);
    if (size > kMemMaxDataSize)
        return mFullErr;
    uintptr_t* mp = MasterOf(h);
    MemBlockHeader* old = HeaderOf(LoadWord(mp));
    MemBlockHeader* header = nullptr;
    if (TakeInjectedFailure()) {
    } else if (size > oldSize && size <= old->room) {
        header = old;
    } else {
        size_t room = size > oldSize ? GrownRoom(old->room, size) : BlockRoom(size);
        if ((header = static_cast<MemBlockHeader*>(HeapRealloc(old, &room, BlockRoom(size)))))
            header->room = uint32_t(room - kMemHeaderSize);
    }
    if (header != old) {
        Bump(kMoves);
        if (!header) {
            MemFull(size_t(kMemHeaderSize) + size);
            return mFullErr;
        }
    }
    auto* data = reinterpret_cast<uChar*>(header) + kMemHeaderSize;
    if (clear && size > oldSize)
        std::memset(data + oldSize, 0, size - oldSize);
    header->size = size;
    StoreWord(mp, reinterpret_cast<uintptr_t>(data));
    return mgNoErr;
}

bool MemZoneRec::GrowInRoom(UHandle h, uint32_t size) {
    if (s_injectedFailures.load(std::memory_order_relaxed) != 0)
        return false;
    MemBlockHeader* const header = HeaderOf(LoadWord(MasterOf(h)));
    if (size <= header->size || size > header->room)
        return false;
    Bump(kResizes);
    header->size = size;
    return true;
}

UHandle MemZoneRec::Recover(void const* data) {
    uintptr_t d = reinterpret_cast<uintptr_t>(data);
    if (d < kMemHeaderSize)
        return nullptr;
    // The master link is checked before anything is read through it.
    uintptr_t* link;
    std::memcpy(&link, reinterpret_cast<uChar const*>(d - kMemHeaderSize) + offsetof(MemBlockHeader, master),
                sizeof link);
    UHandle h = reinterpret_cast<UHandle>(link);
    return Holds(h) && LoadWord(link) == d ? h : nullptr;
}

// Free-chain check, only under memory checking; it reports and never fails.
void MemZoneRec::VerifyFreeChain() const {
    if (m_freeCount < 0)
        DebugStream(kSource, __LINE__, _rcsid_, kDAbort) << "bad freemaster count";
    uintptr_t p = reinterpret_cast<uintptr_t>(m_freeHead);
    for (int32_t i = 0; i < m_freeCount; ++i) {
        if (p == 0) {
            DebugStream(kSource, __LINE__, _rcsid_, kDAbort) << "bad freemaster count";
            return;
        }
        p = LoadWord(reinterpret_cast<uintptr_t const*>(p)) & ~uintptr_t(1);
    }
    if (p != 0)
        DebugStream(kSource, __LINE__, _rcsid_, kDAbort) << "freemaster chain isn't NULL terminated!";
}

MgErr MemZoneRec::CheckChains() {
    Lock lock(m_rights);
    VerifyFreeChain();
    int32_t n = 0;
    for (MasterBlock* b = m_chain.load(std::memory_order_acquire); b; b = b->link) {
        if (++n > m_blockCount) {
            DebugStream(kSource, __LINE__, _rcsid_, kDAbort) << "MemCheck error, m.p. block chain error 1";
            return mCorruptErr;
        }
    }
    if (n != m_blockCount) {
        DebugStream(kSource, __LINE__, _rcsid_, kDAbort) << "MemCheck error, m.p. block chain error 2";
        return mCorruptErr;
    }
    return mgNoErr;
}

MgErr MemZoneRec::HeapCheck(bool verbose) {
    if (s_heapCheckBusy.exchange(true))
        return mgNoErr;
    MgErr err = CheckChains();
    if (verbose) {
        MemStatsRecord st;
        FillStats(&st);
        DebugStream(kSource, __LINE__, _rcsid_, kDPrintf) << "Free: totSize " << st.totFreeSize << ", maxSize "
                                                          << st.maxFreeSize << ", nBlocks " << st.nFreeBlocks;
        DebugStream(kSource, __LINE__, _rcsid_, kDPrintf)
            << "Allocated: totSize " << st.totAllocSize << ", maxSize " << st.maxAllocSize;
        DebugStream(kSource, __LINE__, _rcsid_, kDPrintf) << "    nPointers " << st.nPointers << ", nUnlockedHdls "
                                                          << st.nUnlockedHdls << ", nLockedHdls " << st.nLockedHdls;
    }
    DisposePtr(NewPtr(2, false));
    s_heapCheckBusy.store(false);
    return err;
}

void MemZoneRec::FillStats(MemStatsRecord* stats) {
    *stats = MemStatsRecord{};
    MemPartStats part{};
    if (memSysPartInfoGet(&part) != 0)
        return;
    // The figures are signed 32-bit: a larger machine reads as the largest.
    auto const clamp = [](uint64_t bytes) { return static_cast<int32_t>(std::min<uint64_t>(bytes, 0x7FFFFFFF)); };
    stats->totFreeSize = clamp(part.numBytesFree);
    stats->maxFreeSize = clamp(part.maxBlockSizeFree);
    stats->totAllocSize = clamp(part.numBytesAlloc);
}

void MemZoneRec::GetCounters(uint32_t* out) const {
    for (int i = 0; i < kCounterCount; ++i) {
        uint32_t sum = 0;
        for (CounterShard const& shard : m_counterShards)
            sum += shard.counts[i].load(std::memory_order_relaxed);
        out[i] = sum;
    }
}

void MemZoneRec::SetCounters(uint32_t const* in) {
    for (int i = 0; i < kCounterCount; ++i) {
        for (CounterShard& shard : m_counterShards)
            shard.counts[i].store(&shard == m_counterShards ? in[i] : 0, std::memory_order_relaxed);
    }
}
