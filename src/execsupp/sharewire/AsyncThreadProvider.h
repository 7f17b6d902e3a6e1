// The thread provider that the engine lends the data-connection library: it
// makes the library's socket thread through the thread layer when asked
// (never on its own) and has the thread woken when occurrence handlers of
// its group are due.
#pragma once

#include <atomic>
#include <cstdint>

#include "execsupp/sharewire/SharewireInterfaces.h"
#include "manager/threads/ThreadManager.h"

inline constexpr char kAsyncSocketThreadName[] = "Sharewire Asynchronous Socket Thread";

class CQLAsyncSocketThreadProviderImp final : public IQLAsyncSocketThreadProvider {
public:
    CQLAsyncSocketThreadProviderImp() = default;

    HRESULT QueryInterface(GUID const& iid, void** out) override;
    uint32_t AddRef() override;
    // Deletes the provider at 0; its thread is the library's to destroy.
    uint32_t Release() override;
    HRESULT CreateZBThread(int32_t (*fn)(void*), void* arg) override;
    // The thread becomes a group of its own whose due handlers call the
    // wake-up procedure with wakeupArg.
    HRESULT CreateZBThread(int32_t (*fn)(void*), void* arg, void (*wakeup)(void*), void* wakeupArg) override;
    // Runs the due handlers of the calling thread's group.
    HRESULT ChkOccurrences() override;
    HRESULT GetLastThread(THTHREADREC*** out) override;
    // The given thread, or the provider's own for null; the thread must have
    // returned from its procedure or be about to.
    HRESULT DestroyZBThread(THTHREADREC** thread) override;

    // The wake-up procedure of the library, one for all providers.
    static std::atomic<void (*)(void*)> s_wakeupToChkOccProc;

private:
    ~CQLAsyncSocketThreadProviderImp() override = default;

    static void WakeUp(uintptr_t wakeupArg);

    THTHREADREC* m_thread = nullptr;
    int32_t m_threadGroup = -1;
    std::atomic<int32_t> m_refs{1};
};

// Class 8 of the class factory.
void* NewAsyncSocketThreadProvider();
