// Members of a library that stand for a file, a VI or a sub-library. Each
// owns the library link reference that ties the library to the member; the
// reference forgets the item when it goes first, and the item removes the
// reference when it goes first, so neither frees the other twice.
#pragma once

#include <cstdint>

#include "project/library/LibraryFolder.h"
#include "vi/LinkIdentity.h"

class LibraryLinkRef;
class VirtualInstrument;

class LibraryDocItem : public LibraryItem {
public:
    ~LibraryDocItem() override;

    LibItemType GetType() const override { return LibItemType::kDoc; }
    bool InheritsFrom(LibItemType type) const override;
    MgErr GetSimpleName(CProjectStringHell* out) const override;

    LibraryLinkRef* GetLinkRef() const { return m_linkRef; }
    void SetLinkRef(LibraryLinkRef* ref) { m_linkRef = ref; }
    // Lets go of the reference without touching it.
    void ForgetLinkRef() { m_linkRef = nullptr; }
    // Makes the item's link reference; the factory's status.
    virtual MgErr InitLinkRef(LoadState* ls, LinkIdentity const& id, LibraryFolder::EnumCreateOrLoad mode) = 0;

    // The identity of the link reference (the empty one, after a level-4
    // report, when the item has none).
    LinkIdentity const& GetIdentity() const;
    // LoadAttributes, then InitLinkRef (loading with a project item).
    MgErr InitItem(LoadState* ls, LinkIdentity const& id, int32_t reload, IzbProjectDataItem* projectItem);

protected:
    LibraryDocItem(ZBLibrary* library, ql::vrq::Guid const& guid) : LibraryItem(library, guid) {}

private:
    LibraryLinkRef* m_linkRef = nullptr;
};

class LibraryFileItem : public LibraryDocItem {
public:
    LibraryFileItem(ZBLibrary* library, ql::vrq::Guid const& guid) : LibraryDocItem(library, guid) {}
    LibItemType GetType() const override { return LibItemType::kFile; }
    bool InheritsFrom(LibItemType type) const override;
    MgErr InitLinkRef(LoadState* ls, LinkIdentity const& id, LibraryFolder::EnumCreateOrLoad mode) override;
};

class LibrarySubLibItem : public LibraryDocItem {
public:
    // Ends with SetScope of the scope, or of 1 for 0.
    LibrarySubLibItem(ZBLibrary* library, ql::vrq::Guid const& guid, Scope scope);
    LibItemType GetType() const override { return LibItemType::kSubLib; }
    bool InheritsFrom(LibItemType type) const override;
    MgErr InitLinkRef(LoadState* ls, LinkIdentity const& id, LibraryFolder::EnumCreateOrLoad mode) override;
    // The refee of the item's reference, or null.
    ZBLibrary* GetSubLibrary() const;
};

class LibraryAbstractVIItem : public LibraryDocItem {
public:
    LibItemType GetType() const override { return LibItemType::kAbstractVI; }
    bool InheritsFrom(LibItemType type) const override;
    // When the member VI is neither patched nor in memory, it is fetched
    // first, loading it only when flag is nonzero.
    MgErr Delete(int32_t flag) override;
    // The member's VI; with load nonzero an unpatched reference loads it.
    VirtualInstrument* GetVI(int32_t load);

protected:
    LibraryAbstractVIItem(ZBLibrary* library, ql::vrq::Guid const& guid) : LibraryDocItem(library, guid) {}
};

class LibraryVIItem : public LibraryAbstractVIItem {
public:
    LibraryVIItem(ZBLibrary* library, ql::vrq::Guid const& guid) : LibraryAbstractVIItem(library, guid) {}
    LibItemType GetType() const override { return LibItemType::kVI; }
    bool InheritsFrom(LibItemType type) const override;
    MgErr InitLinkRef(LoadState* ls, LinkIdentity const& id, LibraryFolder::EnumCreateOrLoad mode) override;
};

// Makes no reference: InitLinkRef reports and fails with 1.
class PropertyVIItem : public LibraryAbstractVIItem {
public:
    PropertyVIItem(ZBLibrary* library, ql::vrq::Guid const& guid) : LibraryAbstractVIItem(library, guid) {}
    LibItemType GetType() const override { return LibItemType::kPropertyVI; }
    bool InheritsFrom(LibItemType type) const override;
    // As a VI item, then the library's own state is recomputed.
    MgErr Delete(int32_t flag) override;
    MgErr InitLinkRef(LoadState* ls, LinkIdentity const& id, LibraryFolder::EnumCreateOrLoad mode) override;
};

// Factories: the detached item goes to *out, then InitItem runs; the item
// stays in *out also when that fails.
MgErr CreateLibraryFileItem(LibraryDocItem** out, ZBLibrary* library, LoadState* ls, LinkIdentity const& id,
                            ql::vrq::Guid const& guid, int32_t reload, IzbProjectDataItem* projectItem);
MgErr CreateLibraryVIItem(LibraryDocItem** out, ZBLibrary* library, LoadState* ls, LinkIdentity const& id,
                          ql::vrq::Guid const& guid, int32_t reload, IzbProjectDataItem* projectItem);
MgErr CreatePropertyVIItem(LibraryDocItem** out, ZBLibrary* library, LoadState* ls, LinkIdentity const& id,
                           ql::vrq::Guid const& guid, int32_t reload, IzbProjectDataItem* projectItem);
MgErr CreateLibrarySubLibItem(LibraryDocItem** out, ZBLibrary* library, LoadState* ls, LinkIdentity const& id,
                              ql::vrq::Guid const& guid, int32_t reload, IzbProjectDataItem* projectItem,
                              LibraryItem::Scope scope);
