/*
 * Makes, wakes and destroys one socket thread for the data-connection library. Created with a
 * wake-up procedure, the thread gets a thread group of its own; WakeUp, installed for that group,
 * calls the procedure, and ChkOccurrences runs the due handlers of the calling thread's group. The
 * procedure is shared by all providers, so the latest creation decides which one is called.
 */
#include "execsupp/sharewire/AsyncThreadProvider.h"

#include "manager/threads/OccurrenceManager.h"

std::atomic<void (*)(void*)> CQLAsyncSocketThreadProviderImp::s_wakeupToChkOccProc{nullptr};

HRESULT CQLAsyncSocketThreadProviderImp::QueryInterface(GUID const&, void** out) {
    if (out)
        *out = nullptr;
    return E_FAIL;
}

uint32_t CQLAsyncSocketThreadProviderImp::AddRef() {
    return static_cast<uint32_t>(m_refs.fetch_add(1) + 1);
}

uint32_t CQLAsyncSocketThreadProviderImp::Release() {
    int32_t const left = m_refs.fetch_sub(1) - 1;
    if (left <= 0) {
        delete this;
        return 0;
    }
    return static_cast<uint32_t>(left);
}

void CQLAsyncSocketThreadProviderImp::WakeUp(uintptr_t wakeupArg) {
    if (void (*const wakeup)(void*) = s_wakeupToChkOccProc.load())
        wakeup(reinterpret_cast<void*>(wakeupArg));
}

HRESULT CQLAsyncSocketThreadProviderImp::CreateZBThread(int32_t (*fn)(void*), void* arg) {
    // This overload clears the shared procedure too, and the -1 tells DestroyZBThread that there
    // is no group to unhook.
    s_wakeupToChkOccProc.store(nullptr);
    m_threadGroup = -1;
    return ThThreadCreate(&m_thread, fn, arg, kAsyncSocketThreadName) == mgNoErr ? S_OK : E_FAIL;
}

HRESULT CQLAsyncSocketThreadProviderImp::CreateZBThread(int32_t (*fn)(void*), void* arg, void (*wakeup)(void*),
                                                        void* wakeupArg) {
    s_wakeupToChkOccProc.store(wakeup);
    if (ThThreadCreate(&m_thread, fn, arg, kAsyncSocketThreadName) != mgNoErr)
        return E_FAIL;
    m_threadGroup = ThThreadGetIndex(m_thread);
    ThreadGroupMerge(m_threadGroup, m_threadGroup);
    ThreadGroupSetProc(m_threadGroup, WakeUp, reinterpret_cast<uintptr_t>(wakeupArg));
    return S_OK;
}

HRESULT CQLAsyncSocketThreadProviderImp::ChkOccurrences() {
    OccurProcessCurrentGroup();
    return S_OK;
}

HRESULT CQLAsyncSocketThreadProviderImp::GetLastThread(THTHREADREC*** out) {
    if (out)
        *out = &m_thread;
    return S_OK;
}

HRESULT CQLAsyncSocketThreadProviderImp::DestroyZBThread(THTHREADREC** thread) {
    if (m_threadGroup >= 0)
        ThreadGroupSetProc(m_threadGroup, nullptr, 0);
    // Copied before anything is cleared: GetLastThread hands out the address of m_thread, so
    // thread may point at that very field, and the write of null below would then lose the handle.
    THTHREADREC* const target = thread ? *thread : m_thread;
    bool const own = target == m_thread;
    ThThreadDestroy(target);
    if (thread)
        *thread = nullptr;
    if (own) {
        m_thread = nullptr;
        m_threadGroup = -1;
    }
    return S_OK;
}

void* NewAsyncSocketThreadProvider() {
    return static_cast<IQLAsyncSocketThreadProvider*>(new CQLAsyncSocketThreadProviderImp);
}
