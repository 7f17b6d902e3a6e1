// Cookie jars: paged slot storage, the free list and the generation rule.
#include "manager/threads/CookieJar.h"

#include <atomic>
#include <cstring>
#include <mutex>
#include <new>
#include <unordered_set>

#include "manager/report/ThMutex.h"
#include "manager/threads/ThreadManager.h"
#include "manager/time/TimeManager.h"

static const char _rcsid_[] = "";

namespace {

constexpr uint32_t kLive = 0xFFFFFFFFu;
constexpr uint32_t kIndexMask = 0xFFFFF;
constexpr uint32_t kGenerationShift = 20;
constexpr uint32_t kMaxGeneration = 0xFFF;

// Header of every slot; the info follows, rounded up to 8 bytes.
struct alignas(8) CookieSlot {
    std::atomic<uint32_t> generation;  // of the live cookie; 0 when free
    std::atomic<uint32_t> next;        // kLive when live, else the next free slot
    uintptr_t refCount;                // counted jars only; 1 at creation, changed under the jar lock

    uint8_t* Info() { return reinterpret_cast<uint8_t*>(this) + sizeof(CookieSlot); }
};
static_assert(sizeof(void*) != 8 || sizeof(CookieSlot) == 16);

constexpr int32_t RoundUp8(int32_t n) { return (n + 7) & ~7; }

// Keeps a page (1024 slots) within a 32-bit allocation size.
constexpr int32_t kMaxInfoSize = 1 << 20;

}  // namespace

struct MagicCookieJarRec {
    ThMutex rights;
    std::atomic<int32_t> pages;
    int32_t infoSize;
    int32_t slotSize;
    uint32_t freeHead;
    int32_t live;
    std::atomic<uint8_t*>* pageTable;  // kMCMaxPages entries
    int32_t counted;

    CookieSlot* Slot(uint32_t index) const {
        uint8_t* page = pageTable[index / kMCSlotsPerPage].load(std::memory_order_acquire);
        return reinterpret_cast<CookieSlot*>(page + (index % kMCSlotsPerPage) * slotSize);
    }
    // Info of four bytes, or of eight where such words are lock-free, is read
    // and written as one atomic word so that lookups need no lock.
    bool OneWordInfo() const {
        return infoSize == 4 || (infoSize == 8 && std::atomic_ref<uint64_t>::is_always_lock_free);
    }
};

