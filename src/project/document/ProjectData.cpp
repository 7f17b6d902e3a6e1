#include "project/document/ProjectData.h"

#include <algorithm>
#include <new>

#include "platform/VRQExceptions.h"
#include "platform/VRQOsDep.h"
#include "project/document/ProjectDataItem.h"
#include "project/document/ProjectPersistentPath.h"

using ql::vrq::WideString;

CProjectData::~CProjectData() {
    DropRoot();
    m_observers.clear();
    m_aliasByGuid.clear();
    m_guidByAlias.clear();
    m_plugins.clear();
    m_items.clear();
    if (m_path)
        FDisposePath(m_path);
}

HRESULT CProjectData::QueryInterface(IID const& iid, void** out) {
    return AnswerInterface(iid, out, {&IID_IUnknown, &IID_IzbProjectData2, &IID_IzbProjectData},
                           static_cast<IzbProjectData2*>(this));
}

uint32_t CProjectData::AddRef() {
    return ++m_refs;
}

uint32_t CProjectData::Release() {
    return ReleaseReference(this, m_refs);
}

HRESULT CProjectData::GetVersion(uint32_t* out) {
    if (!out)
        return E_POINTER;
    if (!m_root) {
        *out = gZBVersionOldestCompatible;
        return S_OK;
    }
    *out = 0xFFFFFFFFu;
    WideString text;
    HRESULT const r = m_root->GetAttribute(u"ZBVersion", &text);
    if (r != S_OK) {
        *out = gZBVersionOldestCompatible;
        SetProjectVersionAttribute(m_root, gZBVersionOldestCompatible);
        return S_OK;
    }
    if (text.find(WideString(u".")) != std::u16string::npos) {
        *out = kZBVersionDotted;
        return r;
    }
    try {
        *out = ql::vrq::osdep::StringToUInt32(text, 16);
    } catch (ql::vrq::exception::UnableToConvert const&) {
        // Text that is no version cannot be checked against this engine's.
        return E_FAIL;
    }
    return r;
}

HRESULT CProjectData::SetPluginVersion(char16_t const* name, uint32_t version) {
    if (!name)
        return E_POINTER;
    WideString const key(name);
    auto const at = std::find_if(m_plugins.begin(), m_plugins.end(), [&](auto const& p) { return p.name == key; });
    if (at != m_plugins.end())
        at->version = version;
    else
        m_plugins.push_back({key, version});
    NotifyChanged();
    return S_OK;
}

HRESULT CProjectData::GetPluginVersion(char16_t const* name, uint32_t* version) {
    if (!name || !version)
        return E_POINTER;
    WideString const key(name);
    auto const at = std::find_if(m_plugins.begin(), m_plugins.end(), [&](auto const& p) { return p.name == key; });
    *version = at != m_plugins.end() ? at->version : 0xFFFFFFFFu;
    return at != m_plugins.end() ? S_OK : S_FALSE;
}

HRESULT CProjectData::GetType(_zbProjectDataType* out) {
    return m_root ? m_root->GetType(out) : E_FAIL;
}

HRESULT CProjectData::IsLoaded(int32_t* out) {
    if (!out)
        return E_POINTER;
    *out = m_loaded;
    return S_OK;
}

HRESULT CProjectData::SetUrl(char16_t const* url) {
    if (!url)
        return E_POINTER;
    m_url = WideString(url);
    return UpdatePathFromUrl() == mgNoErr ? S_OK : E_FAIL;
}

HRESULT CProjectData::GetUrl(char16_t** out) {
    if (!out)
        return E_POINTER;
    *out = ql::vrq::osdep::SystemAllocString(m_url.c_str(), m_url.size());
    return *out ? S_OK : E_OUTOFMEMORY;
}

HRESULT CProjectData::IsDirty(int32_t* out) {
    if (!out)
        return E_POINTER;
    *out = m_dirty;
    return S_OK;
}

HRESULT CProjectData::SetDirty(int32_t dirty) {
    m_dirty = dirty;
    return S_OK;
}

HRESULT CProjectData::HandOutItem(CProjectDataItem* item, IzbProjectDataItem** out) {
    return item->QueryInterface(IID_IzbProjectDataItem, reinterpret_cast<void**>(out));
}

HRESULT CProjectData::GetRoot(IzbProjectDataItem** out) {
    if (!out)
        return E_NOTIMPL;
    *out = nullptr;
    return m_root ? HandOutItem(m_root, out) : E_FAIL;
}

