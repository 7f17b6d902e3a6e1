/*
 * Backs the child lists and property-name enumerators with data copied at construction, so later
 * edits to the tree or bag do not disturb a walk. The list adds a reference to each child when
 * built and drops it when destroyed, while the enumerator moves a cursor over its own names. Both
 * counts start at zero, so the creator must take the first reference, as Clone does through
 * QueryInterface.
 */
#include "project/document/ProjectDataItemList.h"

#include <new>

#include "platform/VRQOsDep.h"
#include "project/document/ProjectDataItem.h"

CProjectDataItemList::CProjectDataItemList(IUnknown* owner, std::vector<CProjectDataItem*> const& items)
    : m_owner(owner), m_items(items) {
    for (CProjectDataItem* item : m_items)
        item->AddRef();
}

CProjectDataItemList::~CProjectDataItemList() {
    for (CProjectDataItem* item : m_items)
        item->Release();
}

HRESULT CProjectDataItemList::QueryInterface(IID const& iid, void** out) {
    return AnswerInterface(iid, out, {&IID_IUnknown, &IID_IzbProjectDataItemList},
                           static_cast<IzbProjectDataItemList*>(this));
}

uint32_t CProjectDataItemList::AddRef() {
    return ++m_refs;
}

uint32_t CProjectDataItemList::Release() {
    return ReleaseReference(this, m_refs);
}

HRESULT CProjectDataItemList::GetSize(int32_t* out) {
    if (!out)
        return E_POINTER;
    *out = static_cast<int32_t>(m_items.size());
    return S_OK;
}

HRESULT CProjectDataItemList::GetNode(int32_t index, IzbProjectDataItem** out) {
    if (!out)
        return E_POINTER;
    if (index < 0 || static_cast<std::size_t>(index) >= m_items.size())
        return E_INVALIDARG;
    return m_items[static_cast<std::size_t>(index)]->QueryInterface(IID_IzbProjectDataItem,
                                                                    reinterpret_cast<void**>(out));
}

HRESULT XEnumTag::QueryInterface(IID const& iid, void** out) {
    return AnswerInterface(iid, out, {&IID_IUnknown, &IID_IzbEnumPropertyTag}, static_cast<IzbEnumPropertyTag*>(this));
}

uint32_t XEnumTag::AddRef() {
    return ++m_refs;
}

uint32_t XEnumTag::Release() {
    return ReleaseReference(this, m_refs);
}

HRESULT XEnumTag::GetCount(uint32_t* out) {
    if (!out)
        return E_POINTER;
    *out = static_cast<uint32_t>(m_names.size());
    return S_OK;
}

HRESULT XEnumTag::Next(uint32_t count, char16_t** names, uint32_t* fetched) {
    if (!names)
        return E_POINTER;
    uint32_t n = 0;
    // Stops at count or at the last name. Asking for 5 with 2 left fills two entries, leaves the
    // other three untouched and returns S_FALSE.
    for (; n < count && m_position < m_names.size(); ++n, ++m_position) {
        ql::vrq::WideString const& name = m_names[m_position];
        names[n] = ql::vrq::osdep::SystemAllocString(name.c_str(), name.size());
    }
    if (fetched)
        *fetched = n;
    return n == count ? S_OK : S_FALSE;
}

HRESULT XEnumTag::Skip(uint32_t count) {
    // The 64-bit sum keeps a huge count from wrapping round. With 4 names at position 1, Skip(2)
    // moves to 3, but Skip(3) would reach 4 and fails.
    if (uint64_t{m_position} + count >= m_names.size())
        return E_FAIL;
    m_position += count;
    return S_OK;
}

HRESULT XEnumTag::Reset() {
    m_position = 0;
    return S_OK;
}

HRESULT XEnumTag::Clone(IzbEnumPropertyTag** out) {
    if (!out)
        return E_POINTER;
    *out = nullptr;
    // The copy starts at the current position; after that the two cursors move independently.
    auto* copy = new (std::nothrow) XEnumTag(m_names, m_position);
    if (!copy)
        return E_OUTOFMEMORY;
    return copy->QueryInterface(IID_IzbEnumPropertyTag, reinterpret_cast<void**>(out));
}
