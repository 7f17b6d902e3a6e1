#include "manager/memory/MemoryFullInfo.h"

#include <atomic>
#include <cstdio>
#include <cstring>

#include "manager/report/DebugStream.h"
#include "manager/report/ThMutex.h"

static const char _rcsid_[] = "";

namespace {

constexpr char kSource[] = "manager/MemoryFullInfo";
constexpr uChar kDefaultText[] = "\055Not enough memory to complete this operation.";
static_assert(sizeof kDefaultText == 1 + 45 + 1);

int32_t ConsoleAlert(uChar const* text, int32_t) {
    std::fputs("Error Message =", stdout);
    std::fwrite(text + 1, 1, text[0], stdout);
    std::fputc('\n', stdout);
    std::fflush(stdout);
    return 0;
}

struct MemFullInfo {
    std::atomic<uint32_t> pending{0};
    UHandle texts = nullptr;
    ThMutex lock = nullptr;
    std::atomic<MemFullAlertProc> alert{ConsoleAlert};
} gMemFullInfo;

class InfoLock {
public:
    InfoLock() { ThMutexAcquire(gMemFullInfo.lock); }
    ~InfoLock() { ThMutexRelease(gMemFullInfo.lock); }
    InfoLock(InfoLock const&) = delete;
    InfoLock& operator=(InfoLock const&) = delete;
};

// The index-th installed text, the index pinned into the list; the default text
// when no list is installed or the list does not hold what it claims.
uChar const* AlertText(int32_t index) {
    UHandle h = gMemFullInfo.texts;
    if (DSCheckHandle(h) != mgNoErr)
        return kDefaultText;
    uint32_t size = static_cast<uint32_t>(DSGetHandleSize(h));
    int32_t count;
    if (size < sizeof count)
        return kDefaultText;
    std::memcpy(&count, *h, sizeof count);
    if (count <= 0)
        return kDefaultText;
    int32_t target = index < 0 ? 0 : index >= count ? count - 1 : index;
    uint32_t at = sizeof count;
    for (int32_t i = 0; at < size; ++i) {
        uint32_t next = at + 1 + (*h)[at];
        if (next > size)
            break;
        if (i == target)
            return *h + at;
        at = next;
    }
    return kDefaultText;
}

}  // namespace

MgErr MMInitMemFullInfo() {
    if (gMemFullInfo.lock)
        return mgNoErr;
    return ThMutexCreate(&gMemFullInfo.lock, "MemFullInfo") == mgNoErr ? mgNoErr : mFullErr;
}

void MMUninitMemFullInfo() {
    ThMutexDestroy(gMemFullInfo.lock);
    gMemFullInfo.lock = nullptr;
}

void MMSetMemFullAlertProc(MemFullAlertProc proc) {
    gMemFullInfo.alert.store(proc ? proc : ConsoleAlert);
}

void MMSetMemFullInfo(uint32_t bytes) {
    InfoLock lock;
    if (gMemFullInfo.pending.load(std::memory_order_relaxed) == 0)
        gMemFullInfo.pending.store(bytes, std::memory_order_relaxed);
}

int32_t MMGetMemFullInfo(uint32_t* pending) {
    uint32_t value = gMemFullInfo.pending.load(std::memory_order_relaxed);
    if (value != 0) {
        InfoLock lock;
        value = gMemFullInfo.pending.load(std::memory_order_relaxed);
    }
    if (pending)
        *pending = value;
    return value != 0 ? 1 : 0;
}

void MMClearMemFullInfo(void) {
    InfoLock lock;
    gMemFullInfo.pending.store(0, std::memory_order_relaxed);
}

void MMShowMemFullAlert(int32_t index) {
    InfoLock lock;
    if (gMemFullInfo.pending.load(std::memory_order_relaxed) == 0)
        return;
    if (index < 0)
        DebugStream(kSource, __LINE__, _rcsid_, kDAbort);
    uChar const* text = AlertText(index);
    DebugStream(kSource, __LINE__, _rcsid_, kDPrintf) << DbgFmtPStr(text);
    gMemFullInfo.alert.load()(text, 1);
    gMemFullInfo.pending.store(0, std::memory_order_relaxed);
}

void MMSetMemFullMessages(UHandle texts) {
    InfoLock lock;
    if (gMemFullInfo.texts != texts)
        DSDisposeHandle(gMemFullInfo.texts);
    gMemFullInfo.texts = texts;
}

void MMDisposeMemFullMessages(void) {
    InfoLock lock;
    DSDisposeHandle(gMemFullInfo.texts);
    gMemFullInfo.texts = nullptr;
}
