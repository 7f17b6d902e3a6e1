/*
 * Watchers are linked into a list headed in the heap's header, so one walk can mark the watchers
 * of a vanished object dead or detach them when the heap goes. Construction pushes at the front
 * and destruction unlinks. The walks stop at the first watcher whose verifier fails, because its
 * link cannot be relied on.
 */
#include "objheap/HeapWatcher.h"

#include "manager/report/DebugStream.h"
#include "objheap/ObjHeap.h"

static const char _rcsid_[] = "";

namespace {

constexpr char kSource[] = "objheap/HeapWatcher";

}  // namespace

heapWatcher::heapWatcher(UHandle heap, void* object)
    : heap(heap), alive(1), object(object), verifier(kVerifier), next(nullptr) {
    if (heap) {
        ObjHeapHeader* header = ObjHeapHeaderOf(heap);
        next = header->watchers;
        header->watchers = this;
    }
}

heapWatcher::~heapWatcher() {
    if (!Verified())
        return;
    verifier = 0;
    // After ClearAll the heap is null, so a watcher that outlives its heap does not reach for the
    // header.
    if (!heap)
        return;
    ObjHeapHeader* header = ObjHeapHeaderOf(heap);
    if (header->watchers == this) {
        header->watchers = next;
        return;
    }
    for (heapWatcher* w = header->watchers; w && w->Verified(); w = w->next)
        if (w->next == this)
            w->next = next;
}

void* heapWatcher::Get() {
    if (!Verified())
        return nullptr;
    return alive ? object : nullptr;
}

void heapWatcher::ObjectGone(void* gone) {
    for (heapWatcher* w = this; w && w->Verified(); w = w->next)
        if (w->object == gone)
            w->alive = 0;
}

void heapWatcher::ClearAll() {
    for (heapWatcher* w = this; w && w->Verified();) {
        // Taken before the link is cleared, or the walk would end here.
        heapWatcher* following = w->next;
        w->next = nullptr;
        w->heap = nullptr;
        w->alive = 0;
        w->object = nullptr;
        w = following;
    }
}

bool heapWatcher::Verified() {
    if (verifier == kVerifier)
        return true;
    DebugStream(kSource, __LINE__, _rcsid_, kDWarn) << "bad verifier in heapWatcher";
    return false;
}
