// Steps through the children of one project item; holds one reference to
// the item's children list.
#pragma once

#include <cstdint>

#include "project/document/ProjectInterfaces.h"

class ChildrenIterator2 {
public:
    ChildrenIterator2() = default;
    explicit ChildrenIterator2(IzbProjectDataItem* item) { SetItem(item); }
    ~ChildrenIterator2();
    ChildrenIterator2(ChildrenIterator2 const&) = delete;
    ChildrenIterator2& operator=(ChildrenIterator2 const&) = delete;

    // An item without a children list (or null) gives an empty iterator.
    void SetItem(IzbProjectDataItem* item);
    void Reset() { m_index = -1; }
    bool Next();
    // Next, then the child there (a reference for the caller); true when one came.
    bool NextItem(IzbProjectDataItem** out);
    int32_t Index() const { return m_index < m_count ? m_index : -1; }
    int32_t Count() const { return m_count; }

private:
    void ReleaseList();

    IzbProjectDataItemList* m_list = nullptr;
    int32_t m_index = -1;
    int32_t m_count = 0;
};
