/*
 * Makes the list's mutex on first use without another lock: racing threads may each create one,
 * but the compare-exchange publishes a single winner.
 */
#include "vi/VIObjRefList.h"

VIObjRefList::~VIObjRefList() {
    ThMutexDestroy(m_lock.load(std::memory_order_acquire));
}

ThMutex VIObjRefList::Lock() {
    ThMutex lock = m_lock.load(std::memory_order_acquire);
    if (lock)
        return lock;
    ThMutex made = nullptr;
    if (ThMutexCreate(&made, "VIObjRefList") != mgNoErr)
        return nullptr;
    // On failure the exchange puts the winner's mutex into lock, which is then returned.
    if (m_lock.compare_exchange_strong(lock, made, std::memory_order_acq_rel))
        return made;
    ThMutexDestroy(made);  // another thread made it first
    return lock;
}
