#include "manager/memory/MemoryManager.h"

#include <cstdlib>
#include <cstring>

#include "manager/memory/AllocTracker.h"
#include "manager/memory/MemZone.h"
#include "manager/report/DebugStream.h"
#include "manager/report/NativeBytes.h"
#include "manager/report/ThMutex.h"

static const char _rcsid_[] = "";

MemZoneRec* gMemZone = nullptr;

namespace {

constexpr char kSource[] = "manager/memory";

ThMutex gMemoryRights = nullptr;
std::atomic<MemoryCheckFunc> gMemoryCheckFunc{nullptr};
ZBMGAppInterface* gMGApp = nullptr;

[[gnu::always_inline]] inline bool IsValidHandle(UHandle h) {
    return h && gMemZone && gMemZone->IsValid(h);
}

// Kept out of the paths of valid handles, which then need no room for a report.
[[gnu::cold, gnu::noinline]] void ReportInvalid(int line, char const* caller, UHandle h) {
    DebugStream(kSource, line, _rcsid_, kDAbort) << caller << ": invalid handle " << DbgFmtPtr(h);
}

// The size of h, or a level-4 report and false when h is not a valid handle.
[[gnu::always_inline]] inline bool HandleSize(UHandle h, uint32_t* size) {
    if (!IsValidHandle(h)) {
        ReportInvalid(__LINE__, "DSGetHandleSize", h);
        *size = 0;
        return false;
    }
    *size = MemZoneRec::SizeOf(h);
    return true;
}

[[gnu::always_inline]] inline MgErr SetSize(UHandle h, uint32_t size, bool clear, char const* caller) {
    uint32_t current;
    if (!HandleSize(h, &current)) {
        ReportInvalid(__LINE__, caller, h);
        return mZoneErr;
    }
    if (size == current || (size < current && gCheckHighWaterMarks.load(std::memory_order_relaxed)))
        return mgNoErr;
    return gMemZone->Resize(h, current, size, clear);
}

UHandle NewHandle(uint32_t size, bool clear) {
    return gMemZone ? gMemZone->NewHandle(size, clear) : nullptr;
}

MgErr SetOrNew(UHandle* hp, uint32_t size, bool clear) {
    if (!hp)
        return mgArgErr;
    if (*hp)
        return clear ? DSSetHSzClr(*hp, size) : DSSetHandleSize(*hp, size);
    *hp = NewHandle(size, clear);
    return *hp ? mgNoErr : mFullErr;
}

enum class Span { kOutside, kInside, kOverrun };

// Where [p, p + n) lies against the data of h (size bytes); for a span that starts
// inside, its offset there, so the bytes can be found again after a resize.
Span SpanInData(UHandle h, uint32_t size, void const* p, uint32_t n, uint32_t* offset) {
    uintptr_t data = reinterpret_cast<uintptr_t>(*h);
    uintptr_t a = reinterpret_cast<uintptr_t>(p);
    if (n == 0 || a < data || a - data >= size)
        return Span::kOutside;
    *offset = static_cast<uint32_t>(a - data);
    return n <= size - *offset ? Span::kInside : Span::kOverrun;
}

void AfterBlockOperation() {
    if (MemoryCheckFunc check = gMemoryCheckFunc.load(std::memory_order_acquire))
        check();
}

}  // namespace

std::atomic<bool> gMemoryDebugger{false};
std::atomic<bool> gCheckHighWaterMarks{false};

MgErr MemManagerInit(MemFullProcPtr memFullProc) {
    if (gMemZone)
        return mgNoErr;
    MemZoneRec* zone = MemZoneRec::New(memFullProc, MemZoneRec::kInitialBlocks);
    if (!zone)
        return mFullErr;
    gMemoryDebugger = false;
    ThMutex rights = nullptr;
    if (ThMutexCreate(&rights, "gMemoryRights") != mgNoErr || !rights) {
        MemZoneRec::Delete(zone);
        return mFullErr;
    }
    zone->SetRights(rights);
    zone->EnableThreadStock();
    gMemoryRights = rights;
    gMemZone = zone;
    return mgNoErr;
}

void MemManagerUninit() {
    MemZoneRec* zone = gMemZone;
    gMemZone = nullptr;
    MemZoneRec::Delete(zone);
    ThMutexDestroy(gMemoryRights);
    gMemoryRights = nullptr;
}

bool MemManagerIsInitialized() {
    return gMemZone != nullptr;
}

void MemSetTrackers(AllocTracker* handles, AllocTracker* pointers) {
    if (gMemZone) {
        gMemZone->SetTrackers(handles, pointers);
    } else {
        DisposeAllocTracker(handles);
        DisposeAllocTracker(pointers);
    }
}

