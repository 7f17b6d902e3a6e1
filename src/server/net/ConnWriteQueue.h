// The locked FIFO of the messages a connection has still to write. Any
// thread may offer messages; the connection's write path takes them off one
// at a time. Element operations called while the queue is walked run under
// its lock and must not touch the queue; an element deleted here returns to
// its pool, whose mutex is then taken inside the queue lock (never the
// reverse).
#pragma once

#include <cstdint>

#include "manager/report/MgErr.h"
#include "manager/report/ThMutex.h"
#include "server/net/ConnWriteQueElm.h"

// What EnqueueBelow did with the element.
enum class ConnOffer : int32_t { kQueued, kDropped, kFull };

class ConnWriteQueue {
public:
    ConnWriteQueue();
    virtual ~ConnWriteQueue();
    ConnWriteQueue(ConnWriteQueue const&) = delete;
    ConnWriteQueue& operator=(ConnWriteQueue const&) = delete;

    // Queues elm (at the head when atHead) unless, with checkDuplicates, a
    // queued element finds it equivalent: it is then deleted. *queued (when
    // given) says which. Always 0.
    MgErr Enqueue(ConnWriteQueElm* elm, int32_t checkDuplicates, int32_t atHead, int32_t* queued);
    // One step under the lock, so that concurrent offers can neither pass
    // the limit nor both queue equal elements: with limit elements queued
    // elm is deleted (kFull); with dropEquivalent it is deleted when a queued
    // element finds it equivalent (kDropped) and else appended unchecked;
    // otherwise it is appended as Enqueue does with the duplicate check.
    ConnOffer EnqueueBelow(ConnWriteQueElm* elm, int32_t limit, bool dropEquivalent);
    // Unlinks the head element, which the caller then owns; null when empty.
    ConnWriteQueElm* Dequeue();
    ConnWriteQueElm* First();
    // The head element's op-code, read under the lock; -1 when empty.
    int32_t FirstOpCode();
    // Delete every element of that VI reference (server- or client-side).
    void RemoveVIRef(uint32_t ref, int32_t useServerRef);
    // Delete every element of the channel.
    void RemoveForChannel(int32_t channel);
    // Deletes the first element that finds probe equivalent: 1, else 0.
    int32_t RemoveDuplicate(ConnWriteQueElm* probe);
    // 1 when a queued element finds probe equivalent; *replace as the last
    // compared element left it.
    int32_t FindDuplicate(ConnWriteQueElm* probe, int32_t* replace);

    int32_t Count();
    // The tail as the queue keeps it (for checks of its invariant).
    ConnWriteQueElm* Tail();

    int32_t flags = 0;

private:
    // Unlinks elm, which follows prev (null: elm is the head).
    void Unlink(ConnWriteQueElm* prev, ConnWriteQueElm* elm);
    // Enqueue and FindDuplicate with the lock held; 1 when elm was queued.
    int32_t EnqueueLocked(ConnWriteQueElm* elm, int32_t checkDuplicates, int32_t atHead);
    int32_t FindDuplicateLocked(ConnWriteQueElm* probe, int32_t* replace);
    template <class Match>
    void RemoveAll(Match match);

    int32_t m_count = 0;
    ThMutex m_lock = nullptr;
    ConnWriteQueElm* m_head = nullptr;
    ConnWriteQueElm* m_tail = nullptr;
};
