#include "execsupp/events/UserEvents.h"

#include <cstring>
#include <new>

#include "exec/dataspace/CleanupTable.h"
#include "exec/dataspace/ExecContexts.h"
#include "execsupp/events/EventOracle.h"
#include "execsupp/events/EventRefnumJars.h"
#include "manager/memory/MemoryManager.h"
#include "typedesc/core/dstm/DSTM.h"

namespace {

void FreeUserEventInfo(UserEventInfo* info) {
    ReleaseUserEventTypeRec(info->typeRec);
    delete info;
}

// One count on a live user event's cookie, taken under the jar's lock, so
// that no destroy can free the record while it is held; the last release
// frees it. A destroyed user event is held by nobody new.
class UserEventHold {
public:
    explicit UserEventHold(MagicCookie_t refnum) : m_refnum(refnum) {
        uintptr_t word = 0;
        if (MCRetainCookie(gUserEventRefJar, refnum, &word))
            m_info = reinterpret_cast<UserEventInfo*>(word);
        if (m_info && m_info->destroyed.load())
            Release();
    }
    ~UserEventHold() { Release(); }
    UserEventHold(UserEventHold const&) = delete;
    UserEventHold& operator=(UserEventHold const&) = delete;

    UserEventInfo* Info() const { return m_info; }
    // Gives back the jar's own count, held since the create.
    void ReleaseJarCount() const { MCReleaseCookie(gUserEventRefJar, m_refnum); }

private:
    void Release() {
        if (m_info && MCReleaseCookie(gUserEventRefJar, m_refnum) == 1)
            FreeUserEventInfo(m_info);
        m_info = nullptr;
    }

    MagicCookie_t m_refnum;
    UserEventInfo* m_info = nullptr;
};

// The empty type for no map or a bad index; read in place, as the post
// reads it on every call.
TDR const& TypeOfEntry(DSTM const* map, int32_t index) {
    static TDR const kNoType;
    return map && index >= 0 ? map->GetEntry(static_cast<uint32_t>(index)).GetTD() : kNoType;
}

// type: the caller's, or null for the user event's own.
MgErr PostValue(MagicCookie_t refnum, void const* data, TDR const* type, bool checkContext) {
    UserEventHold const hold(refnum);
    UserEventInfo* const info = hold.Info();
    if (!info)
        return mgArgErr;
    UserEventTypeRec* const typeRec = info->typeRec;
    if (!typeRec)
        return mgArgErr;
    if (checkContext && info->context != GetCurrentExecutingVIContext())
        return kUserEventCtxtErr;
    // The copy goes by the type the event frees it by.
    if (type && !(*type == typeRec->type))
        return mgArgErr;
    if (!gEventOracle.IsEventRegistered(0, kUserEventSource, kUserEventType, 0, nullptr))
        return mgNoErr;
    MgErr err = mgNoErr;
    EventPtr const event = FireUserEvent(kUserEventSource, refnum, typeRec, data, &err);
    if (err)
        return err;
    gEventOracle.DispatchEvent(event, 0);
    return mgNoErr;
}

}  // namespace

MagicCookie_t UserEventCreate(DSTM const* typeMap, int32_t index) {
    TDR const& type = TypeOfEntry(typeMap, index);
    if (type.IsEmpty())
        return 0;
    ZBContext* const context = GetCurrentExecutingVIContext();
    UserEventTypeRec* const typeRec = NewUserEventTypeRec(type);
    if (!typeRec)
        return 0;
    auto* const info = new (std::nothrow) UserEventInfo{typeRec, context, {0}};
    if (!info) {
        ReleaseUserEventTypeRec(typeRec);
        return 0;
    }
    MagicCookie_t const refnum = MCNewCookie(gUserEventRefJar, &info);
    if (!refnum) {
        FreeUserEventInfo(info);
        return 0;
    }
    // Only a running VI has a data space to clean up.
    if (context)
        RTSetCleanupProc(UserEventCleanupProc, refnum, kCleanupOutermostDS);
    return refnum;
}

// The record goes with the last count on the cookie, so an operation that
// still holds it keeps it past this destroy; events already fired hold
// their own counts on the type record.
MgErr UserEventDestroy(MagicCookie_t refnum) {
    UserEventHold const hold(refnum);
    UserEventInfo* const info = hold.Info();
    if (!info)
        return mgArgErr;
    ZBContext* const caller = GetCurrentExecutingVIContext();
    if (caller && caller != info->context)
        return kUserEventCtxtErr;
    if (info->destroyed.exchange(1))
        return mgArgErr;
    RTSetCleanupProc(UserEventCleanupProc, refnum, kCleanupRemove);
    hold.ReleaseJarCount();
    return mgNoErr;
}

MgErr UserEventPost(MagicCookie_t refnum, DSTM const* typeMap, int32_t index, void const* data) {
    return PostValue(refnum, data, &TypeOfEntry(typeMap, index), true);
}

MgErr UserEventCleanupProc(uint32_t refnum) {
    UserEventDestroy(refnum);
    return mgNoErr;
}

int32_t IsUserEventRefnumOf(MagicCookie_t refnum, ZBContext* context) {
    UserEventHold const hold(refnum);
    return hold.Info() && hold.Info()->context == context ? 1 : 0;
}

void DisposeLiveUserEvents() {
    UHandle list = nullptr;
    if (MCGetCookieList(gUserEventRefJar, &list) == mgNoErr) {
        int32_t count = 0;
        std::memcpy(&count, *list, sizeof count);
        for (int32_t i = 0; i < count; ++i) {
            MagicCookie_t refnum = 0;
            std::memcpy(&refnum, *list + sizeof count + static_cast<size_t>(i) * sizeof refnum, sizeof refnum);
            UserEventInfo* info = nullptr;
            if (MCDisposeCookie(gUserEventRefJar, refnum, &info) == mgNoErr && info)
                FreeUserEventInfo(info);
        }
    }
    DSDisposeHandle(list);
}

extern "C" MgErr PostZBUserEvent(MagicCookie_t refnum, void const* data) {
    return PostValue(refnum, data, nullptr, false);
}
