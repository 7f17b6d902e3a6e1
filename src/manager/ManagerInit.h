// Manager initialisation: the start and stop of the base layer in a fixed
// order and the record that tells whether the base layer is up.
#pragma once

#include <atomic>
#include <cstdint>

#include "manager/report/MGConfigSettings.h"
#include "manager/report/MgErr.h"
#include "manager/report/ThMutex.h"

class ZBMGAppInterface;


// Whether the base layer is up, its lock and the count of clients hosting it.
class MGInitRecord {
public:
    bool IsInitialized() const { return m_initialized.load() != 0; }
    void SetInitialized(int32_t flag) { m_initialized = flag; }

    MgErr CreateLock() { return ThMutexCreate(&m_lock, "MGInitMutex"); }
    void DestroyLock() {
        ThMutexDestroy(m_lock);
        m_lock = nullptr;
    }
    void Lock() { ThMutexAcquire(m_lock); }
    void Unlock() { ThMutexRelease(m_lock); }

    int32_t Clients() const { return m_clients.load(); }
    int32_t AddClient() { return ++m_clients; }
    int32_t RemoveClient() { return --m_clients; }
    // Sets the count to 0 under the lock; the old count.
    int32_t TakeClients();

private:
    std::atomic<int32_t> m_initialized{0};
    ThMutex m_lock = nullptr;
    std::atomic<int32_t> m_clients{0};
};

MGInitRecord& MGInitInst();

extern "C" {

// The early base initialisation: memory and the record's lock; 0 at once
// when the layer is up already.
MgErr MGInitBase(ZBMGAppInterface* app);
// Starts the managers in their fixed order; stores 1 through started when it
// is not null. The first error of a step that is checked stops the sequence.
MgErr MGInitManagers(int32_t argc, char** argv, int32_t* started, ZBMGAppInterface* app);
// Stops what the initialisation started, nearly in the reverse order; does
// nothing when the memory manager was never started.
void MGUninitManagers(void);

// 1 for exactly "-n" or "/n".
int32_t IsNArgument(char const* arg);
// 1 for "-lang" or "/lang" in any case.
int32_t IsLangArgument(char const* arg);
// Posts the open-document event (-18) for the path the argument names, with
// the modifier 8 when the flag is set (else 0): the queue's result. An
// argument that is no path text is reported and gives the conversion's error.
MgErr PostOpenArgAsPath(char const* arg, int32_t flag);

}  // extern "C"
