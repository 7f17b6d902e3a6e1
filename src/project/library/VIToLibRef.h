// A VI's reference to the library that owns it ('VILB'), saved in the VI
// as a basic link record: the code, the library's name segments and its
// path relative to the VI's. Patching it makes the library the owning
// library of the VI and of its clones; a bad library makes the VI bad.
#pragma once

#include "linker/linkobj/LinkRef.h"
#include "project/library/LibraryCodes.h"

class ZBDataReader;

class VIToLibRef final : public LinkRef {
public:
    VIToLibRef(LinkIdentity const& library, LinkObj* vi);
    uint32_t GetType() const override { return kLibRefVIToLib; }
    bool InheritsFrom(uint32_t code) const override;
    LinkObj* GetRefer() const override { return Refer(); }
    LinkObj* GetRefee() const override { return m_refee; }
    // A basic record with the library's path relative to the VI's.
    LinkRefSaveInfo* CreateSaveInfo(MgErr* err, uint32_t flags) const override;
    bool DoesBadRefeeCauseBadRefer() const override { return true; }
    MgErr UpdateNamePreflightRef(LoadState* ls) override;
    // The library's new name: the VI takes the library's segments before
    // its simple name; with modify set it is marked modified (0x10200000
    // when its identity changed, 0x10000200 when not).
    MgErr UpdateNameCore(LinkIdentity const& newLibrary, int32_t modify) override;
    int32_t LinkObjMatch(LinkObj* candidate, LoadState* ls) const override;
    MgErr PatchCore(LinkObj* refee) override;
    MgErr RefeeChanged() override;
    // Nothing while the VI's file holds its library back (second VI flag
    // word, 0x08000000); else FindOrLoadLibrary of the identity.
    MgErr LoadRefeeInternal(LoadState* ls) override;

    // The registered reader of the record: a second record for a library
    // the VI already names is dropped with a report. 4 for a negative name
    // count or a record shorter than it says.
    static MgErr UnFlatten(ZBDataReader* reader, LinkObj* refer, LoadState* ls);

private:
    LinkObj* m_refee = nullptr;
};

// The VI flag that keeps the library from loading with the VI.
inline constexpr uint32_t kVIFlag2NoLibraryLoad = 0x08000000;

// A completed reference of the VI to the library, resolved by name.
MgErr CreateVIToLibRef(LinkIdentity const& library, LinkObj* vi);
// The VI's reference of the kind to the identity; null without one.
LinkRef* FindVIToLibRefInList(LinkRefList const& refs, LinkIdentity const& library);
// Registers the record's reader once.
void RegisterLibraryRefTypes();
