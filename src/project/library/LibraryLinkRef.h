// The link references that tie a library to its members and a nested
// library to the library that contains it. The library-to-member kinds are
// owned by their item; each forgets its item when it is destroyed first.
#pragma once

#include <cstdint>

#include "linker/linkobj/LinkRef.h"
#include "project/library/LibraryCodes.h"
#include "project/library/LibraryFolder.h"

class LibraryDocItem;
class LibraryItem;
class ZBLibrary;

class LibraryLinkRef : public LinkRef {
public:
    bool InheritsFrom(uint32_t code) const override;
    LinkObj* GetRefer() const override;
    LinkObj* GetRefee() const override { return m_refee; }
    // Never saved: null with 1.
    LinkRefSaveInfo* CreateSaveInfo(MgErr* err, uint32_t flags) const override;
    // A missing member file is no bad patch.
    bool PatchStatusBad() const override { return false; }
    MgErr PatchCore(LinkObj* refee) override;
    MgErr RefeeChanged() override { return mgNoErr; }
    int32_t LinkObjMatch(LinkObj* candidate, LoadState* ls) const override;
    ~LibraryLinkRef() override;

    LibraryDocItem* GetReferItem() const;
    virtual MgErr LibraryNameChanging(LinkIdentity const& newLibrary);
    virtual MgErr PossiblyLoadRefeeIfReferComplete(LoadState* ls);
    virtual MgErr NewlyAdded(LibraryFolder::EnumCreateOrLoad mode);

    // References of the library kinds alive in the process.
    static int32_t LiveCount() { return s_live; }

protected:
    // The refer is the item's library.
    LibraryLinkRef(LinkIdentity const& id, LibraryDocItem* item, uint32_t accepts);
    // No refee, no load tried yet and the library's creation complete.
    bool MayLoadOnCompletion() const;
    // The identity names no file (no path or an empty one).
    bool HasNoPath() const;
    // Whether the target of the identity's context lets library members
    // leave memory: 1 or 0; -1 without a context ("Why no context?" is
    // reported), 1 without a target.
    int32_t MembersMayLeaveMemory() const;
    // The identity's segments but the last are the library's, without case.
    bool NamesAMemberOfTheLibrary(LinkIdentity const& id) const;
    // The code of the link objects the reference accepts as its refee.
    uint32_t Accepts() const { return m_accepts; }

private:
    LibraryDocItem* m_referItem;
    uint32_t m_accepts;
    LinkObj* m_refee = nullptr;

    static int32_t s_live;
};

// Library to a member file ('LBFL').
class LibToFileRef : public LibraryLinkRef {
public:
    LibToFileRef(LinkIdentity const& id, LibraryDocItem* item);
    uint32_t GetType() const override { return kLibRefToFile; }
    bool InheritsFrom(uint32_t code) const override;
    // The file itself is left on disk: 0.
    MgErr LoadRefeeInternal(LoadState* ls) override;
};

// Library to a member VI ('LBVI', which is an 'LBAB').
class LibToVIRef : public LibraryLinkRef {
public:
    LibToVIRef(LinkIdentity const& id, LibraryDocItem* item);
    uint32_t GetType() const override { return kLibRefToVI; }
    bool InheritsFrom(uint32_t code) const override;
    // A member VI without a path is loaded once the library is complete.
    MgErr PossiblyLoadRefeeIfReferComplete(LoadState* ls) override;
    // As the target lets library members leave memory; yes without one.
    bool ConsentsToPurgeRefee() const override { return MembersMayLeaveMemory() != 0; }
    // A VI that moved to another library is let go.
    MgErr UpdateNameCore(LinkIdentity const& newIdent, int32_t modify) override;
    // The VI found in memory or loaded from its file.
    MgErr LoadRefeeInternal(LoadState* ls) override;
};

// Library to a nested library ('LBSB').
class LibToSubLibRef : public LibraryLinkRef {
public:
    LibToSubLibRef(LinkIdentity const& id, LibraryDocItem* item);
    uint32_t GetType() const override { return kLibRefToSubLib; }
    bool InheritsFrom(uint32_t code) const override;
    // Loaded once the library is complete when it has no path, or when the
    // target keeps library members in memory.
    MgErr PossiblyLoadRefeeIfReferComplete(LoadState* ls) override;
    bool ConsentsToPurgeRefee() const override { return MembersMayLeaveMemory() != 0; }
    // A nested library that moved to another library is let go, patched or
    // not.
    MgErr UpdateNameCore(LinkIdentity const& newIdent, int32_t modify) override;
    // FindOrLoadLibrary of the identity.
    MgErr LoadRefeeInternal(LoadState* ls) override;
};

// A nested library to the library that contains it ('SBLB').
class SubLibToLibRef : public LinkRef {
public:
    SubLibToLibRef(LinkIdentity const& container, ZBLibrary* subLibrary);
    ~SubLibToLibRef() override;
    uint32_t GetType() const override { return kLibRefSubToLib; }
    bool InheritsFrom(uint32_t code) const override;
    LinkObj* GetRefer() const override { return Refer(); }
    LinkObj* GetRefee() const override { return m_refee; }
    LinkRefSaveInfo* CreateSaveInfo(MgErr* err, uint32_t flags) const override;
    MgErr PatchCore(LinkObj* refee) override;
    MgErr RefeeChanged() override { return mgNoErr; }
    int32_t LinkObjMatch(LinkObj* candidate, LoadState* ls) const override;
    // FindOrLoadLibrary of the identity.
    MgErr LoadRefeeInternal(LoadState* ls) override;

private:
    LinkObj* m_refee = nullptr;
};

// Loads the library of the reference's identity and patches the reference
// to it.
MgErr LoadLibraryRefee(LinkRef* ref, LoadState* ls);

// Loads the member VI of a library-to-VI reference in place of the
// linker's VI loader (LoadVIRefee), which serves when none is set.
using LibraryMemberVILoader = MgErr (*)(LinkIdentity const& id, LoadState* ls);
void SetLibraryMemberVILoader(LibraryMemberVILoader loader);

// The factories: a completed reference, taken by the item on success.
MgErr CreateLibToFileRef(LoadState* ls, LinkIdentity const& id, LibraryDocItem* item,
                         LibraryFolder::EnumCreateOrLoad mode);
MgErr CreateLibToVIRef(LoadState* ls, LinkIdentity const& id, LibraryDocItem* item,
                       LibraryFolder::EnumCreateOrLoad mode);
MgErr CreateLibToSubLibRef(LoadState* ls, LinkIdentity const& id, LibraryDocItem* item,
                           LibraryFolder::EnumCreateOrLoad mode);
MgErr CreateSubLibToLibRef(LinkIdentity const& container, ZBLibrary* subLibrary);

// Typed finders over a reference list; code 0 takes the default.
LinkRef* FindLibToVIRefInList(LinkRefList const& refs, LinkIdentity const& id, uint32_t code);
LinkRef* FindLibToSubLibRefInList(LinkRefList const& refs, LinkIdentity const& id, uint32_t code);