namespace {

MagicCookieJarRec* Rec(MagicCookieJar jar) { return jar ? *jar : nullptr; }

template <typename W>
std::atomic_ref<W> WordAt(uint8_t* p) {
    return std::atomic_ref<W>(*reinterpret_cast<W*>(p));
}

// Copies info into a slot; null info stores zeros.
void StoreInfo(MagicCookieJarRec* jar, CookieSlot* slot, void const* info) {
    uint8_t zeros[8] = {};
    void const* src = info ? info : zeros;
    if (jar->infoSize == 4) {
        uint32_t w;
        std::memcpy(&w, src, 4);
        WordAt<uint32_t>(slot->Info()).store(w);
    } else if (jar->OneWordInfo()) {
        uint64_t w;
        std::memcpy(&w, src, 8);
        WordAt<uint64_t>(slot->Info()).store(w);
    } else if (info) {
        std::memcpy(slot->Info(), info, jar->infoSize);
    } else {
        std::memset(slot->Info(), 0, jar->infoSize);
    }
}

[[gnu::always_inline]] inline void LoadInfo(MagicCookieJarRec* jar, CookieSlot* slot, void* out) {
    if (jar->infoSize == 4) {
        uint32_t w = WordAt<uint32_t>(slot->Info()).load();
        std::memcpy(out, &w, 4);
    } else if (jar->OneWordInfo()) {
        uint64_t w = WordAt<uint64_t>(slot->Info()).load();
        std::memcpy(out, &w, 8);
    } else {
        std::memcpy(out, slot->Info(), jar->infoSize);
    }
}

// The slot holds the live cookie.
bool HoldsCookie(CookieSlot const* slot, MagicCookie_t cookie) {
    return slot->next.load() == kLive && slot->generation.load() == cookie >> kGenerationShift;
}

// The slot of a live cookie, or null. Takes no lock: pages never move and the
// slot's generation and link words are atomic. Inline: every look-up runs it.
[[gnu::always_inline]] inline CookieSlot* Lookup(MagicCookieJarRec* jar, MagicCookie_t cookie) {
    if (!jar || cookie < kMCFirstValidCookie)
        return nullptr;
    uint32_t index = cookie & kIndexMask;
    if (index / kMCSlotsPerPage >= static_cast<uint32_t>(jar->pages.load(std::memory_order_acquire)))
        return nullptr;
    CookieSlot* slot = jar->Slot(index);
    return HoldsCookie(slot, cookie) ? slot : nullptr;
}

uint32_t StartGeneration() {
    uint32_t const gen = MilliSecs() & kMaxGeneration;
    return gen ? gen : 1;
}

// The number of every live cookie of every jar, so that no jar hands out a
// number another jar holds: a refnum of one kind then never passes another
// kind's check. Numbers, never jars: a jar whose memory goes without its
// dispose (the memory manager's shutdown) leaves numbers that are merely
// skipped. Never destroyed: jars may still go while the process exits.
struct LiveCookies {
    std::mutex lock;
    std::unordered_set<MagicCookie_t> numbers;
    uint32_t generation = StartGeneration();  // the next cookie's, in any jar
};

LiveCookies& Live() {
    static LiveCookies* const live = new LiveCookies;
    return *live;
}

// The next generation whose cookie at the index no jar holds, now counted
// live; 0 when every generation of the index is taken or memory is short.
uint32_t TakeGeneration(uint32_t index) {
    LiveCookies& live = Live();
    std::lock_guard<std::mutex> const lock(live.lock);
    for (uint32_t tries = 0; tries < kMaxGeneration; ++tries) {
        uint32_t const gen = live.generation;
        live.generation = gen == kMaxGeneration ? 1 : gen + 1;
        try {
            if (live.numbers.insert((gen << kGenerationShift) | index).second)
                return gen;
        } catch (std::bad_alloc const&) {
            return 0;
        }
    }
    return 0;
}

void ForgetCookie(MagicCookie_t cookie) {
    LiveCookies& live = Live();
    std::lock_guard<std::mutex> const lock(live.lock);
    live.numbers.erase(cookie);
}

// Threads slots p * 1024 .. p * 1024 + 1023 into the free list in index order.
void LinkPage(uint8_t* page, int32_t slotSize, uint32_t pageNumber) {
    for (uint32_t s = 0; s < kMCSlotsPerPage; ++s) {
        auto* slot = new (page + s * slotSize) CookieSlot{};
        slot->next.store(pageNumber * kMCSlotsPerPage + s + 1, std::memory_order_relaxed);
    }
}

MgErr AddPage(MagicCookieJarRec* jar) {
    int32_t pageNumber = jar->pages.load(std::memory_order_relaxed);
    auto* page = reinterpret_cast<uint8_t*>(DSNewPClr(static_cast<uint32_t>(jar->slotSize) * kMCSlotsPerPage));
    if (!page)
        return mFullErr;
    LinkPage(page, jar->slotSize, pageNumber);
    jar->pageTable[pageNumber].store(page, std::memory_order_release);
    jar->pages.store(pageNumber + 1, std::memory_order_release);
    return mgNoErr;
}

MagicCookieJar NewJar(int32_t infoSize, bool counted) {
    if (infoSize < 0 || infoSize > kMaxInfoSize)
        return nullptr;
    auto jarH = reinterpret_cast<MagicCookieJar>(DSNewHClr(sizeof(MagicCookieJarRec)));
    if (!jarH)
        return nullptr;
    auto* jar = new (*jarH) MagicCookieJarRec{};
    jar->infoSize = infoSize;
    jar->slotSize = static_cast<int32_t>(sizeof(CookieSlot)) + RoundUp8(infoSize);
    jar->counted = counted ? 1 : 0;
    jar->pageTable = reinterpret_cast<std::atomic<uint8_t*>*>(DSNewPClr(kMCMaxPages * sizeof(std::atomic<uint8_t*>)));
    if (jar->pageTable) {
        for (int32_t p = 0; p < kMCMaxPages; ++p)
            new (&jar->pageTable[p]) std::atomic<uint8_t*>(nullptr);
    }
    if (!jar->pageTable || ThMutexCreate(&jar->rights, "JarRights") != mgNoErr || AddPage(jar) != mgNoErr) {
        ThMutexDestroy(jar->rights);
        DSDisposePtr(reinterpret_cast<UPtr>(jar->pageTable));
        DSDisposeHandle(reinterpret_cast<UHandle>(jarH));
        return nullptr;
    }
    return jarH;
}

// Frees a live slot; called under the jar lock.
void FreeSlot(MagicCookieJarRec* jar, CookieSlot* slot, uint32_t index, void* infoOut) {
    if (infoOut)
        LoadInfo(jar, slot, infoOut);
    ForgetCookie((slot->generation.load(std::memory_order_relaxed) << kGenerationShift) | index);
    slot->generation.store(0);
    slot->next.store(jar->freeHead);
    jar->freeHead = index;
    --jar->live;
    StoreInfo(jar, slot, nullptr);
    if (jar->counted)
        slot->refCount = 0;
}

// Calls visit(cookie, slot) for every live cookie, pages and slots in order.
template <typename Visit>
void ForEachLive(MagicCookieJarRec* jar, Visit visit) {
    int32_t pages = jar->pages.load(std::memory_order_relaxed);
    for (uint32_t index = 0; index < static_cast<uint32_t>(pages) * kMCSlotsPerPage; ++index) {
        CookieSlot* slot = jar->Slot(index);
        if (slot->next.load(std::memory_order_relaxed) == kLive) {
            MagicCookie_t cookie = (slot->generation.load(std::memory_order_relaxed) << kGenerationShift) | index;
            if (!visit(cookie, slot))
                return;
        }
    }
}

}  // namespace

