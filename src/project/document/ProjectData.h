// The document that owns a tree of project items: its root, the map of item
// IDs, its file path text and URL, and its changed state.
#pragma once

#include <cstdint>
#include <map>

#include "platform/VRQText.h"
#include "project/document/ProjectInterfaces.h"

class CProjectDataItem;

class CProjectData : public IzbProjectData {
public:
    CProjectData() = default;
    virtual ~CProjectData();
    CProjectData(CProjectData const&) = delete;
    CProjectData& operator=(CProjectData const&) = delete;

    HRESULT QueryInterface(IID const& iid, void** out) override;
    uint32_t AddRef() override;
    uint32_t Release() override;

    // A new item with one reference owned by the caller; items of kind Item
    // get a fresh ID.
    HRESULT NewItem(_zbProjectDataType kind, CProjectDataItem** out);
    // Takes a reference to the new root and releases the old one.
    void SetRoot(CProjectDataItem* root);
    CProjectDataItem* Root() const { return m_root; }

    // Marks the document changed.
    virtual void NotifyChanged();
    bool IsDirty() const { return m_dirty; }

    // An ID already present keeps its first item.
    void RegisterItem(ql::vrq::Guid const& id, CProjectDataItem* item);
    void UnregisterItem(ql::vrq::Guid const& id);
    CProjectDataItem* FindItem(ql::vrq::Guid const& id) const;
    std::map<ql::vrq::Guid, CProjectDataItem*> const& ItemMap() const { return m_items; }
    bool OwnsItem(CProjectDataItem const* item) const;
    // By the persistent path of CProjectDataItem::GetItemPath; "" and "/" give the root.
    CProjectDataItem* FindItemByPath(ql::vrq::WideString const& path) const;

    void SetPathText(ql::vrq::WideString text) { m_pathText = std::move(text); }
    ql::vrq::WideString const& PathText() const { return m_pathText; }
    void SetURL(ql::vrq::WideString url) { m_url = std::move(url); }
    ql::vrq::WideString const& URL() const { return m_url; }

    // Items of this document alive now.
    int32_t LiveItems() const { return m_liveItems; }
    void ItemBorn() { ++m_liveItems; }
    void ItemDied() { --m_liveItems; }

private:
    uint32_t m_refs = 0;
    CProjectDataItem* m_root = nullptr;
    std::map<ql::vrq::Guid, CProjectDataItem*> m_items;
    ql::vrq::WideString m_pathText;
    ql::vrq::WideString m_url;
    bool m_dirty = false;
    int32_t m_liveItems = 0;
};
