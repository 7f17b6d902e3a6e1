#include "manager/memory/MemZone.h"

#include <cstdlib>
#include <cstring>
#include <new>

#include "manager/memory/AllocTracker.h"
#include "manager/report/DebugStream.h"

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

bool InUse(uintptr_t word) {
    return word != 0 && (word & 1) == 0;
}

}  // namespace

std::atomic<uint32_t> MemZoneRec::s_cacheCounter{0};
std::atomic<bool> MemZoneRec::s_heapCheckBusy{false};
std::atomic<bool> MemZoneRec::s_detailedLogging{false};
std::atomic<MemUserEventProc> MemZoneRec::s_userEventLog{nullptr};
std::atomic<uint32_t> MemZoneRec::s_injectedFailures{0};
std::atomic<uint32_t> MemZoneRec::s_lastSerial{0};
std::atomic<uint32_t> MemZoneRec::s_stockSerial{0};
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
                DebugStream(kSource, __LINE__, _rcsid_, kDPrintf)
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
    DebugStream(kSource, __LINE__, _rcsid_, kDPrintf)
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

// Consumes one injected failure, if any is left.
inline bool MemZoneRec::TakeInjectedFailure() {
    uint32_t left = s_injectedFailures.load(std::memory_order_relaxed);
    while (left != 0 && !s_injectedFailures.compare_exchange_weak(left, left - 1)) {
    }
    return left != 0;
}

// Every C-heap block of the zone comes from here; 0 bytes are taken as 1.
inline void* MemZoneRec::HeapAlloc(size_t n, bool clear) {
    if (n == 0)
        n = 1;
    void* p = TakeInjectedFailure() ? nullptr : clear ? std::calloc(1, n) : std::malloc(n);
    if (!p) {
        MemFull(n);
        return nullptr;
    }
    Bump(kAllocations);
    return p;
}

void* MemZoneRec::HeapRealloc(void* block, size_t n) {
    return TakeInjectedFailure() ? nullptr : std::realloc(block, n);
}

inline void MemZoneRec::MemFull(size_t n) const {
    if (m_memFull)
        m_memFull(static_cast<uint32_t>(n));
}