extern "C" {

MagicCookieJar MCNewBigJar(int32_t infoSize) { return NewJar(infoSize, false); }

MagicCookieJar MCNewJar(void) { return NewJar(static_cast<int32_t>(sizeof(void*)), false); }

MagicCookieJar MCNewRefJar(void) { return NewJar(static_cast<int32_t>(sizeof(void*)), true); }

MgErr MCDisposeJar(MagicCookieJar jarH) {
    MagicCookieJarRec* jar = Rec(jarH);
    if (!jar)
        return mgNoErr;
    if (jar->live > 0)
        DebugStream("manager/cookie", __LINE__, _rcsid_, kDPrintf)
            << "Disposing jar with " << static_cast<int>(jar->live) << " cookies remaining";
    ForEachLive(jar, [](MagicCookie_t cookie, CookieSlot*) {
        ForgetCookie(cookie);
        return true;
    });
    ThMutexDestroy(jar->rights);
    int32_t pages = jar->pages.load(std::memory_order_relaxed);
    for (int32_t p = 0; p < pages; ++p)
        DSDisposePtr(jar->pageTable[p].load(std::memory_order_relaxed));
    DSDisposePtr(reinterpret_cast<UPtr>(jar->pageTable));
    DSDisposeHandle(reinterpret_cast<UHandle>(jarH));
    return mgNoErr;
}

MagicCookie_t MCNewCookie(MagicCookieJar jarH, void const* info) {
    MagicCookieJarRec* jar = Rec(jarH);
    if (!jar)
        return 0;
    ThMutexLock lock(jar->rights);
    uint32_t index = jar->freeHead;
    if (index > kIndexMask)
        return 0;
    if (index / kMCSlotsPerPage >= static_cast<uint32_t>(jar->pages.load(std::memory_order_relaxed)) &&
        AddPage(jar) != mgNoErr)
        return 0;
    uint32_t const gen = TakeGeneration(index);
    if (!gen)
        return 0;
    CookieSlot* slot = jar->Slot(index);
    jar->freeHead = slot->next.load(std::memory_order_relaxed);
    // The info is in place before the slot turns live.
    StoreInfo(jar, slot, info);
    if (jar->counted)
        slot->refCount = 1;
    slot->next.store(kLive);
    slot->generation.store(gen);
    ++jar->live;
    return (gen << kGenerationShift) | index;
}

MgErr MCDisposeCookie(MagicCookieJar jarH, MagicCookie_t cookie, void* infoOut) {
    MagicCookieJarRec* jar = Rec(jarH);
    if (!jar)
        return mgArgErr;
    ThMutexLock lock(jar->rights);
    CookieSlot* slot = Lookup(jar, cookie);
    if (!slot)
        return mgArgErr;
    FreeSlot(jar, slot, cookie & kIndexMask, infoOut);
    return mgNoErr;
}

MgErr MCGetCookieInfoPtr(MagicCookieJar jarH, MagicCookie_t cookie, void** ptr) {
    CookieSlot* slot = Lookup(Rec(jarH), cookie);
    if (ptr)
        *ptr = slot ? slot->Info() : nullptr;
    return slot ? mgNoErr : mgArgErr;
}

MgErr MCGetCookieInfo(MagicCookieJar jarH, MagicCookie_t cookie, void* out) {
    MagicCookieJarRec* jar = Rec(jarH);
    if (!jar || !out)
        return mgArgErr;
    if (!jar->OneWordInfo()) {
        ThMutexLock lock(jar->rights);
        CookieSlot* slot = Lookup(jar, cookie);
        if (!slot)
            return mgArgErr;
        LoadInfo(jar, slot, out);
        return mgNoErr;
    }
    CookieSlot* slot = Lookup(jar, cookie);
    if (!slot)
        return mgArgErr;
    LoadInfo(jar, slot, out);
    // Disposed meanwhile: the word read may belong to no cookie or another
    // one. Slots never move, so the cookie's slot is this one or none.
    if (!HoldsCookie(slot, cookie)) {
        std::memset(out, 0, jar->infoSize);
        return mgArgErr;
    }
    return mgNoErr;
}

MgErr MCSetCookieInfo(MagicCookieJar jarH, MagicCookie_t cookie, void const* info) {
    MagicCookieJarRec* jar = Rec(jarH);
    if (!jar)
        return mgArgErr;
    ThMutexLock lock(jar->rights);
    CookieSlot* slot = Lookup(jar, cookie);
    if (!slot)
        return mgArgErr;
    StoreInfo(jar, slot, info);
    return mgNoErr;
}

bool MCIsACookie(MagicCookieJar jarH, MagicCookie_t cookie) {
    MagicCookieJarRec* jar = Rec(jarH);
    if (!jar)
        return false;
    ThMutexLock lock(jar->rights);
    return Lookup(jar, cookie) != nullptr;
}

MgErr MCJarSize(MagicCookieJar jarH, int32_t* n) {
    MagicCookieJarRec* jar = Rec(jarH);
    if (!jar || !n)
        return mgArgErr;
    ThMutexLock lock(jar->rights);
    *n = jar->live;
    return mgNoErr;
}

MgErr MCGetCookieList(MagicCookieJar jarH, UHandle* list) {
    MagicCookieJarRec* jar = Rec(jarH);
    if (!jar || !list)
        return mgArgErr;
    ThMutexLock lock(jar->rights);
    uint32_t size = sizeof(int32_t) + static_cast<uint32_t>(jar->live) * sizeof(MagicCookie_t);
    if (!*list) {
        *list = DSNewHandle(size);
        if (!*list)
            return mFullErr;
    } else if (MgErr err = DSSetHandleSize(*list, size); err != mgNoErr) {
        return err;
    }
    uint8_t* p = **list;
    std::memcpy(p, &jar->live, sizeof(int32_t));
    p += sizeof(int32_t);
    ForEachLive(jar, [&p](MagicCookie_t cookie, CookieSlot*) {
        std::memcpy(p, &cookie, sizeof cookie);
        p += sizeof cookie;
        return true;
    });
    return mgNoErr;
}

// Reference counts are read and changed under the jar lock only, so that
// neither a dispose nor a reuse of the slot can come between the lookup and
// the change.
bool MCRetainCookie(MagicCookieJar jarH, MagicCookie_t cookie, uintptr_t* firstWord) {
    MagicCookieJarRec* jar = Rec(jarH);
    uintptr_t word = 0;
    bool retained = false;
    if (jar && jar->counted) {
        ThMutexLock lock(jar->rights);
        CookieSlot* slot = Lookup(jar, cookie);
        if (slot && slot->refCount >= 1) {
            ++slot->refCount;
            LoadInfo(jar, slot, &word);
            retained = true;
        }
    }
    if (firstWord)
        *firstWord = word;
    return retained;
}

int32_t MCReleaseCookie(MagicCookieJar jarH, MagicCookie_t cookie) {
    MagicCookieJarRec* jar = Rec(jarH);
    if (!jar || !jar->counted)
        return 0;
    ThMutexLock lock(jar->rights);
    CookieSlot* slot = Lookup(jar, cookie);
    if (!slot)
        return 0;
    uintptr_t const count = slot->refCount;
    if (count < 1)
        return 0;
    slot->refCount = count - 1;
    if (count == 1)
        FreeSlot(jar, slot, cookie & kIndexMask, nullptr);
    return static_cast<int32_t>(count);
}

MagicCookie_t MCFindCookie(MagicCookieJar jarH, void const* info) {
    MagicCookieJarRec* jar = Rec(jarH);
    if (!jar || !info)
        return 0;
    ThMutexLock lock(jar->rights);
    MagicCookie_t found = 0;
    ForEachLive(jar, [&](MagicCookie_t cookie, CookieSlot* slot) {
        if (std::memcmp(slot->Info(), info, jar->infoSize) != 0)
            return true;
        found = cookie;
        return false;
    });
    return found;
}

}  // extern "C"

