/*
 * Steps through one item's children by index, starting before the first. With three children Next
 * moves to 0, 1 and 2, then answers false and stays at 2. A count of 0 stops NextItem before it
 * touches the null list.
 */
#include "project/library/ChildrenIterator2.h"

ChildrenIterator2::~ChildrenIterator2() {
    ReleaseList();
}

void ChildrenIterator2::ReleaseList() {
    if (m_list)
        m_list->Release();
    m_list = nullptr;
}

void ChildrenIterator2::SetItem(IzbProjectDataItem* item) {
    ReleaseList();
    Reset();
    m_count = 0;
    if (!item || item->GetChildren(&m_list) < 0 || !m_list) {
        m_list = nullptr;
        return;
    }
    int32_t size = 0;
    if (m_list->GetSize(&size) >= 0 && size > 0)
        m_count = size;
}

bool ChildrenIterator2::Next() {
    if (m_index + 1 >= m_count)
        return false;
    ++m_index;
    return true;
}

bool ChildrenIterator2::NextItem(IzbProjectDataItem** out) {
    if (!out)
        return false;
    *out = nullptr;
    return Next() && m_list->GetNode(m_index, out) >= 0 && *out;
}