// The counters are diagnostics, updated without the lock: each thread bumps its
// own shard, and concurrent bumps of a shared shard may lose a count.
inline void MemZoneRec::Bump(Counter c) {
    uint32_t shard = t_counterShard;
    if (shard == 0)
        t_counterShard = shard = s_lastShard.fetch_add(1, std::memory_order_relaxed) % kCounterShards + 1;
    std::atomic<uint32_t>& count = m_counterShards[shard - 1].counts[c];
    count.store(count.load(std::memory_order_relaxed) + 1, std::memory_order_relaxed);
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
// chained like the free chain. Stock moves to and from the zone's free chain in
// batches, so the common new and dispose take no lock. A stock left from a zone
// that is gone is dropped; at thread exit the stock goes back to its zone while
// that zone lives.
thread_local MemZoneRec::Stock MemZoneRec::t_stock{};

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

inline MemZoneRec::Stock& MemZoneRec::StockFor() {
    Stock& s = t_stock;
    if (s.serial != m_serial)
        s = Stock{m_serial, this, nullptr, 0};
    return s;
}

void MemZoneRec::EnableThreadStock() {
    m_stocked = true;
    s_stockSerial.store(m_serial, std::memory_order_release);
}

inline bool MemZoneRec::UsesStock() const {
    return m_stocked && !gMemoryDebugger.load(std::memory_order_relaxed);
}

inline uintptr_t* MemZoneRec::TakeMaster() {
    uintptr_t* mp = nullptr;
    if (UsesStock()) {
        Stock& s = StockFor();
        if (s.count == 0) {
            t_stockReturn.Arm();
            s.count = Fill(kStockBatch, &s.head);
        }
        if (s.count == 0)
            return nullptr;
        mp = s.head;
        s.head = Next(mp);
        --s.count;
    } else if (!Fill(1, &mp)) {
        return nullptr;
    }
    StoreWord(mp, 0);
    return mp;
}

inline void MemZoneRec::ReturnMaster(uintptr_t* mp) {
    if (!UsesStock()) {
        Lock lock(m_rights);
        GiveFree(mp, mp, 1);
        return;
    }
    Stock& s = StockFor();
    if (s.count == 0)
        t_stockReturn.Arm();
    StoreWord(mp, reinterpret_cast<uintptr_t>(s.head) | 1);
    s.head = mp;
    if (++s.count < 2 * kStockBatch)
        return;
    uintptr_t* tail = Nth(s.head, kStockBatch - 1);
    uintptr_t* rest = Next(tail);
    {
        Lock lock(m_rights);
        GiveFree(s.head, tail, kStockBatch);
    }
    s.head = rest;
    s.count -= kStockBatch;
}

inline bool MemZoneRec::InBlock(MasterBlock const* b, uintptr_t a) {
    static_assert(offsetof(MasterBlock, masters) == sizeof(uintptr_t));
    uintptr_t index = a - reinterpret_cast<uintptr_t>(b) - sizeof(uintptr_t);  // wraps below the first
    return index < kMastersPerBlock * sizeof(uintptr_t) && index % sizeof(uintptr_t) == 0;
}

inline bool MemZoneRec::Holds(UHandle h) {
    uintptr_t a = reinterpret_cast<uintptr_t>(h);
    for (auto& entry : m_cache) {
        MasterBlock* b = entry.load(std::memory_order_acquire);
        if (b && InBlock(b, a))
            return InUse(LoadWord(MasterOf(h)));
    }
    for (MasterBlock* b = m_chain.load(std::memory_order_acquire); b; b = b->link) {
        if (InBlock(b, a)) {
            m_cache[s_cacheCounter.fetch_add(1, std::memory_order_relaxed) & 1].store(b, std::memory_order_release);
            return InUse(LoadWord(MasterOf(h)));
        }
    }
    return false;
}

bool MemZoneRec::IsValid(UHandle h) {
    return Holds(h);
}

UHandle MemZoneRec::NewHandle(uint32_t size, bool clear) {
    uintptr_t* mp = size <= kMemMaxDataSize ? TakeMaster() : nullptr;
    auto* header = mp ? static_cast<MemBlockHeader*>(HeapAlloc(size_t(kMemHeaderSize) + size, clear)) : nullptr;
    if (!header) {
        if (mp)
            ReturnMaster(mp);
        MemFull(size);
        return nullptr;
    }
    header->size = size;
    header->master = mp;
    StoreWord(mp, reinterpret_cast<uintptr_t>(header) + kMemHeaderSize);
    Bump(kNewHandles);
    UHandle h = reinterpret_cast<UHandle>(mp);
    AllocTracker* tracker = m_handleTracker.load(std::memory_order_acquire);
    if (tracker && m_tracking.load(std::memory_order_relaxed))
        tracker->RecordNewItemLong(reinterpret_cast<intptr_t>(h), size, kSource, __LINE__);
    return h;
}

MgErr MemZoneRec::DisposeHandle(UHandle h) {
    if (!h)
        return mgNoErr;
    if (AllocTracker* tracker = m_handleTracker.load(std::memory_order_acquire))
        tracker->RecordReleaseItem(reinterpret_cast<intptr_t>(h));
    if (!Holds(h))
        return mZoneErr;
    uintptr_t* mp = MasterOf(h);
    std::free(HeaderOf(LoadWord(mp)));
    ReturnMaster(mp);
    return mgNoErr;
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

// A master pointer of b lies after its start, no more than kMastersPerBlock
// words past it, on a whole word.
uint32_t MemZoneRec::SizeOf(UHandle h) {
    return HeaderOf(LoadWord(MasterOf(h)))->size;
}

MgErr MemZoneRec::Resize(UHandle h, uint32_t oldSize, uint32_t size, bool clear) {
    Bump(kResizes);
    if (size > kMemMaxDataSize)
        return mFullErr;
    uintptr_t* mp = MasterOf(h);
    MemBlockHeader* old = HeaderOf(LoadWord(mp));
    size_t blockSize = size_t(kMemHeaderSize) + size;
    auto* header = static_cast<MemBlockHeader*>(HeapRealloc(old, blockSize));
    if (header != old)
        Bump(kMoves);
    if (!header) {
        MemFull(blockSize);
        return mFullErr;
    }
    auto* data = reinterpret_cast<uChar*>(header) + kMemHeaderSize;
    if (clear && size > oldSize)
        std::memset(data + oldSize, 0, size - oldSize);
    header->size = size;
    StoreWord(mp, reinterpret_cast<uintptr_t>(data));
    return mgNoErr;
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
