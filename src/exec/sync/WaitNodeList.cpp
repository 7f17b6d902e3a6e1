#include "exec/sync/WaitNodeList.h"

#include "exec/sched/LockRank.h"
#include "exec/sched/RunQueue.h"
#include "manager/format/ZBExcept.h"

namespace {

int32_t Key(MagicCookie_t occurrence) {
    return static_cast<int32_t>(occurrence);
}

struct Delivery {
    TDR const* type;
    void* element;
    MgErr err;
};

void Deliver(RelaunchData* record, void* context) {
    auto* const d = static_cast<Delivery*>(context);
    if (!record->destination || !d->element)
        return;
    int32_t const size = d->type->DataSizeCore(0);
    if (record->copy)
        d->err = d->type->CopyData(d->element, record->destination, nullptr, 0);
    else if (size > 0)
        SwapBlock(d->element, record->destination, static_cast<uint32_t>(size));
}

bool Matches(RelaunchData const* record, MagicCookie_t refnum) {
    if (UHandle const list = record->refnumList) {
        if (!*list)
            return false;
        int32_t count = 0;
        MoveBlock(*list, &count, sizeof count);
        int32_t const bytes = DSGetHandleSize(list);
        uint32_t const room = bytes > 4 ? static_cast<uint32_t>(bytes - 4) / 4 : 0;
        if (count < 0 || static_cast<uint32_t>(count) > room)
            return false;
        for (int32_t i = 0; i < count; ++i) {
            MagicCookie_t r = 0;
            MoveBlock(*list + 4 + 4 * i, &r, sizeof r);
            if (r == refnum)
                return true;
        }
        return false;
    }
    return record->refnum == refnum;
}

}  // namespace

WaitNodeList::WaitNodeList() {
    if (MgErr err = ThMutexCreate(&m_lock, "wait node list"))
        throw ZBExcept(err, "Failed ThMutexCreate in SynchRec.cpp", "execsupp/SynchRec", 80);
}

WaitNodeList::~WaitNodeList() {
    WakeAll(1, m_releasedRefnum, false);
    ThMutexDestroy(m_lock);
}

// The run-queue wake-up may cost a system call: it waits until the thread
// holds no unit or list lock, so that the other side is not kept waiting.
void WaitNodeList::Relaunch(QElement* element) {
    if (element)
        RunWithoutRankedLocks([](void* e) { EnQRunQ(static_cast<QElement*>(e)); }, element);
}

RelaunchData* WaitNodeList::TakeFront() {
    MagicCookie_t const occurrence = m_order.front();
    if (RelaunchData* const record = Take(occurrence))
        return record;
    m_order.pop_front();
    m_size.store(static_cast<int32_t>(m_order.size()), std::memory_order_relaxed);
    return nullptr;
}

RelaunchData* WaitNodeList::Take(MagicCookie_t occurrence) {
    auto const it = m_records.find(Key(occurrence));
    if (it == m_records.end())
        return nullptr;
    RelaunchData* const record = it->second.record;
    m_order.erase(it->second.place);
    m_records.erase(it);
    m_size.store(static_cast<int32_t>(m_order.size()), std::memory_order_relaxed);
    return record;
}

void WaitNodeList::Add(RelaunchData* record) {
    RankedLock lock(m_lock, LockRank::kWaitNodeList);
    if (m_records.count(Key(record->occurrence)))
        return;
    auto const place = m_order.insert(m_order.end(), record->occurrence);
    m_records.emplace(Key(record->occurrence), Node{record, place});
    m_size.store(static_cast<int32_t>(m_order.size()), std::memory_order_relaxed);
}

int32_t WaitNodeList::DeliverToReaders(TDR const& type, void* element, uint32_t stamp, MagicCookie_t refnum) {
    if (Empty())
        return 0;
    RankedLock lock(m_lock, LockRank::kWaitNodeList);
    WakeResults results;
    results.refnum = refnum;
    results.setSequence = true;
    results.sequence = stamp;
    while (!m_order.empty()) {
        RelaunchData* const record = TakeFront();
        if (!record)
            continue;
        Delivery d{&type, element, mgNoErr};
        Claim const claim = ClaimRecord(record, results, Deliver, &d);
        Relaunch(claim.element);
        if (claim.won && !claim.copy)
            return 1;
    }
    return 0;
}

int32_t WaitNodeList::WakeFirstWriter(MagicCookie_t refnum) {
    if (Empty())
        return 0;
    RankedLock lock(m_lock, LockRank::kWaitNodeList);
    WakeResults results;
    results.refnum = refnum;
    while (!m_order.empty()) {
        RelaunchData* const record = TakeFront();
        if (!record)
            continue;
        Claim const claim = ClaimRecord(record, results, nullptr, nullptr);
        Relaunch(claim.element);
        if (claim.won)
            return 1;
    }
    return 0;
}

int32_t WaitNodeList::TimeOut(MagicCookie_t occurrence, MagicCookie_t refnum) {
    RankedLock lock(m_lock, LockRank::kWaitNodeList);
    RelaunchData* const record = Take(occurrence);
    if (!record)
        return 0;
    WakeResults results;
    results.wakeStatus = 1;
    results.refnum = refnum;
    Claim const claim = ClaimRecord(record, results, nullptr, nullptr);
    Relaunch(claim.element);
    return claim.won ? 1 : 0;
}

void WaitNodeList::Withdraw(MagicCookie_t occurrence) {
    RankedLock lock(m_lock, LockRank::kWaitNodeList);
    Take(occurrence);
}

void WaitNodeList::WakeAll(int32_t status, MagicCookie_t refnum, bool filter) {
    RankedLock lock(m_lock, LockRank::kWaitNodeList);
    WakeResults results;
    results.wakeStatus = status;
    results.releaseStatus = status;
    results.refnum = refnum;
    for (auto it = m_order.begin(); it != m_order.end();) {
        MagicCookie_t const occurrence = *it++;
        auto const node = m_records.find(Key(occurrence));
        RelaunchData* const record = node == m_records.end() ? nullptr : node->second.record;
        if (record && filter) {
            // The claimed flag is the record's; read it under its lock.
            bool stays = false;
            {
                RankedLock recordLock(record->lock, LockRank::kWokenRecord);
                stays = !record->claimed && !Matches(record, refnum);
            }
            if (stays)
                continue;
        }
        Take(occurrence);
        if (record)
            Relaunch(ClaimRecord(record, results, nullptr, nullptr).element);
    }
}

int32_t WaitNodeList::Count() {
    RankedLock lock(m_lock, LockRank::kWaitNodeList);
    return static_cast<int32_t>(m_order.size());
}

void WaitNodeList::SetReleasedRefnum(MagicCookie_t refnum) {
    RankedLock lock(m_lock, LockRank::kWaitNodeList);
    m_releasedRefnum = refnum;
}
