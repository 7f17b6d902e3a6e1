#include "project/document/ProjectData.h"

#include <new>

#include "project/document/ProjectDataItem.h"

CProjectData::~CProjectData() {
    SetRoot(nullptr);
}

HRESULT CProjectData::QueryInterface(IID const& iid, void** out) {
    return AnswerInterface(iid, out, {&IID_IUnknown, &IID_IzbProjectData}, static_cast<IzbProjectData*>(this));
}

uint32_t CProjectData::AddRef() {
    return ++m_refs;
}

uint32_t CProjectData::Release() {
    return ReleaseReference(this, m_refs);
}

HRESULT CProjectData::NewItem(_zbProjectDataType kind, CProjectDataItem** out) {
    if (!out)
        return E_POINTER;
    *out = nullptr;
    auto* item = new (std::nothrow) CProjectDataItem(this, kind);
    if (!item)
        return E_OUTOFMEMORY;
    if (kind == kzbItem)
        item->SetPersistentID(ql::vrq::Guid::make());
    item->AddRef();
    *out = item;
    return S_OK;
}

void CProjectData::SetRoot(CProjectDataItem* root) {
    if (root)
        root->AddRef();
    CProjectDataItem* const old = m_root;
    m_root = root;
    if (old)
        old->Release();
}

void CProjectData::NotifyChanged() {
    m_dirty = true;
}

void CProjectData::RegisterItem(ql::vrq::Guid const& id, CProjectDataItem* item) {
    m_items.emplace(id, item);
}

void CProjectData::UnregisterItem(ql::vrq::Guid const& id) {
    m_items.erase(id);
}

CProjectDataItem* CProjectData::FindItem(ql::vrq::Guid const& id) const {
    auto const at = m_items.find(id);
    return at == m_items.end() ? nullptr : at->second;
}

bool CProjectData::OwnsItem(CProjectDataItem const* item) const {
    return item && item->Document() == this;
}

CProjectDataItem* CProjectData::FindItemByPath(ql::vrq::WideString const& path) const {
    std::u16string const& t = path.units();
    CProjectDataItem* current = m_root;
    std::u16string name;
    std::size_t at = 1;
    while (current && at < t.size()) {
        std::size_t slash = t.find(u'/', at);
        if (slash != std::u16string::npos && slash > at && t[slash - 1] == u'\\') {
            name += t.substr(at, slash - 1 - at) + u'/';
            at = slash + 1;
            continue;
        }
        if (slash == std::u16string::npos)
            slash = t.size();
        name += t.substr(at, slash - at);
        at = slash + 1;
        current = current->FindChildByQuery(ql::vrq::WideString(name));
        name.clear();
    }
    return current;
}
