/*
 * Keeps messages in a singly linked list under m_lock, with m_head, m_tail and m_count changed
 * together. The queue owns an element from the moment it is offered: one that is refused, dropped,
 * replaced or removed is deleted through DeleteSelf, and Dequeue alone passes ownership back.
 * First and Tail return elements that stay linked. Unlink and the methods ending in Locked expect
 * the caller to hold m_lock.
 */
#include "server/net/ConnWriteQueue.h"

#include "manager/threads/ThreadManager.h"

ConnWriteQueue::ConnWriteQueue() {
    // Without a mutex the queue works unlocked (ThMutexLock of null).
    ThMutexCreate(&m_lock, "ConnWriteQueue");
}

ConnWriteQueue::~ConnWriteQueue() {
    {
        // The inner block ends the lock before ThMutexDestroy gets the mutex.
        ThMutexLock const lock(m_lock);
        while (ConnWriteQueElm* elm = m_head) {
            m_head = elm->next;
            elm->DeleteSelf();
        }
        m_tail = nullptr;
        m_count = 0;
    }
    ThMutexDestroy(m_lock);
}

void ConnWriteQueue::Unlink(ConnWriteQueElm* prev, ConnWriteQueElm* elm) {
    (prev ? prev->next : m_head) = elm->next;
    // Removing the last element moves the tail back to prev, which is null when the list becomes
    // empty.
    if (m_tail == elm)
        m_tail = prev;
    elm->next = nullptr;
    --m_count;
}

int32_t ConnWriteQueue::EnqueueLocked(ConnWriteQueElm* elm, int32_t checkDuplicates, int32_t atHead) {
    if (checkDuplicates && elm->NeedToCheckDuplicate()) {
        int32_t replace = 0;
        ConnWriteQueElm* prev = nullptr;
        ConnWriteQueElm* found = m_head;
        for (; found && !found->IsDuplicate(elm, &replace); found = found->next)
            prev = found;
        // The replaced message is deleted and the new one is linked at the chosen end, not in the
        // old position: with A, B, C queued and D replacing B, a tail insert leaves A, C, D.
        if (found && replace) {
            Unlink(prev, found);
            found->DeleteSelf();
        } else if (found) {
            elm->DeleteSelf();
            return 0;
        }
    }
    if (atHead) {
        elm->next = m_head;
        m_head = elm;
        if (!m_tail)
            m_tail = elm;
    } else {
        elm->next = nullptr;
        (m_tail ? m_tail->next : m_head) = elm;
        m_tail = elm;
    }
    ++m_count;
    return 1;
}

// The result is mgNoErr for a dropped message too; only *queued tells, and when it is 0 the
// element is already deleted.
MgErr ConnWriteQueue::Enqueue(ConnWriteQueElm* elm, int32_t checkDuplicates, int32_t atHead, int32_t* queued) {
    ThMutexLock const lock(m_lock);
    int32_t const done = EnqueueLocked(elm, checkDuplicates, atHead);
    if (queued)
        *queued = done;
    return mgNoErr;
}

ConnOffer ConnWriteQueue::EnqueueBelow(ConnWriteQueElm* elm, int32_t limit, bool dropEquivalent) {
    ThMutexLock const lock(m_lock);
    // The limit is tested before the duplicates, so with 5 queued and a limit of 5 even a message
    // that would replace a queued one is refused.
    if (m_count >= limit) {
        elm->DeleteSelf();
        return ConnOffer::kFull;
    }
    if (dropEquivalent && FindDuplicateLocked(elm, nullptr)) {
        elm->DeleteSelf();
        return ConnOffer::kDropped;
    }
    // With dropEquivalent the search above has already run, so it is not repeated; that search
    // does not ask NeedToCheckDuplicate and ignores a request to replace.
    return EnqueueLocked(elm, dropEquivalent ? 0 : 1, 0) ? ConnOffer::kQueued : ConnOffer::kDropped;
}

ConnWriteQueElm* ConnWriteQueue::Dequeue() {
    ThMutexLock const lock(m_lock);
    ConnWriteQueElm* const elm = m_head;
    if (elm)
        Unlink(nullptr, elm);
    return elm;
}

ConnWriteQueElm* ConnWriteQueue::First() {
    ThMutexLock const lock(m_lock);
    return m_head;
}

int32_t ConnWriteQueue::FirstOpCode() {
    ThMutexLock const lock(m_lock);
    return m_head ? m_head->CurrentOpCode() : -1;
}

template <class Match>
void ConnWriteQueue::RemoveAll(Match match) {
    ThMutexLock const lock(m_lock);
    ConnWriteQueElm* prev = nullptr;
    for (ConnWriteQueElm* elm = m_head; elm;) {
        // Read first, because Unlink clears next and DeleteSelf ends the element.
        ConnWriteQueElm* const following = elm->next;
        if (match(elm)) {
            Unlink(prev, elm);
            elm->DeleteSelf();
        } else {
            prev = elm;
        }
        elm = following;
    }
}

void ConnWriteQueue::RemoveVIRef(uint32_t ref, int32_t useServerRef) {
    RemoveAll([&](ConnWriteQueElm* elm) { return elm->VIRef(useServerRef) == ref; });
}

void ConnWriteQueue::RemoveForChannel(int32_t channel) {
    RemoveAll([&](ConnWriteQueElm* elm) { return elm->ForChannel(channel) != 0; });
}

// Removes the first match only and leaves the probe to the caller; the replace answer is not used.
int32_t ConnWriteQueue::RemoveDuplicate(ConnWriteQueElm* probe) {
    ThMutexLock const lock(m_lock);
    int32_t replace = 0;
    ConnWriteQueElm* prev = nullptr;
    for (ConnWriteQueElm* elm = m_head; elm; prev = elm, elm = elm->next) {
        if (elm->IsDuplicate(probe, &replace)) {
            Unlink(prev, elm);
            elm->DeleteSelf();
            return 1;
        }
    }
    return 0;
}

int32_t ConnWriteQueue::FindDuplicate(ConnWriteQueElm* probe, int32_t* replace) {
    ThMutexLock const lock(m_lock);
    return FindDuplicateLocked(probe, replace);
}

int32_t ConnWriteQueue::FindDuplicateLocked(ConnWriteQueElm* probe, int32_t* replace) {
    int32_t local = 0;
    int32_t* const out = replace ? replace : &local;
    *out = 0;
    for (ConnWriteQueElm* elm = m_head; elm; elm = elm->next)
        if (elm->IsDuplicate(probe, out))
            return 1;
    return 0;
}

int32_t ConnWriteQueue::Count() {
    ThMutexLock const lock(m_lock);
    return m_count;
}

ConnWriteQueElm* ConnWriteQueue::Tail() {
    ThMutexLock const lock(m_lock);
    return m_tail;
}
