/*
 * Makes, finds and answers for the link objects of VI heaps. The owning VI is not stored in the
 * object but read from the heap's record at each call. A search by heap goes from that record to
 * the VI's identity and on to the hash bucket the identity falls in.
 */
#include "linker/linkclass/HeapLinkObj.h"

#include "linker/base/LinkBuckets.h"
#include "linker/linkclass/VILinkObj.h"
#include "vi/FPHeapRecord.h"
#include "vi/VirtualInstrument.h"

HeapLinkObj::HeapLinkObj(uint32_t typeCode, void* heap, LinkIdentity const& id)
    : VIPartLinkObj(id), m_typeCode(typeCode), m_heap(heap) {
    TakeStateOf(HeapOwnerVI(heap));
}

bool HeapLinkObj::InheritsFrom(uint32_t code) const {
    return code == m_typeCode || LinkObjKindAccepts(kLinkObjHeap, code);
}

bool HeapLinkObj::Is(uint32_t code) const {
    return code == kLinkObjHeap || code == m_typeCode;
}

VirtualInstrument* HeapLinkObj::GetVI() const {
    return HeapOwnerVI(m_heap);
}

MgErr HeapLinkObj::FinishPartialLoad(LoadState*) {
    SetDynFlags(kLinkObjRenameMark);
    return mgNoErr;
}

HeapLinkObj* NewHeapLinkObj(MgErr* err, void* heap, uint32_t typeCode, LinkIdentity const& id) {
    // With typeCode 0 the search for an existing object runs under 'HEAP', the general code, while
    // the new object is made as 'FPHP'.
    return LinkObj::NewUnique<HeapLinkObj>(err, id, typeCode ? typeCode : kLinkObjHeap, nullptr, [&] {
        return new HeapLinkObj(typeCode ? typeCode : kPanelHeapKind, heap, id);
    });
}

HeapLinkObj* FindHeapLinkObjByIdentity(LinkIdentity const& id, uint32_t typeCode) {
    return static_cast<HeapLinkObj*>(LinkObj::FindInBuckets(id, typeCode ? typeCode : kLinkObjHeap));
}

VirtualInstrument* HeapOwnerVI(void* heap) {
    FPHeapRecord const* const record = FPHeapRecordOf(static_cast<UHandle>(heap));
    return record ? record->owner : nullptr;
}

HeapLinkObj* FindHeapLinkObj(void* heap) {
    FPHeapRecord const* const record = FPHeapRecordOf(static_cast<UHandle>(heap));
    if (!record || !record->owner)
        return nullptr;
    LinkIdentity const& id = record->owner->Identity();
    LinkObjBucket const* const bucket = LinkBucket(id.GetHash());
    if (!bucket)
        return nullptr;
    // A bucket can also hold other kinds and other identities of the same hash. The kind tests
    // must come before the cast, and the heap pointer decides last.
    for (LinkObj* obj : bucket->objects)
        if (obj->InheritsFrom(record->heapClass) && obj->InheritsFrom(kLinkObjHeap) && obj->Identity() == id &&
            static_cast<HeapLinkObj*>(obj)->GetHeap() == heap)
            return static_cast<HeapLinkObj*>(obj);
    return nullptr;
}