DebugStream& DbgFmtCookie::ToDebugStream(DebugStream& s) const {
    return s << "0x" << DbgFmtType<unsigned int>(m_cookie, "%08.08x");
}

// ---- CookieArray

CookieArray::~CookieArray() { Clear(); }

MagicCookie_t CookieArray::operator[](int32_t i) const {
    if (!m_cookies || i < 0 || i >= m_count)
        return 0;
    MagicCookie_t c;
    std::memcpy(&c, *m_cookies + i * sizeof c, sizeof c);
    return c;
}

MgErr CookieArray::SetSize(int32_t n) {
    if (n < 0)
        return mgArgErr;
    if (n == 0) {
        Clear();
        return mgNoErr;
    }
    uint32_t size = static_cast<uint32_t>(n) * sizeof(MagicCookie_t);
    MgErr err = mgNoErr;
    if (!m_cookies) {
        m_cookies = DSNewHClr(size);
        if (!m_cookies)
            err = mFullErr;
    } else {
        err = DSSetHSzClr(m_cookies, size);
    }
    m_count = err == mgNoErr ? n : 0;
    return err;
}

MgErr CookieArray::Set(int32_t i, MagicCookie_t cookie) {
    if (!m_cookies || i < 0 || i >= m_count)
        return mgArgErr;
    std::memcpy(*m_cookies + i * sizeof cookie, &cookie, sizeof cookie);
    return mgNoErr;
}

