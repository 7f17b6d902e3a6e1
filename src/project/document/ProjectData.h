// The document that owns a tree of project items: its root, the map of item
// IDs, type aliases, plug-in versions, observers, its file path text and
// URL, and its changed state. Read from and written to project XML.
#pragma once

#include <cstdint>
#include <map>
#include <set>
#include <utility>
#include <vector>

#include "data/flatten/FlattenVersion.h"
#include "manager/path/PathManager.h"
#include "platform/VRQText.h"
#include "project/document/ProjectInterfaces.h"

class CProjectDataItem;

// The oldest document version this engine writes; the newest it reads is
// gZBVersion, the flattened form's own.
inline constexpr uint32_t gZBVersionOldestCompatible = kZBOldestCompatibleVersion;
// What a dotted (pre-hexadecimal) "ZBVersion" text stands for.
inline constexpr uint32_t kZBVersionDotted = 0x08006125u;

class CProjectData : public IzbProjectData2 {
public:
    struct PluginVersion {
        ql::vrq::WideString name;
        uint32_t version;
    };

    CProjectData() = default;
    ~CProjectData() override;
    CProjectData(CProjectData const&) = delete;
    CProjectData& operator=(CProjectData const&) = delete;

    HRESULT QueryInterface(IID const& iid, void** out) override;
    uint32_t AddRef() override;
    uint32_t Release() override;

    HRESULT GetVersion(uint32_t* out) override;
    HRESULT SetPluginVersion(char16_t const* name, uint32_t version) override;
    HRESULT GetPluginVersion(char16_t const* name, uint32_t* version) override;
    HRESULT GetType(_zbProjectDataType* out) override;
    HRESULT LoadFromURL(char16_t const* url, int32_t flag) override;
    HRESULT LoadFromBuffer(char const* text, std::size_t length, int32_t flag) override;
    HRESULT IsLoaded(int32_t* out) override;
    HRESULT Save(char16_t const* url) override;
    HRESULT SetUrl(char16_t const* url) override;
    HRESULT GetUrl(char16_t** out) override;
    HRESULT IsDirty(int32_t* out) override;
    HRESULT SetDirty(int32_t dirty) override;
    HRESULT GetRoot(IzbProjectDataItem** out) override;
    HRESULT CreateItem(char16_t const* type, char16_t const* label, IzbProjectDataItem** out) override;
    HRESULT GetItemByID(ql::vrq::Guid id, IzbProjectDataItem** out) override;
    HRESULT GetItemByPersistentID(char16_t const* persistentId, IzbProjectDataItem** out) override;
    HRESULT DefineTypeAlias(ql::vrq::Guid type, char16_t const* alias) override;
    HRESULT UndefineTypeAlias(ql::vrq::Guid type) override;
    HRESULT AddObserver(IzbProjectDataObserver* observer) override;
    HRESULT RemoveObserver(IzbProjectDataObserver* observer) override;
    HRESULT SetAutoUrlConversion(int32_t on) override;
    HRESULT EnableObserverNotification(int32_t on) override;
    HRESULT SaveForPrevious(char16_t const* url, uint32_t version) override;

    // A new item with one reference owned by the caller; items of kind Item
    // get a fresh ID.
    HRESULT NewItem(_zbProjectDataType kind, CProjectDataItem** out);
    // Takes a reference to the new root and releases the old one; a null
    // root gives 0x80004001.
    HRESULT SetRoot(CProjectDataItem* root);
    CProjectDataItem* Root() const { return m_root; }

    // Marks the document changed and tells the observers (event 3), while
    // notification is on.
    virtual void NotifyChanged();
    void Notify(uint32_t event);
    bool IsDirty() const { return m_dirty != 0; }
    bool NotificationOn() const { return m_notify != 0; }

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
    Path_t** DocumentPath() const { return m_path; }
    std::vector<PluginVersion> const& PluginVersions() const { return m_plugins; }
    // The alias of a type GUID and the GUID of an alias; null when none.
    ql::vrq::WideString const* AliasOf(ql::vrq::Guid const& type) const;
    ql::vrq::Guid const* TypeOfAlias(ql::vrq::WideString const& alias) const;

    // Item URLs between the absolute text held in memory and the text in the
    // file (relative to the document's folder, or a pseudo path); false
    // when out holds nothing usable.
    bool ConvertUrlForWriting(ql::vrq::WideString const& in, ql::vrq::WideString* out) const;
    bool ConvertUrlForReading(ql::vrq::WideString const& in, ql::vrq::WideString* out) const;
    // The file-system text and the path from the URL: 0 or the conversion's error.
    MgErr UpdatePathFromUrl();

    // Items of this document alive now.
    int32_t LiveItems() const { return m_liveItems; }
    void ItemBorn() { ++m_liveItems; }
    void ItemDied() { --m_liveItems; }

private:
    void DropRoot();
    HRESULT HandOutItem(CProjectDataItem* item, IzbProjectDataItem** out);

    uint32_t m_refs = 0;
    int32_t m_loaded = 0;
    int32_t m_notify = 1;
    int32_t m_autoUrl = 1;
    CProjectDataItem* m_root = nullptr;
    int32_t m_dirty = 0;
    ql::vrq::WideString m_pathText;
    ql::vrq::WideString m_url;
    Path_t** m_path = nullptr;
    std::map<ql::vrq::Guid, CProjectDataItem*> m_items;
    std::vector<PluginVersion> m_plugins;
    std::map<ql::vrq::Guid, ql::vrq::WideString> m_aliasByGuid;
    std::map<ql::vrq::WideString, ql::vrq::Guid> m_guidByAlias;
    std::set<IzbProjectDataObserver*> m_observers;
    int32_t m_liveItems = 0;
};

// Sets the item's "ZBVersion" attribute to the version as hexadecimal text.
HRESULT SetProjectVersionAttribute(CProjectDataItem* item, uint32_t version);
