// The parked operations of one side of a queue or notifier unit, in arrival
// order, each found by its record's occurrence. Every call takes the list's
// lock for its whole run; a woken record's element is queued once the
// thread has given back its last ranked lock (at once when it held none).
#pragma once

#include <atomic>
#include <cstdint>
#include <list>
#include <map>

#include "exec/sync/RelaunchData.h"
#include "typedesc/core/descriptor/TDHandles.h"

class WaitNodeList {
public:
    // Throws ZBExcept when the lock cannot be made.
    WaitNodeList();
    // Wakes whatever is still parked with status 1 and the released refnum.
    ~WaitNodeList();
    WaitNodeList(WaitNodeList const&) = delete;
    WaitNodeList& operator=(WaitNodeList const&) = delete;

    // Parks the record at the end unless its occurrence is parked already.
    void Add(RelaunchData* record);
    // Offers a new element to the readers from the front: copiers receive a
    // copy, the first taker the element itself. 1 when a taker took it.
    int32_t DeliverToReaders(TDR const& type, void* element, uint32_t stamp, MagicCookie_t refnum);
    // Wakes the first unclaimed writer with status 0; 1 when one was woken.
    int32_t WakeFirstWriter(MagicCookie_t refnum);
    // The occurrence's record out of the list, woken with status 1 unless it
    // was claimed; 1 when it was woken.
    int32_t TimeOut(MagicCookie_t occurrence, MagicCookie_t refnum);
    // The occurrence's record out of the list without waking it.
    void Withdraw(MagicCookie_t occurrence);
    // Wakes (and removes) the records that match the refnum, or every one
    // without the filter, with the status; claimed records go as well.
    void WakeAll(int32_t status, MagicCookie_t refnum, bool filter);
    int32_t Count();
    // Nothing parked. Exact for a caller holding the unit's lock, under
    // which every record is added and removed.
    bool Empty() const { return m_size.load(std::memory_order_relaxed) == 0; }
    void SetReleasedRefnum(MagicCookie_t refnum);

private:
    struct Node {
        RelaunchData* record;
        std::list<MagicCookie_t>::iterator place;
    };
    // Removes the node of the occurrence; its record, null when none.
    RelaunchData* Take(MagicCookie_t occurrence);
    RelaunchData* TakeFront();
    static void Relaunch(QElement* element);

    std::list<MagicCookie_t> m_order;
    ThMutex m_lock = nullptr;
    std::map<int32_t, Node> m_records;  // signed order of the occurrence cookies
    MagicCookie_t m_releasedRefnum = 0;
    std::atomic<int32_t> m_size{0};  // of m_order, written under the lock
};
