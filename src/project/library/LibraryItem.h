// One item of a library's member tree: a folder, a member that stands for a
// file, a VI or a sub-library, or one that stands for nothing on disk. Every
// item has a scope (who may use the member) that a scoped folder passes on
// to its children, a persistent GUID and an attribute bag.
//
// Items are created detached, initialised, inserted into a folder, and
// either deleted (which also removes them from their folder) or unloaded
// with the whole tree. No lock: the link graph's thread owns them.
#pragma once

#include <cstdint>

#include "manager/report/MgErr.h"
#include "platform/VRQGuid.h"
#include "project/library/LibraryAttributeBag.h"
#include "project/library/LibraryCodes.h"

class CProject;
class CProjectStringHell;
class IzbProjectDataItem;
class LibraryFolder;
class ZBLibrary;
class ZbVariant;

inline constexpr MgErr kLibScopeFromFolderErr = 1000;
inline constexpr MgErr kLibNoScopeErr = 1088;

class LibraryItem {
public:
    enum Scope : int32_t { kScopeNone = 0, kScopePublic = 1, kScopePrivate = 2, kScopeCommunity = 3 };

    LibraryItem(LibraryItem const&) = delete;
    LibraryItem& operator=(LibraryItem const&) = delete;

    // Exactly the item's own type.
    virtual bool Is(LibItemType type) const { return GetType() == type; }
    virtual LibItemType GetType() const = 0;
    // The item's type or one of its bases'.
    virtual bool InheritsFrom(LibItemType type) const = 0;
    // Destroys the item without touching its folder's list.
    virtual MgErr Unload();
    // Takes the item out of its folder and destroys it.
    virtual MgErr Delete(int32_t flag);
    // 1088 for 0; 1000 when the folder has a scope of its own; else 0.
    virtual MgErr SetScope(Scope scope);
    // The folder's scope when it has one, else a member keeps its own (1
    // when it had none).
    virtual void ResetScope();
    // The scope; *inherited (when given) tells whether the folder has one.
    Scope GetScope(int32_t* inherited) const;
    ql::vrq::Guid const* GetPersistentGUID() const { return &m_persistentGUID; }
    virtual void UpdateIconOverlays(int32_t a, int32_t recurse, int32_t c, CProject* project);
    // "QL.LibItem.Scope" sets the scope (74 outside 1 to 3); any other key
    // goes to the bag.
    virtual MgErr LoadAttribute(CProjectStringHell const& key, ZbVariant const& value);
    // The name of a folder or non-file item, the simple name of a member's
    // identity.
    virtual MgErr GetSimpleName(CProjectStringHell* out) const = 0;
    virtual uint8_t IsContentsFolder() const { return 0; }
    // Stores the scope.
    virtual void AssignScope(Scope scope);
    virtual ~LibraryItem();
    virtual MgErr MutateAttributes() { return mgNoErr; }

    // Without a project item nothing; with reload the bag is emptied and the
    // item marked first; then every property is loaded. 2 for a null item.
    MgErr LoadAttributes(int32_t reload, IzbProjectDataItem* projectItem);
    // MoveItem within the current folder.
    MgErr MoveTo(LibraryItem* after, int32_t append);

    ZBLibrary* Library() const { return m_library; }
    LibraryFolder* Parent() const { return m_parent; }
    LibraryAttributeBag& Attributes() { return m_attributes; }
    LibraryAttributeBag const& Attributes() const { return m_attributes; }
    int32_t LoadedMark() const { return m_loadedMark; }
    void SetLoadedMark(int32_t mark) { m_loadedMark = mark; }

    // Items alive in the process.
    static int32_t LiveCount() { return s_live; }

protected:
    LibraryItem(ZBLibrary* library, ql::vrq::Guid const& guid);
    // The parent's scope, 0 without a parent.
    Scope ParentScope() const;

private:
    friend class LibraryFolder;

    ZBLibrary* m_library;
    LibraryFolder* m_parent = nullptr;
    LibraryAttributeBag m_attributes;
    int32_t m_loadedMark = 0;
    ql::vrq::Guid m_persistentGUID;
    Scope m_scope = kScopeNone;

    static int32_t s_live;
};

// The attribute loop: each property of the project item goes to the
// library's LoadAttribute for the contents folder, else to the item's; then
// MutateAttributes. 1 without a property bag; the first failure (the loop
// goes on after it).
MgErr LoadItemAttributes(LibraryItem* item, IzbProjectDataItem* projectItem);