void CookieArray::Clear() {
    DSDisposeHandle(m_cookies);
    m_cookies = nullptr;
    m_count = 0;
}

// ---- BaseCookieJar

MgErr BaseCookieJar::Create(int32_t size) {
    m_jar = MCNewBigJar(size);
    return m_jar ? mgNoErr : mFullErr;
}

MgErr BaseCookieJar::Dispose() {
    MgErr err = MCDisposeJar(m_jar);
    m_jar = nullptr;
    return err;
}

MagicCookie_t BaseCookieJar::NewCookie(void const* info) { return MCNewCookie(m_jar, info); }

MgErr BaseCookieJar::DisposeCookie(MagicCookie_t cookie, void* out) {
    return MCDisposeCookie(m_jar, cookie, out);
}

MgErr BaseCookieJar::SetCookieInfo(MagicCookie_t cookie, void const* info) {
    return MCSetCookieInfo(m_jar, cookie, info);
}

MgErr BaseCookieJar::GetCookieInfo(MagicCookie_t cookie, void* out) const {
    return MCGetCookieInfo(m_jar, cookie, out);
}

bool BaseCookieJar::IsACookie(MagicCookie_t cookie) const { return MCIsACookie(m_jar, cookie); }

MgErr BaseCookieJar::JarSize(int32_t* n) const { return MCJarSize(m_jar, n); }

MgErr BaseCookieJar::GetCookies(CookieArray& cookies) const {
    cookies.Clear();
    if (!m_jar)
        return mgNoErr;
    UHandle list = nullptr;
    MgErr err = MCGetCookieList(m_jar, &list);
    if (err == mgNoErr) {
        int32_t n;
        std::memcpy(&n, *list, sizeof n);
        err = cookies.SetSize(n);
        if (err == mgNoErr && n > 0)
            std::memcpy(*cookies.m_cookies, *list + sizeof n, n * sizeof(MagicCookie_t));
    }
    DSDisposeHandle(list);
    return err;
}

MagicCookie_t BaseCookieJar::FindCookie(void const* info) const { return MCFindCookie(m_jar, info); }
