// Folders of a library's member tree and the members without a file. A
// folder keeps its plain folders (type exactly 'LBFL') in a leading block
// of its children, then every other child; a property folder ('XIPF') is
// ordered and swept like a member.
#pragma once

#include <cstdint>
#include <vector>

#include "manager/report/LStr.h"
#include "project/library/LibraryItem.h"

class LibraryDocItem;
class LinkIdentity;
class LinkRef;
class LoadState;
struct Path_t;

class LibraryFolder : public LibraryItem {
public:
    enum EnumCreateOrLoad : int32_t { kCreating = 0, kLoading = 1 };

    // Detached; the name is copied (an empty one when it cannot be).
    LibraryFolder(ZBLibrary* library, CProjectStringHell const& name, ql::vrq::Guid const& guid);
    // Appended to the parent, in the parent's library.
    LibraryFolder(LibraryFolder* parent, CProjectStringHell const& name, ql::vrq::Guid const& guid);
    ~LibraryFolder() override;

    LibItemType GetType() const override { return LibItemType::kFolder; }
    bool InheritsFrom(LibItemType type) const override;
    // Deletes every child, then itself (the contents folder only empties).
    MgErr Delete(int32_t flag) override;
    // 1000 when the folder's own folder has a scope; else the scope is
    // stored and, when nonzero, every child takes it.
    MgErr SetScope(Scope scope) override;
    void ResetScope() override;
    void UpdateIconOverlays(int32_t a, int32_t recurse, int32_t c, CProject* project) override;
    MgErr GetSimpleName(CProjectStringHell* out) const override;
    uint8_t IsContentsFolder() const override { return m_isContentsFolder; }
    // A NUL-terminated text; nothing when it is the name already.
    virtual MgErr Rename(unsigned char const* name);

    LStrHandle GetName() const { return m_name; }
    std::vector<LibraryItem*> const& GetChildren() const { return m_children; }
    void MarkContentsFolder() { m_isContentsFolder = 1; }

    MgErr AddItem(LibraryItem* item) { return InsertItem(item, nullptr, 1); }
    // At the end (append, or an empty list) or the front, after the
    // after-item when given, then kept on its side of the folder block.
    MgErr InsertItem(LibraryItem* item, LibraryItem* after, int32_t append);
    MgErr MoveItem(LibraryItem* item, LibraryItem* after, int32_t append);
    // 0 when removed, 1 when the item is no child.
    MgErr RemoveItem(LibraryItem* item);
    int32_t CountLeadingFolders() const;

    // Creation from a project document; the first error. A made item that
    // fails to initialise is destroyed and not inserted.
    MgErr CreateDocItem(LoadState* ls, LinkIdentity const& id, LibraryDocItem** out, ql::vrq::Guid const& guid,
                        int32_t reload, IzbProjectDataItem* projectItem);
    MgErr CreateItemOfType(LoadState* ls, LinkIdentity const& id, LibraryDocItem** out, LibItemType type,
                           ql::vrq::Guid const& guid, int32_t reload, IzbProjectDataItem* projectItem);
    // 1 for an empty name.
    MgErr CreateFolder(CProjectStringHell const& name, LibraryFolder** out, ql::vrq::Guid const& guid,
                       int32_t reload, IzbProjectDataItem* projectItem);
    MgErr CreateNonFileItem(CProjectStringHell const& name, LibraryItem** out, ql::vrq::Guid const& guid,
                            int32_t reload, IzbProjectDataItem* projectItem);
    // The name is the Pascal string, or the path's last component.
    MgErr CreateFileItem(LoadState* ls, Path_t** path, LibraryDocItem** out, ql::vrq::Guid const& guid,
                         int32_t reload, IzbProjectDataItem* projectItem, unsigned char const* name);
    MgErr CreateFileItemForRef(LoadState* ls, LinkRef* ref, LibraryDocItem** out, ql::vrq::Guid const& guid);

    // From the last child to the first: clearMarks 0 deletes the unmarked
    // children and sweeps the marked plain folders; nonzero clears every
    // mark through the plain folders.
    void SweepMarks(int32_t clearMarks);

private:
    // Every child destroyed, the list emptied.
    void UnloadChildren();

    LStrHandle m_name = nullptr;
    std::vector<LibraryItem*> m_children;
    uint8_t m_isContentsFolder = 0;
};

// A folder whose long name, identifier, description and help tag live in its
// attribute bag.
class PropertyFolder : public LibraryFolder {
public:
    using LibraryFolder::LibraryFolder;

    LibItemType GetType() const override { return LibItemType::kPropertyFolder; }
    bool InheritsFrom(LibItemType type) const override;

    // 90 when missing, 1 when the attribute is not a string.
    MgErr GetLongName(LStrHandle* out) const;
    MgErr SetLongName(LStrHandle text);
    MgErr GetIdentifier(LStrHandle* out) const;
    MgErr SetIdentifier(LStrHandle text);
    MgErr GetDescription(LStrHandle* out) const;
    MgErr SetDescription(LStrHandle text);
    MgErr GetHelpTag(LStrHandle* out) const;
    MgErr SetHelpTag(LStrHandle text);
};

// A member that stands for nothing on disk.
class LibraryNonFileItem : public LibraryItem {
public:
    LibraryNonFileItem(ZBLibrary* library, CProjectStringHell const& name, ql::vrq::Guid const& guid);
    LibraryNonFileItem(LibraryFolder* parent, CProjectStringHell const& name, ql::vrq::Guid const& guid);
    ~LibraryNonFileItem() override;

    LibItemType GetType() const override { return LibItemType::kNonFile; }
    bool InheritsFrom(LibItemType type) const override;
    MgErr GetSimpleName(CProjectStringHell* out) const override;
    // From a NUL-terminated text.
    MgErr SetName(char const* name);

private:
    LStrHandle m_name = nullptr;
};

// Factories: the detached item goes to *out, then its attributes load; the
// item stays in *out also when that fails.
MgErr CreateLibraryFolder(LibraryFolder** out, ZBLibrary* library, CProjectStringHell const& name,
                          ql::vrq::Guid const& guid, int32_t reload, IzbProjectDataItem* projectItem);
MgErr CreatePropertyFolder(LibraryFolder** out, ZBLibrary* library, CProjectStringHell const& name,
                           ql::vrq::Guid const& guid, int32_t reload, IzbProjectDataItem* projectItem);
