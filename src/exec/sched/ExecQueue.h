// The prioritised queues of elements and their primitives. Nothing here
// locks or allocates on the way: the caller holds the lock of the run queue
// where one is needed. An element's level is the priority of its data
// space, at most the queue's top level.
//
// Elements are linked through their first word; the last of a level links
// to a mark of the end, not to null, so that an element is in a queue
// exactly while its link is set. Walk a level with ExecQNext.
#pragma once

#include <algorithm>
#include <cstdint>

#include "exec/sched/ExecAtomics.h"
#include "manager/app/ZBCodeABI.h"
#include "manager/report/MgErr.h"

// 1 for a level count outside 1 to 5, 2 when memory fails.
MgErr NewExecQ(ExecQ** out, int32_t levels);
void DisposeExecQ(ExecQ* queue);

// The link of a level's last element; one in the program, reached
// without the table of the shared objects' addresses.
[[gnu::visibility("hidden")]] inline QElement gExecQEnd{};

// The element after this one in its level; null after the last.
inline QElement* ExecQNext(QElement const* element) {
    return element->next == &gExecQEnd ? nullptr : element->next;
}

// The element is linked in some queue.
inline bool ElementIsLinked(QElement const* element) {
    return element && element->next;
}

// The priority of the element's data space (0 without one).
inline int32_t ElementPriority(QElement const* element) {
    return element && element->ds ? element->ds->priority : 0;
}

// Read without the lock as well.
inline int32_t ExecQCount(ExecQ const* queue) {
    return queue ? RelaxedLoad(queue->count) : 0;
}

namespace execq {

inline bool Usable(ExecQ const* queue) {
    return queue && queue->tag == kExecQTag && queue->levels >= 1 && queue->levels <= kExecQMaxLevels;
}

inline void AddCount(ExecQ* queue, int32_t delta) {
    RelaxedStore(queue->count, queue->count + delta);
}

inline void Append(ExecQLevel& level, QElement* element) {
    element->next = &gExecQEnd;
    if (level.tail)
        level.tail->next = element;
    else
        level.head = element;
    level.tail = element;
}

// Unlinks element, which follows previous (null: the head) in the level.
inline void Unlink(ExecQLevel& level, QElement* previous, QElement* element) {
    if (previous)
        previous->next = element->next;
    else
        level.head = ExecQNext(element);
    if (level.tail == element)
        level.tail = previous;
    element->next = nullptr;
    element->level = 0;
}

// Unlinks the level's head, which must exist.
inline QElement* TakeHead(ExecQLevel& level) {
    QElement* const head = level.head;
    QElement* const next = head->next;
    if (next == &gExecQEnd) {
        level.head = nullptr;
        level.tail = nullptr;
    } else {
        level.head = next;
    }
    head->next = nullptr;
    head->level = 0;
    return head;
}

// The highest level holding an element, -1 for none. Every queue has room
// for five levels and nothing is linked at or above its count of levels, so
// all five are looked at, each with a load of its own.
inline int32_t TopLevel(ExecQ const* queue) {
#pragma GCC unroll 5
    for (int32_t level = kExecQMaxLevels - 1; level >= 0; --level)
        if (queue->level[level].head)
            return level;
    return -1;
}

}  // namespace execq

// At the tail of its level.
inline void EnQUnprotected(ExecQ* queue, QElement* element) {
    if (!execq::Usable(queue) || !element)
        return;
    int32_t const level = std::min(ElementPriority(element), queue->levels - 1);
    element->level = static_cast<uint8_t>(level);
    execq::Append(queue->level[level], element);
    execq::AddCount(queue, 1);
}

// The head of the highest non-empty level; null when empty.
inline QElement* DeQUnprotected(ExecQ* queue) {
    if (!execq::Usable(queue) || queue->count == 0)
        return nullptr;
    int32_t const level = execq::TopLevel(queue);
    if (level < 0)
        return nullptr;
    execq::AddCount(queue, -1);
    return execq::TakeHead(queue->level[level]);
}

// Key 0: DeQUnprotected. Otherwise the first element, highest level first
// and front to back, whose data space has that filter key.
QElement* DeQFiltered(ExecQ* queue, uint32_t key);
// 1 when the element was found in its level and removed. A bad element or
// queue is reported.
int32_t RemQUnprotected(ExecQ* queue, QElement* element);
QElement* FirstInExecQ(ExecQ const* queue);

// Whether the running element gives way: the element to run next, or null
// to go on with the current one. With key 0 any waiting element of the
// current one's priority or higher takes its place, the current one joining
// the back of its level; with a key, only a matching element of at least
// its priority does, and the current one is returned when none matches.
QElement* CondSwapExecQ(ExecQ* queue, QElement* current, uint32_t key);
