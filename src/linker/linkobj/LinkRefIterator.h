// Walks one reference list, or the reference lists of every bucket in turn,
// keeping the references that accept the filter ('BASE' accepts all). The
// count of a list is taken when the walk enters it: references appended
// meanwhile are not visited.
#pragma once

#include <cstdint>

#include "linker/base/LinkLists.h"

class LinkRefIterator {
public:
    LinkRefIterator(LinkRefList const& list, uint32_t filter);
    // Every bucket's references, bucket 0 first; done at once without a table.
    explicit LinkRefIterator(uint32_t filter);
    virtual ~LinkRefIterator() = default;
    LinkRefIterator(LinkRefIterator const&) = delete;
    LinkRefIterator& operator=(LinkRefIterator const&) = delete;

    // Walks another list from its start.
    void Reset(LinkRefList const& list, uint32_t filter);
    bool IsDone() const { return m_index >= m_count; }
    bool NotDone() const { return !IsDone(); }
    LinkRef* Current() const;
    LinkRef* operator*() const { return Current(); }
    void Increment();

private:
    // Steps to the next accepted reference of the current list.
    bool StepInList();

    int32_t m_bucket = -1;  // -1 for one list
    LinkRefList const* m_list = nullptr;
    int32_t m_count = 0;
    uint32_t m_filter;
    int32_t m_index = -1;
};

// Every reference of one list.
class AllRefsIterator : public LinkRefIterator {
public:
    explicit AllRefsIterator(LinkRefList const& list);
};
