// Session entry points of the test driver: open, close, copy, save in both
// forms, restore and info, each counting its calls, with switches that make
// them lie about lengths, throw, or call back into the engine from another
// thread while closing.
#include <atomic>
#include <cstdint>
#include <stdexcept>
#include <thread>

#include "manager/report/LStr.h"

namespace {

enum Counter { kOpens, kCloses, kCopies, kSaves, kSaveExs, kRestores, kInfos, kCounters };
// Entry points run on any thread.
std::atomic<int32_t> s_count[kCounters] = {};

// What the save entry points measure and what they then claim.
int32_t s_saveSize = 0;
int32_t s_claimDelta = 0;
bool s_saveThrows = false;
bool s_infoThrows = false;
uintptr_t s_lastWords[3] = {};
std::atomic<uint32_t> s_lastClosed{0};
std::atomic<uint32_t> s_nextSession{1000};
// Made by the test: a long string of the text into *h.
void (*s_makeName)(LStrHandle* h, char const* text) = nullptr;
// Called from a thread of its own while a close runs.
std::atomic<void (*)(uint32_t session)> s_onClose{nullptr};

char const* const kInfoNames[11] = {"SesDrvRestore", "SesDrvSave", "SesDrvOpen",  "SesDrvClose",
                                    "SesDrvCopy",    "InfoFive",   "InfoSix",     "SesDrvRegEvent",
                                    "RCGenDrvUnreg2", "SesDrvCtxOpen", "SesDrvSaveEx"};

int32_t Save(uint32_t session, int32_t* size, LStrHandle* data) {
    if (s_saveThrows)
        throw std::runtime_error("save");
    if (!data) {
        *size = s_saveSize;
        return 0;
    }
    LStr* const s = **data ? *data[0] : nullptr;
    if (s) {
        for (int32_t i = 0; i < *size; ++i)
            s->str[i] = static_cast<unsigned char>(session + i);
        s->cnt = *size + s_claimDelta;
    }
    return 0;
}

}  // namespace

#define ZB_DRV extern "C" __attribute__((visibility("default")))

ZB_DRV int32_t SesDrvOpen(LStrHandle*, uint32_t* session) {
    ++s_count[kOpens];
    *session = ++s_nextSession;
    return 0;
}

ZB_DRV int32_t SesDrvClose(uint32_t session) {
    ++s_count[kCloses];
    s_lastClosed = session;
    if (auto const onClose = s_onClose.load()) {
        std::thread other(onClose, session);
        other.join();
    }
    return 0;
}

ZB_DRV int32_t SesDrvCopy(uint32_t src, uint32_t* dst) {
    ++s_count[kCopies];
    *dst = src + 500000;
    return 0;
}

ZB_DRV int32_t SesDrvSave(uint32_t session, int32_t* size, LStrHandle* data) {
    ++s_count[kSaves];
    return Save(session, size, data);
}

ZB_DRV int32_t SesDrvSaveEx(uint32_t session, int32_t* size, LStrHandle* data, int32_t flags, uintptr_t w1,
                            uintptr_t w2) {
    ++s_count[kSaveExs];
    s_lastWords[0] = static_cast<uintptr_t>(flags);
    s_lastWords[1] = w1;
    s_lastWords[2] = w2;
    return Save(session, size, data);
}

// The session is 7000 plus the data's length.
ZB_DRV int32_t SesDrvRestore(uint32_t* session, LStrHandle* data) {
    ++s_count[kRestores];
    *session = 7000u + static_cast<uint32_t>(data && *data ? (**data)->cnt : 0);
    return 0;
}

ZB_DRV int32_t SesDrvInfo(int32_t index, LStrHandle* name) {
    ++s_count[kInfos];
    if (s_infoThrows)
        throw std::runtime_error("info");
    if (index < 0 || index > 10 || !s_makeName)
        return 1;
    s_makeName(name, kInfoNames[index]);
    return 0;
}

// The switches and counters.
ZB_DRV int32_t SesDrvCount(int32_t counter) {
    return counter >= 0 && counter < kCounters ? s_count[counter].load() : -1;
}

ZB_DRV void SesDrvReset(void) {
    for (auto& c : s_count)
        c = 0;
    s_saveSize = s_claimDelta = 0;
    s_saveThrows = s_infoThrows = false;
    s_onClose = nullptr;
}

ZB_DRV void SesDrvSetSave(int32_t size, int32_t claimDelta, int32_t throws) {
    s_saveSize = size;
    s_claimDelta = claimDelta;
    s_saveThrows = throws != 0;
}

ZB_DRV void SesDrvSetInfo(void (*makeName)(LStrHandle*, char const*), int32_t throws) {
    s_makeName = makeName;
    s_infoThrows = throws != 0;
}

ZB_DRV void SesDrvSetOnClose(void (*onClose)(uint32_t)) {
    s_onClose = onClose;
}

ZB_DRV uint32_t SesDrvLastClosed(void) {
    return s_lastClosed;
}

ZB_DRV void SesDrvLastWords(uintptr_t* out) {
    for (int i = 0; i < 3; ++i)
        out[i] = s_lastWords[i];
}