void MemSetTracking(bool on) {
    if (gMemZone)
        gMemZone->SetTracking(on);
}

void MemSetUserEventLog(MemUserEventProc log) { MemZoneRec::SetUserEventLog(log); }

void MemSetDetailedLogging(bool on) {
    MemZoneRec::SetDetailedLogging(on);
}

void MemInjectAllocFailures(uint32_t count, uint32_t after) {
    MemZoneRec::InjectAllocFailures(count, after);
}

void SetMGApp(ZBMGAppInterface* app) {
    gMGApp = app;
}

ZBMGAppInterface* GetMGApp() {
    return gMGApp;
}

UHandle DSNewHandle(uint32_t size) {
    return NewHandle(size, false);
}

UHandle DSNewHClr(uint32_t size) {
    return NewHandle(size, true);
}

UPtr DSNewPtr(uint32_t size) {
    return gMemZone ? gMemZone->NewPtr(size, false) : nullptr;
}

UPtr DSNewPClr(uint32_t size) {
    return gMemZone ? gMemZone->NewPtr(size, true) : nullptr;
}

MgErr DSDisposeHandle(UHandle h) {
    if (!h)
        return mgNoErr;
    return gMemZone ? gMemZone->DisposeHandle(h) : mZoneErr;
}

MgErr DSDisposePtr(UPtr p) {
    if (!p)
        return mgArgErr;
    if (gMemZone)
        return gMemZone->DisposePtr(p);
    std::free(p);
    return mgNoErr;
}

int32_t DSGetHandleSize(UHandle h) {
    uint32_t size;
    HandleSize(h, &size);
    return static_cast<int32_t>(size);
}

MgErr DSSetHandleSize(UHandle h, uint32_t size) {
    return SetSize(h, size, false, "DSSetHandleSize");
}

MgErr DSSetHSzClr(UHandle h, uint32_t size) {
    return SetSize(h, size, true, "DSSetHSzClr");
}

MgErr DSSetHandleSizeOrNewHandle(UHandle* hp, uint32_t size) {
    return SetOrNew(hp, size, false);
}

MgErr DSSetHSzClrOrNewHClr(UHandle* hp, uint32_t size) {
    return SetOrNew(hp, size, true);
}

MgErr DSCopyHandle(UHandle* dst, UHandle src) {
    if (!dst)
        return mgArgErr;
    if (!src) {
        DSDisposeHandleAndNull(dst);
        return mgNoErr;
    }
    if (src == *dst) {
        DebugStream(kSource, __LINE__, _rcsid_, kDWarnInternal) << "Should call DSHandToHand. This is a no-op";
        return mgNoErr;
    }
    uint32_t size;
    if (!HandleSize(src, &size))
        return mZoneErr;
    return DSSetHandleFromPtr(dst, *src, size);
}

MgErr DSHandToHand(UHandle* hp) {
    if (!hp)
        return mgArgErr;
    if (!*hp)
        return mgNoErr;
    uint32_t size;
    if (!HandleSize(*hp, &size))
        return mZoneErr;
    UHandle copy = DSNewHandle(size);
    if (!copy)
        return mFullErr;
    MoveBlock(**hp, *copy, size);
    *hp = copy;
    return mgNoErr;
}

MgErr DSSetHandleFromPtr(UHandle* hp, void const* src, uint32_t n) {
    if (!hp || (!src && n))
        return mgArgErr;
    // Bytes taken from the handle's own data move to its start before the resize.
    uint32_t offset;
    if (*hp && IsValidHandle(*hp)) {
        switch (SpanInData(*hp, MemZoneRec::SizeOf(*hp), src, n, &offset)) {
        case Span::kOverrun:
            return mgArgErr;
        case Span::kInside:
            MoveBlock(src, **hp, n);
            return DSSetHandleSize(*hp, n);
        case Span::kOutside:
            break;
        }
    }
    MgErr err = DSSetHandleSizeOrNewHandle(hp, n);
    if (err)
        return err;
    MoveBlock(src, **hp, n);
    return mgNoErr;
}

MgErr DSSetOrDisposeHandleFromPtr(UHandle* hp, void const* src, uint32_t n) {
    if (n == 0)
        return DSDisposeHandleAndNull(hp);
    return DSSetHandleFromPtr(hp, src, n);
}

MgErr DSNewHandleFromPtr(void const* src, UHandle* hp, uint32_t n) {
    if (!hp)
        return mgArgErr;
    *hp = nullptr;
    return DSSetHandleFromPtr(hp, src, n);
}

// A null handle is refused: a new handle made for it could never be returned.
MgErr DSSetHandleFromPtrCopy(void const* src, UHandle h, uint32_t n) {
    if (!h)
        return mgArgErr;
    return DSSetHandleFromPtr(&h, src, n);
}

