#include "server/cintf/CIntCalls.h"

#include <cstring>
#include <map>
#include <mutex>

#include "editor/events/EventPosting.h"
#include "manager/app/WindowManager.h"
#include "manager/report/DebugStream.h"
#include "manager/threads/ThreadManager.h"

static const char _rcsid_[] = "";

namespace {

constexpr char kFile[] = "server/cintf/CIntCalls";
constexpr MgErr kPending = 55;
constexpr MgErr kStopped = 66;

// The operations under way, by id: posted procedures and completions find
// their record only while its caller still waits for it.
struct Entry {
    CIntCallInfo* info;
    // Its posted procedure runs: the procedure, not the stop, wakes the caller.
    bool running;
};

struct Registry {
    std::mutex mutex;
    std::map<uint64_t, Entry> calls;
    uint64_t next = 1;
    bool open = true;
};

Registry& Calls() {
    static Registry registry;
    return registry;
}

// The operation entered under a new id; false once the interface stopped.
bool Enter(CIntCallInfo* info) {
    Registry& r = Calls();
    std::lock_guard<std::mutex> const lock(r.mutex);
    if (!r.open)
        return false;
    info->id = r.next++;
    r.calls.emplace(info->id, Entry{info, false});
    return true;
}

void Leave(CIntCallInfo* info) {
    Registry& r = Calls();
    std::lock_guard<std::mutex> const lock(r.mutex);
    r.calls.erase(info->id);
}

// Runs f on the entry of the id while it is registered, under the lock.
template <class F>
void WithCall(uint64_t id, F f) {
    Registry& r = Calls();
    std::lock_guard<std::mutex> const lock(r.mutex);
    auto const it = r.calls.find(id);
    if (it != r.calls.end())
        f(it->second);
}

// The waits of the user-interface thread pump its messages.
void Wait(ThEvent event) {
    ThEventWaitWithPump(event, 0);
}

int32_t PostedHandleCall(intptr_t id, intptr_t, intptr_t, intptr_t) {
    CIntCallInfo* info = nullptr;
    WithCall(static_cast<uint64_t>(id), [&](Entry& entry) {
        entry.running = true;
        info = entry.info;
    });
    if (!info)
        return 0;
    CIntHandleCallProc(info);
    // The caller goes on; after a stop that came meanwhile it waits no more.
    Registry& r = Calls();
    std::lock_guard<std::mutex> const lock(r.mutex);
    if (auto const it = r.calls.find(static_cast<uint64_t>(id)); it != r.calls.end()) {
        it->second.running = false;
        if (!r.open) {
            info->result = kStopped;
            ThEventSignal(info->done);
        }
        ThEventSignal(info->posted);
    }
    return 0;
}

// Posts the operation and waits until it ran; the post's error otherwise.
MgErr PostAndWait(CIntCallInfo* info) {
    // Set under the registry's lock, where a stop reads it.
    decltype(info->posted) posted = nullptr;
    if (MgErr err = ThEventCreate(&posted, "CIntPosted", 0))
        return err;
    {
        std::lock_guard<std::mutex> const lock(Calls().mutex);
        info->posted = posted;
    }
    MgErr err = WPostUserProc(PostedHandleCall, 0, 0, static_cast<intptr_t>(info->id), 0, 0, 0,
                              info->rootLevel ? 1 : 0, nullptr);
    if (!err)
        Wait(info->posted);
    {
        std::lock_guard<std::mutex> const lock(Calls().mutex);
        ThEventDestroy(info->posted);
        info->posted = nullptr;
    }
    return err;
}

}  // namespace

void* CIntPendingUserData(CIntCallInfo const* info) {
    return reinterpret_cast<void*>(static_cast<uintptr_t>(info->id));
}

void CIntFinishPending(void* userData, MgErr err, unsigned char const* text, uint32_t const* app, uint32_t const* vi) {
    WithCall(reinterpret_cast<uintptr_t>(userData), [&](Entry const& entry) {
        CIntCallInfo* const info = entry.info;
        if (app && info->appRef)
            *info->appRef = *app;
        if (vi && info->viRef)
            *info->viRef = *vi;
        info->result = err;
        if (info->message) {
            info->message[0] = 0;
            if (text && text[0])
                std::memcpy(info->message, text, static_cast<size_t>(text[0]) + 1);
        }
        ThEventSignal(info->done);
    });
}

bool CIntRunsAtOnce(int32_t rootLevel) {
    return ThIsStartUpThread() && (!rootLevel || WIsAtRootLevel());
}

MgErr CIntCallServerInUserThread(CIntCallInfo* info) {
    if (!info) {
        DebugStream(kFile, __LINE__, _rcsid_, kDWarnInternal) << "CIntCallServerInUserThread: Need CIntCallInfo";
        return mgArgErr;
    }
    if (MgErr err = ThEventCreate(&info->done, "CIntDone", 0))
        return err;
    if (!Enter(info)) {
        ThEventDestroy(info->done);
        return kStopped;
    }
    if (CIntRunsAtOnce(info->rootLevel)) {
        CIntHandleCallProc(info);
    } else if (MgErr err = PostAndWait(info)) {
        info->result = err;
    }
    if (info->result == kPending)
        Wait(info->done);
    Leave(info);
    ThEventDestroy(info->done);
    info->done = nullptr;
    return info->result;
}

void CIntCallsStart() {
    std::lock_guard<std::mutex> const lock(Calls().mutex);
    Calls().open = true;
}

void CIntCallsStop() {
    Registry& r = Calls();
    std::lock_guard<std::mutex> const lock(r.mutex);
    r.open = false;
    for (auto& [id, entry] : r.calls) {
        if (entry.running)
            continue;
        entry.info->result = kStopped;
        if (entry.info->posted)
            ThEventSignal(entry.info->posted);
        ThEventSignal(entry.info->done);
    }
}
