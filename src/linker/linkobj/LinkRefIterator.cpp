/*
 * Runs one loop for both kinds of walk: StepInList advances within the current list, and Increment
 * moves to the next bucket when that list is used up. m_bucket tells the kinds apart, being -1 for
 * a single list. Constructors and Reset already step to the first accepted reference, so callers
 * test NotDone before their first Increment.
 */
#include "linker/linkobj/LinkRefIterator.h"

#include "linker/base/LinkBuckets.h"
#include "linker/base/LinkGraphThread.h"
#include "linker/base/LinkObjTypes.h"
#include "linker/linkobj/LinkRef.h"

LinkRefIterator::LinkRefIterator(LinkRefList const& list, uint32_t filter) : m_filter(filter) {
    Reset(list, filter);
}

LinkRefIterator::LinkRefIterator(uint32_t filter) : m_filter(filter) {
    AssertLinkGraphThread();
    if (LinkObjBucket* const first = LinkBucket(0)) {
        m_bucket = 0;
        m_list = &first->refs;
        m_count = m_list->Size();
        Increment();
    } else {
        // The count is 0 here, so the initial index of -1 would not read as done.
        m_index = 0;  // done
    }
}

void LinkRefIterator::Reset(LinkRefList const& list, uint32_t filter) {
    AssertLinkGraphThread();
    m_bucket = -1;
    m_list = &list;
    m_count = list.Size();
    m_filter = filter;
    m_index = -1;
    Increment();
}

LinkRef* LinkRefIterator::Current() const {
    // The size is checked again because the list may have shrunk since its count was taken; the
    // answer is then null.
    return !IsDone() && m_index < m_list->Size() ? (*m_list)[m_index] : nullptr;
}

bool LinkRefIterator::StepInList() {
    while (++m_index < m_count)
        if (m_index < m_list->Size() && (*m_list)[m_index]->InheritsFrom(m_filter))
            return true;
    return false;
}

void LinkRefIterator::Increment() {
    if (!m_list)
        return;
    while (!StepInList()) {
        LinkObjBucket* const next = m_bucket >= 0 ? LinkBucket(m_bucket + 1) : nullptr;
        if (!next)
            return;  // done: the index equals the count
        ++m_bucket;
        m_list = &next->refs;
        m_count = m_list->Size();
        // StepInList increments before it looks, so -1 makes it begin at entry 0. Empty buckets
        // are passed by the same loop.
        m_index = -1;
    }
}

AllRefsIterator::AllRefsIterator(LinkRefList const& list) : LinkRefIterator(list, kLinkObjBase) {}
