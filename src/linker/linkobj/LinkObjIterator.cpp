/*
 * Walks link objects by index, reading the lists in place. ScanList moves within the current list;
 * LinkObjIterator::Increment goes on to the next bucket when a list is used up, unless m_bucket is
 * -1. A restartable iterator enters itself into one shared list when built and leaves it when
 * destroyed, and RestartAllPart2 goes through that list so that each can reposition itself after a
 * change. The bucket iterator stays in one bucket, and the mirror iterator skips further until its
 * test accepts the object.
 */
#include "linker/linkobj/LinkObjIterator.h"

#include "linker/base/LinkBuckets.h"
#include "linker/base/LinkGraphThread.h"
#include "linker/linkobj/LinkObj.h"

namespace {

GenericList<RestartableLinkObjIteratorBASE*>& ListOfIters() {
    static GenericList<RestartableLinkObjIteratorBASE*> s_iters;
    return s_iters;
}

}  // namespace

LinkObjIterator::LinkObjIterator(LinkObjList const* list, uint32_t filter) : m_bucket(-1), m_filter(filter) {
    Restart(list, filter);
}

LinkObjIterator::LinkObjIterator(uint32_t filter) : m_bucket(0), m_filter(filter) {
    AssertLinkGraphThread();
    StartBucket(0);
    Increment();
}

void LinkObjIterator::Restart(LinkObjList const* list, uint32_t filter) {
    AssertLinkGraphThread();
    m_bucket = -1;
    m_list = list;
    m_count = list ? list->Size() : 0;
    m_filter = filter;
    m_index = -1;
    ScanList();
}

void LinkObjIterator::StartBucket(int32_t bucket) {
    LinkObjBucket const* b = LinkBucket(bucket);
    m_list = b ? &b->objects : nullptr;
    m_count = m_list ? m_list->Size() : 0;
    m_index = -1;
}

bool LinkObjIterator::ScanList() {
    if (!m_list) {
        // An index left at -1 would be below a count of 0, and NotDone would answer true for a
        // missing list.
        m_index = m_count = 0;
        return false;
    }
    int32_t const size = m_list->Size();
    for (++m_index; m_index < m_count; ++m_index) {
        // A list that shrank under a plain iterator ends it.
        if (m_index >= size) {
            m_index = m_count;
            break;
        }
        LinkObj const* obj = (*m_list)[m_index];
        if (obj && obj->InheritsFrom(m_filter))
            return true;
    }
    return false;
}

void LinkObjIterator::Increment() {
    AssertLinkGraphThread();
    while (!ScanList()) {
        if (m_bucket < 0 || m_bucket + 1 >= kLinkBucketCount)
            return;
        StartBucket(++m_bucket);
    }
}

LinkObj* LinkObjIterator::Current() const {
    if (!m_list || m_index < 0 || m_index >= m_count || m_index >= m_list->Size())
        return nullptr;
    return (*m_list)[m_index];
}

RestartableLinkObjIteratorBASE::RestartableLinkObjIteratorBASE(int32_t bucket, uint32_t filter)
    : LinkObjIterator(nullptr, filter) {
    // The base constructor ran Restart with a null list, which left m_bucket at -1 and the walk
    // ended, so both are set up anew here.
    m_bucket = bucket;
    StartBucket(bucket);
    ListOfIters().Insert(this, GenericList<RestartableLinkObjIteratorBASE*>::kEnd);
}

RestartableLinkObjIteratorBASE::~RestartableLinkObjIteratorBASE() {
    ListOfIters().FindAndDelete(this);
}

void RestartableLinkObjIteratorBASE::Increment() {
    LinkObjIterator::Increment();
}

void RestartableLinkObjIteratorBASE::RestartAllPart2() {
    for (RestartableLinkObjIteratorBASE* iter : ListOfIters())
        iter->RestartOnePart2();
}

RestartableAllLinkObjIterator::RestartableAllLinkObjIterator(uint32_t filter)
    : RestartableLinkObjIteratorBASE(0, filter) {
    LinkObjIterator::Increment();
}

void RestartableAllLinkObjIterator::RestartOnePart2() {
    m_bucket = 0;
    StartBucket(0);
}

RestartableBucketLinkObjIterator::RestartableBucketLinkObjIterator(LinkIdentity const& id, uint32_t filter)
    : RestartableLinkObjIteratorBASE(id.GetHash(), filter), m_identity(id) {
    ScanList();
}

void RestartableBucketLinkObjIterator::Increment() {
    AssertLinkGraphThread();
    ScanList();
}

void RestartableBucketLinkObjIterator::RestartOnePart2() {
    // An equal size is taken to mean that the change was in another bucket, and the position is
    // kept.
    if (m_list && m_list->Size() == m_count)
        return;
    StartBucket(m_bucket);
}

// A null obj gives an empty identity and filter 0, which accepts nothing, so the walk is over at
// once.
MirrorIterator::MirrorIterator(LinkObj const* obj, bool sameContextAllowed)
    : MirrorIterator(obj ? obj->Identity() : LinkIdentity(), obj ? obj->GetType() : 0, sameContextAllowed) {}

MirrorIterator::MirrorIterator(LinkIdentity const& id, uint32_t type, bool sameContextAllowed)
    : RestartableBucketLinkObjIterator(id, type), m_sameContextAllowed(sameContextAllowed) {
    // The base constructor checked only the type. During construction the call reaches this
    // class's IsAcceptableObj, not an override in a subclass.
    SkipUnacceptable();
}

void MirrorIterator::Increment() {
    RestartableBucketLinkObjIterator::Increment();
    SkipUnacceptable();
}

void MirrorIterator::SkipUnacceptable() {
    // Steps with the base Increment, because the class's own would call this method again; at the
    // end of the bucket Current is null and the loop stops.
    while (Current() && !IsAcceptableObj(Current()))
        RestartableBucketLinkObjIterator::Increment();
}

bool MirrorIterator::IsAcceptableObj(LinkObj const* obj) const {
    if (!obj || !obj->InheritsFrom(m_filter))
        return false;
    LinkIdentity const& id = obj->Identity();
    return id.MatchSimpleNameAndPath(m_identity) &&
           (m_sameContextAllowed || id.GetContext() != m_identity.GetContext());
}
