/*
 * Queues are created here, and elements are searched, removed and exchanged in them, on top of the
 * inline primitives of the header. Each level is a singly linked list, so a removal from the
 * middle walks from the head and carries the previous element along for Unlink. Whatever changes
 * the number of linked elements must change the queue's count with it, since a count of 0 ends
 * most calls before a level is looked at.
 */
#include "exec/sched/ExecQueue.h"

#include <algorithm>

#include "exec/sched/ExecAtomics.h"
#include "exec/sched/ExecSettings.h"
#include "exec/sched/VIEntryRecord.h"
#include "manager/memory/MemoryManager.h"
#include "manager/report/DebugStream.h"

static const char _rcsid_[] = "";

namespace {

constexpr char kFile[] = "exec/ExecQueue";

using execq::AddCount;
using execq::Append;
using execq::Unlink;
using execq::Usable;

// An element without a data space has key 0 and so never matches a search, which runs only for
// nonzero keys.
uint32_t FilterKeyOf(QElement const* element) {
    return element->ds ? element->ds->filterKey : 0;
}

}  // namespace

MgErr NewExecQ(ExecQ** out, int32_t levels) {
    if (!out)
        return mgArgErr;
    *out = nullptr;
    if (levels < 1 || levels > kExecQMaxLevels)
        return mgArgErr;
    // The cleared block already is an empty queue: null heads and tails and a count of 0. Only the
    // tag and the level count remain to be set, and Usable demands both.
    auto* queue = reinterpret_cast<ExecQ*>(DSNewPClr(sizeof(ExecQ)));
    if (!queue)
        return mFullErr;
    queue->tag = kExecQTag;
    queue->levels = levels;
    *out = queue;
    return mgNoErr;
}

void DisposeExecQ(ExecQ* queue) {
    // Without its tag the block no longer passes Usable.
    if (queue)
        queue->tag = 0;
    DSDisposePtr(reinterpret_cast<UPtr>(queue));
}

QElement* DeQFiltered(ExecQ* queue, uint32_t key) {
    if (key == 0)
        return DeQUnprotected(queue);
    if (!Usable(queue) || queue->count == 0)
        return nullptr;
    for (int32_t level = queue->levels - 1; level >= 0; --level) {
        QElement* previous = nullptr;
        for (QElement* e = queue->level[level].head; e; previous = e, e = ExecQNext(e)) {
            if (FilterKeyOf(e) == key) {
                Unlink(queue->level[level], previous, e);
                AddCount(queue, -1);
                return e;
            }
        }
    }
    return nullptr;
}

int32_t RemQUnprotected(ExecQ* queue, QElement* element) {
    // Null is always refused, while the validity check is made only when CheckQElements() asks for
    // it.
    if (!element || (CheckQElements() && !QElementIsValid(element))) {
        DebugStream(kFile, __LINE__, _rcsid_, kDWarn) << "NULL or bad QE in RemQUnprotected! qe:" << element;
        return 0;
    }
    if (!Usable(queue)) {
        DebugStream(kFile, __LINE__, _rcsid_, kDWarn) << "NULL or bad queue in RemQUnprotected! q:" << queue;
        return 0;
    }
    if (queue->count == 0)
        return 0;
    if (element->level > kExecQMaxLevels) {
        DebugStream(kFile, __LINE__, _rcsid_, kDWarn) << "bad QE priority in RemQUnprotected!";
        return 0;
    }
    // Only the list named by the element's recorded level is searched, so that level must not
    // change while the element is linked.
    ExecQLevel& level = queue->level[std::min<int32_t>(element->level, queue->levels - 1)];
    QElement* previous = nullptr;
    for (QElement* e = level.head; e; previous = e, e = ExecQNext(e)) {
        if (e == element) {
            Unlink(level, previous, e);
            AddCount(queue, -1);
            return 1;
        }
    }
    return 0;
}

QElement* FirstInExecQ(ExecQ const* queue) {
    if (!Usable(queue))
        return nullptr;
    for (int32_t level = queue->levels - 1; level >= 0; --level)
        if (QElement* head = queue->level[level].head)
            return head;
    return nullptr;
}

QElement* CondSwapExecQ(ExecQ* queue, QElement* current, uint32_t key) {
    if (!Usable(queue) || !current || queue->count == 0)
        return nullptr;
    // Clamped to the top level as EnQUnprotected does, so that a subroutine
    // (priority 5) gives way to a waiting element of the top level.
    int32_t const p = std::min(ElementPriority(current), queue->levels - 1);
    // The search stops at the current element's own level, so equals take turns. With five levels,
    // a current priority of 5 gives p = 4, and only a head waiting on level 4 can replace it.
    if (key == 0) {
        for (int32_t level = queue->levels - 1; level >= p; --level) {
            if (QElement* head = queue->level[level].head) {
                Unlink(queue->level[level], nullptr, head);
                // Append does not record the level, which RemQUnprotected needs later. The count
                // stays as it is, because one element leaves and one joins.
                current->level = static_cast<uint8_t>(p);
                Append(queue->level[p], current);
                return head;
            }
        }
        return nullptr;
    }
    QElement* taken = DeQFiltered(queue, key);
    if (!taken)
        return current;
    // DeQFiltered searches from the top level down, so if this match is below p, no other match
    // reaches p either.
    if (ElementPriority(taken) >= p) {
        EnQUnprotected(queue, current);
        return taken;
    }
    // The match rejoins at the tail of its level, which also restores the count that DeQFiltered
    // lowered.
    EnQUnprotected(queue, taken);
    return current;
}