MgErr DSAppendPtr(void const* src, UHandle h, uint32_t n) {
    if (!src && n)
        return mgArgErr;
    uint32_t size, offset = 0;
    if (!HandleSize(h, &size))
        return mZoneErr;
    if (n > UINT32_MAX - size)
        return mFullErr;
    // Bytes taken from the handle's own data are found again after the resize.
    Span span = SpanInData(h, size, src, n, &offset);
    if (span == Span::kOverrun)
        return mgArgErr;
    MgErr err = DSSetHandleSize(h, size + n);
    if (err)
        return err;
    MoveBlock(span == Span::kInside ? *h + offset : src, *h + size, n);
    return mgNoErr;
}

MgErr DSAppendHandle(UHandle src, UHandle dst) {
    uint32_t size;
    if (!HandleSize(src, &size))
        return mZoneErr;
    return DSAppendPtr(*src, dst, size);
}

MgErr DSDisposeHandleAndNull(UHandle* hp) {
    if (!hp || !*hp)
        return mgNoErr;
    MgErr err = DSDisposeHandle(*hp);
    *hp = nullptr;
    return err;
}

UHandle DSRecoverHandle(void const* data) {
    if (!data) {
        DebugStream(kSource, __LINE__, _rcsid_, kDAbort) << "DSRecoverHandle: null pointer";
        return nullptr;
    }
    UHandle h = gMemZone ? gMemZone->Recover(data) : nullptr;
    if (!h)
        DebugStream(kSource, __LINE__, _rcsid_, kDAbort)
            << "Pointer passed to BRecoverHandle not linked to master pointer!";
    return h;
}

MgErr DSCheckHandle(UHandle h) {
    return IsValidHandle(h) ? mgNoErr : mZoneErr;
}

int32_t DSHandleIsValid(UHandle h) {
    return IsValidHandle(h) ? 1 : 0;
}

MgErr DSCheckPtr(void const* p) {
    return p ? mgNoErr : mZoneErr;
}

MgErr DSHeapCheck(int32_t verbose) {
    return gMemZone ? gMemZone->HeapCheck(verbose != 0) : mgNoErr;
}

int32_t DSMaxMem(void) {
    return 0;
}

MgErr DSMemStats(MemStatsRecord* stats) {
    MgErr err = gMemZone ? gMemZone->CheckChains() : mgNoErr;
    if (stats)
        MemZoneRec::FillStats(stats);
    return err;
}

MgErr DSHeapCheckIfChecking(void) {
    if (gMemoryDebugger.load(std::memory_order_relaxed))
        DSHeapCheck(1);
    return mgNoErr;
}

void ClearMem(void* p, uint32_t n) {
    if (p && n)
        std::memset(p, 0, n);
    AfterBlockOperation();
}

namespace {

// Up to 16 bytes moved without a call: every byte is read before any is
// written, so the blocks may overlap.
[[gnu::always_inline]] inline void MoveFewBytes(uChar const* src, uChar* dst, uint32_t n) {
    if (n >= 8) {
        uint64_t const head = zb::LoadNative<uint64_t>(src);
        uint64_t const tail = zb::LoadNative<uint64_t>(src + n - 8);
        zb::StoreNative(dst, head);
        zb::StoreNative(dst + n - 8, tail);
    } else if (n >= 4) {
        uint32_t const head = zb::LoadNative<uint32_t>(src);
        uint32_t const tail = zb::LoadNative<uint32_t>(src + n - 4);
        zb::StoreNative(dst, head);
        zb::StoreNative(dst + n - 4, tail);
    } else {
        uChar const first = src[0];
        uChar const middle = src[n / 2];
        uChar const last = src[n - 1];
        dst[0] = first;
        dst[n / 2] = middle;
        dst[n - 1] = last;
    }
}

}  // namespace

void MoveBlock(void const* src, void* dst, uint32_t n) {
    if (n == 0 || !src || !dst)
        return;
    if (n <= 16)
        MoveFewBytes(static_cast<uChar const*>(src), static_cast<uChar*>(dst), n);
    else
        std::memmove(dst, src, n);
    AfterBlockOperation();
}

// Word-wise when both blocks share their alignment modulo 4, else byte-wise.
void SwapBlock(void* a, void* b, uint32_t n) {
    auto* pa = static_cast<uChar*>(a);
    auto* pb = static_cast<uChar*>(b);
    if (!pa || !pb)
        return;
    auto swapBytes = [&](uint32_t count) {
        for (; count; --count, --n) {
            uChar t = *pa;
            *pa++ = *pb;
            *pb++ = t;
        }
    };
    if (reinterpret_cast<uintptr_t>(pa) % 4 == reinterpret_cast<uintptr_t>(pb) % 4) {
        uint32_t lead = (4 - reinterpret_cast<uintptr_t>(pa) % 4) % 4;
        swapBytes(lead < n ? lead : n);
        for (; n >= 4; n -= 4, pa += 4, pb += 4) {
            uint32_t wa, wb;
            std::memcpy(&wa, pa, 4);
            std::memcpy(&wb, pb, 4);
            std::memcpy(pa, &wb, 4);
            std::memcpy(pb, &wa, 4);
        }
    }
    swapBytes(n);
}

