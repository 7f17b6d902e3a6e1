#include "server/net/SocketCoverSupport.h"

#include <atomic>
#include <map>
#include <mutex>
#include <new>

#include "exec/dataspace/CleanupTable.h"
#include "exec/dataspace/ExecContexts.h"
#include "exec/sched/ElementCleanup.h"
#include "exec/sched/ElementTracing.h"
#include "exec/sched/RunQueue.h"
#include "manager/report/DebugStream.h"

static const char _rcsid_[] = "";

namespace {

// The VI's data space, run when the data space is cleaned up.
constexpr int32_t kCleanupWithDataSpace = kCleanupOutermostDS;

QElement* CurrentElement() {
    ExecContext* const context = GetCurrentEC();
    return context ? context->current : nullptr;
}

QElement* TakeElement(QElement** slot) {
    return std::atomic_ref<QElement*>(*slot).exchange(nullptr);
}

// The waiting-element slots of operations armed against a reset, by the
// token their element's abort procedure carries. Until its operation is
// known to pend the VI runs on its own thread, and a reset leaves it there.
// A wait that accepted a connection stays armed, owing it, until the VI
// finishes the wait: a reset before then closes the connection.
class ArmedWaits {
public:
    // 0 without room: the slot stays unarmed.
    uint32_t Add(QElement** slot) {
        std::lock_guard<std::mutex> lock(m_mutex);
        ForgetLocked(slot);
        try {
            uint32_t token = ++m_last;
            while (token == 0 || m_slots.count(token))
                token = ++m_last;
            m_slots[token] = Armed{slot, false, 0};
            m_tokens[slot] = token;
            return token;
        } catch (std::bad_alloc const&) {
            ForgetLocked(slot);
            return 0;
        }
    }
    void MarkPending(QElement** slot) {
        std::lock_guard<std::mutex> lock(m_mutex);
        auto const it = m_tokens.find(slot);
        if (it != m_tokens.end())
            m_slots[it->second].pending = true;
    }
    // The slot stays armed, owing the connection, when it was armed;
    // otherwise false.
    bool Owe(QElement** slot, MagicCookie_t conn) {
        std::lock_guard<std::mutex> lock(m_mutex);
        auto const it = m_tokens.find(slot);
        if (it == m_tokens.end())
            return false;
        m_slots[it->second] = Armed{slot, false, conn};
        return true;
    }
    // The element of the token's pending operation, its slot forgotten;
    // null when the slot is no longer armed or its operation not pending.
    // *owed gets the connection the slot owed (0 for none).
    QElement* Take(uint32_t token, MagicCookie_t* owed) {
        std::lock_guard<std::mutex> lock(m_mutex);
        auto const it = m_slots.find(token);
        *owed = 0;
        if (it == m_slots.end())
            return nullptr;
        Armed const armed = it->second;
        m_tokens.erase(armed.slot);
        m_slots.erase(it);
        *owed = armed.owed;
        return armed.pending ? TakeElement(armed.slot) : nullptr;
    }
    // True when the slot was armed.
    bool Forget(QElement** slot) {
        std::lock_guard<std::mutex> lock(m_mutex);
        return ForgetLocked(slot);
    }

private:
    struct Armed {
        QElement** slot;
        bool pending;
        MagicCookie_t owed;
    };

    bool ForgetLocked(QElement** slot) {
        auto const it = m_tokens.find(slot);
        if (it == m_tokens.end())
            return false;
        m_slots.erase(it->second);
        m_tokens.erase(it);
        return true;
    }

    std::mutex m_mutex;
    uint32_t m_last = 0;
    std::map<uint32_t, Armed> m_slots;
    std::map<QElement**, uint32_t> m_tokens;
};

ArmedWaits gArmedWaits;

// The reset of a VI waiting on an operation: the VI goes back to its run
// queue now, the operation's completion finds no VI to resume; a connection
// a finished wait owed is closed.
MgErr AbortCoverWait(uint32_t token) {
    MagicCookie_t owed = 0;
    if (QElement* const element = gArmedWaits.Take(token, &owed))
        EnQRunQ(element);
    if (owed)
        NCClose(owed);
    return mgNoErr;
}

}  // namespace

extern "C" MgErr ActiveConnCleanup(uint32_t conn) {
    return NCClose(conn);
}

void RegisterConnCleanup(MagicCookie_t conn) {
    RTSetCleanupProc(ActiveConnCleanup, conn, kCleanupWithDataSpace);
}

void RemoveConnCleanup(MagicCookie_t conn) {
    RTSetCleanupProc(ActiveConnCleanup, conn, kCleanupRemove);
}

void ArmWaitingVI(QElement** waitingElement) {
    QElement* const element = *waitingElement;
    if (!element)
        return;
    uint32_t const token = gArmedWaits.Add(waitingElement);
    // A reset begun already (41) finds the VI here when the operation ends.
    if (token && SetElementCleanupProc(element, AbortCoverWait, token) != mgNoErr)
        gArmedWaits.Forget(waitingElement);
}

void SettleWaitingVI(QElement** waitingElement, MgErr err) {
    if (err == ncInProgress)
        gArmedWaits.MarkPending(waitingElement);
    else if (gArmedWaits.Forget(waitingElement) && *waitingElement)
        SetElementCleanupProc(*waitingElement, nullptr, 0);
}

bool ResumeWaitingVI(QElement** waitingElement, MagicCookie_t owed) {
    bool const armed = owed ? gArmedWaits.Owe(waitingElement, owed) : gArmedWaits.Forget(waitingElement);
    QElement* const element = TakeElement(waitingElement);
    if (!element)
        return false;
    if (armed && !owed)
        SetElementCleanupProc(element, nullptr, 0);
    EnQRunQ(element);
    return true;
}

void SettleOwedConnection(QElement** waitingElement) {
    if (gArmedWaits.Forget(waitingElement))
        SetElementCleanupProc(CurrentElement(), nullptr, 0);
}

void StoreCoverResult(MgErr* error, MgErr result) {
    std::atomic_ref<MgErr>(*error).store(result, std::memory_order_release);
}

bool IsCoverEvent(NCEvt const* evt, int32_t kind, char const* callback) {
    if (evt && evt->what == kind && evt->arg)
        return true;
    DebugStream(kSocketCoverSource, __LINE__, _rcsid_, kDWarn) << "wrong event for " << callback;
    return false;
}

CoverTracing::CoverTracing() : m_element(CurrentElement()) {
    if (m_element)
        StopElementTracing(m_element);
}

void CoverTracing::Completed(MgErr err) {
    if (m_element && err != ncInProgress)
        StartElementTracing(m_element);
}