HRESULT CProjectData::CreateItem(char16_t const* type, char16_t const* label, IzbProjectDataItem** out) {
    if (!type || !label || !out)
        return E_POINTER;
    *out = nullptr;
    CProjectDataItem* item = nullptr;
    if (HRESULT const r = NewItem(kzbItem, &item))
        return r;
    HRESULT r = E_FAIL;
    if (item->SetAttribute(u"Type", type) == S_OK && item->SetAttribute(u"Label", label) == S_OK)
        r = HandOutItem(item, out);
    item->Release();
    return r;
}

HRESULT CProjectData::GetItemByID(ql::vrq::Guid id, IzbProjectDataItem** out) {
    if (!out)
        return E_POINTER;
    *out = nullptr;
    CProjectDataItem* const item = FindItem(id);
    return item ? HandOutItem(item, out) : E_FAIL;
}

HRESULT CProjectData::GetItemByPersistentID(char16_t const* persistentId, IzbProjectDataItem** out) {
    if (!out)
        return E_POINTER;
    *out = nullptr;
    CProjectDataItem* const item = FindItemByPath(WideString(persistentId));
    return item ? HandOutItem(item, out) : E_FAIL;
}

HRESULT CProjectData::DefineTypeAlias(ql::vrq::Guid type, char16_t const* alias) {
    if (!alias)
        return E_POINTER;
    WideString const name(alias);
    if (m_aliasByGuid.count(type) || m_guidByAlias.count(name))
        return S_OK;
    m_aliasByGuid.emplace(type, name);
    m_guidByAlias.emplace(name, type);
    return S_OK;
}

HRESULT CProjectData::UndefineTypeAlias(ql::vrq::Guid type) {
    auto const at = m_aliasByGuid.find(type);
    if (at != m_aliasByGuid.end()) {
        m_guidByAlias.erase(at->second);
        m_aliasByGuid.erase(at);
    }
    return S_OK;
}

WideString const* CProjectData::AliasOf(ql::vrq::Guid const& type) const {
    auto const at = m_aliasByGuid.find(type);
    return at == m_aliasByGuid.end() ? nullptr : &at->second;
}

ql::vrq::Guid const* CProjectData::TypeOfAlias(WideString const& alias) const {
    auto const at = m_guidByAlias.find(alias);
    return at == m_guidByAlias.end() ? nullptr : &at->second;
}

HRESULT CProjectData::AddObserver(IzbProjectDataObserver* observer) {
    if (!observer)
        return E_POINTER;
    m_observers.insert(observer);
    return S_OK;
}

HRESULT CProjectData::RemoveObserver(IzbProjectDataObserver* observer) {
    if (!observer)
        return E_POINTER;
    return m_observers.erase(observer) ? S_OK : E_INVALIDARG;
}

HRESULT CProjectData::SetAutoUrlConversion(int32_t on) {
    m_autoUrl = on;
    return S_OK;
}

HRESULT CProjectData::EnableObserverNotification(int32_t on) {
    m_notify = on;
    return S_OK;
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

HRESULT CProjectData::SetRoot(CProjectDataItem* root) {
    if (!root)
        return E_NOTIMPL;
    root->AddRef();
    DropRoot();
    m_root = root;
    return S_OK;
}

void CProjectData::DropRoot() {
    CProjectDataItem* const old = m_root;
    m_root = nullptr;
    if (old)
        old->Release();
}

void CProjectData::NotifyChanged() {
    if (!m_notify)
        return;
    SetDirty(1);
    Notify(3);
}

void CProjectData::Notify(uint32_t event) {
    if (!m_notify)
        return;
    // An observer may remove itself while it is told.
    std::vector<IzbProjectDataObserver*> const observers(m_observers.begin(), m_observers.end());
    for (IzbProjectDataObserver* observer : observers)
        if (m_observers.count(observer))
            observer->OnProjectDataEvent(event, this);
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

CProjectDataItem* CProjectData::FindItemByPath(WideString const& path) const {
    CProjectDataItem* current = m_root;
    for (WideString const& segment : SplitPersistentPath(path)) {
        if (!current)
            break;
        current = current->FindChildByQuery(segment);
    }
    return current;
}

HRESULT SetProjectVersionAttribute(CProjectDataItem* item, uint32_t version) {
    if (!item)
        return E_POINTER;
    WideString const text = ql::vrq::osdep::UInt32ToString(version, 16);
    return item->SetAttribute(u"ZBVersion", text.c_str());
}