int32_t BlockCmp(void const* a, void const* b, int32_t n) {
    auto const* pa = static_cast<uChar const*>(a);
    auto const* pb = static_cast<uChar const*>(b);
    for (int32_t i = 0; i < n; ++i) {
        if (pa[i] != pb[i])
            return int32_t(pa[i]) - int32_t(pb[i]);
    }
    return 0;
}

void MemSetCounters(uint32_t const* counters) {
    if (counters && gMemZone)
        gMemZone->SetCounters(counters);
}

void MemGetCounters(uint32_t* counters) {
    if (counters && gMemZone)
        gMemZone->GetCounters(counters);
}

void ForcedHeapCheck(void) {
    gMemoryDebugger = !gMemoryDebugger;
    DSHeapCheck(1);
    gMemoryDebugger = !gMemoryDebugger;
}

void SetMemoryCheckFunc(MemoryCheckFunc func) {
    gMemoryCheckFunc.store(func, std::memory_order_release);
}

UHandle AZNewHandle(uint32_t size) {
    return DSNewHandle(size);
}
UHandle AZNewHClr(uint32_t size) {
    return DSNewHClr(size);
}
UPtr AZNewPtr(uint32_t size) {
    return DSNewPtr(size);
}
UPtr AZNewPClr(uint32_t size) {
    return DSNewPClr(size);
}
MgErr AZDisposeHandle(UHandle h) {
    return DSDisposeHandle(h);
}
MgErr AZDisposePtr(UPtr p) {
    return DSDisposePtr(p);
}
int32_t AZGetHandleSize(UHandle h) {
    return DSGetHandleSize(h);
}
MgErr AZSetHandleSize(UHandle h, uint32_t size) {
    return DSSetHandleSize(h, size);
}
MgErr AZSetHSzClr(UHandle h, uint32_t size) {
    return DSSetHSzClr(h, size);
}
UHandle AZRecoverHandle(void const* data) {
    return DSRecoverHandle(data);
}
MgErr AZHeapCheck(int32_t verbose) {
    return DSHeapCheck(verbose);
}
MgErr AZCheckHandle(UHandle h) {
    return DSCheckHandle(h);
}
MgErr AZCheckPtr(void const* p) {
    return DSCheckPtr(p);
}
int32_t AZMaxMem(void) {
    return DSMaxMem();
}
MgErr AZMemStats(MemStatsRecord* stats) {
    return DSMemStats(stats);
}
MgErr AZHandToHand(UHandle* hp) {
    return DSHandToHand(hp);
}
MgErr AZCopyHandle(UHandle* dst, UHandle src) {
    return DSCopyHandle(dst, src);
}
MgErr AZSetHandleFromPtr(UHandle* hp, void const* src, uint32_t n) {
    return DSSetHandleFromPtr(hp, src, n);
}
MgErr AZNewHandleFromPtr(void const* src, UHandle* hp, uint32_t n) {
    return DSNewHandleFromPtr(src, hp, n);
}
MgErr AZSetHandleFromPtrCopy(void const* src, UHandle h, uint32_t n) {
    return DSSetHandleFromPtrCopy(src, h, n);
}
MgErr AZAppendPtr(void const* src, UHandle h, uint32_t n) {
    return DSAppendPtr(src, h, n);
}
MgErr AZAppendHandle(UHandle src, UHandle dst) {
    return DSAppendHandle(src, dst);
}
MgErr AZHLock(UHandle h) {
    return DSCheckHandle(h);
}
MgErr AZHUnlock(UHandle h) {
    return DSCheckHandle(h);
}
int32_t AZHPurge(UHandle h) {
    return DSHandleIsValid(h);
}
int32_t AZHNoPurge(UHandle h) {
    return DSHandleIsValid(h);
}

ZBHandle::~ZBHandle() {
    DSDisposeHandle(m_handle);
}

void ZBHandle::Attach(UHandle h) {
    if (m_handle)
        DebugStream(kSource, __LINE__, _rcsid_, kDAbort) << "Can't attach to non null ZBHandle.";
    m_handle = h;
}

UHandle ZBHandle::Detach() {
    UHandle h = m_handle;
    m_handle = nullptr;
    return h;
}
