// The references that put a called VI's data space into the caller's data:
// 'DSDS' at a subVI call site (a SubVICallSite: the data-space word, then
// the call site's object id), which hands a reentrant callee's call site a
// clone of its own; and 'DSSV' for a static VI's data space. Both clear their
// words when made and when an offset is added, and write null when
// unpatched.
#pragma once

#include <cstddef>
#include <cstdint>
#include <map>
#include <utility>

#include "linker/base/LinkObjTypes.h"
#include "linker/refs/DSRefReading.h"

inline constexpr uint32_t kLinkRefDSToDS = FourCharCode("DSDS");
inline constexpr uint32_t kLinkRefDSToStaticVI = FourCharCode("DSSV");
// The header word where a proxy caller's data space holds its callee's.
inline constexpr int32_t kProxyCallerDSWord = static_cast<int32_t>(offsetof(DSHeader, linkedDataSpace));
// The caller's code may not run (with kVIFlagBadRelocation, as for a code
// block that could not be relocated).
inline constexpr uint32_t kVICallSiteUnusable = 0x10000 | 0x80000;

template <uint32_t Code>
class DSWordLinkRef : public DSKindLinkRef<Code, kLinkObjDataSpace> {
public:
    bool ConsentsToPurgeRefee() const override { return true; }
    MgErr LoadRefeeInternal(LoadState*) override { return mgNoErr; }
    // Writes null first.
    int32_t InsertOffset(int32_t offset) override {
        ClearOffset(offset);
        return DSKindLinkRef<Code, kLinkObjDataSpace>::InsertOffset(offset);
    }
    // Null at a usable offset.
    virtual MgErr ClearOffset(int32_t offset) = 0;

protected:
    using DSKindLinkRef<Code, kLinkObjDataSpace>::DSKindLinkRef;
    // The refee field is stored first; then the checks.
    bool BeginPatch(LinkObj* refee) {
        this->SetRefee(refee);
        return !this->PatchingDisabled();
    }
};

class DSToDSLinkRef final : public DSWordLinkRef<kLinkRefDSToDS> {
public:
    // The callee's data space, or its call-site clone's for a reentrant
    // callee; the data space written learns its caller (header word 304).
    MgErr PatchOffset(LinkObj* refee, int32_t offset) override;
    // Null; a clone is given back to its call site (kept there, or
    // disposed). Only a site this reference wrote is unpatched, with the
    // data space it wrote there: one left alone while patching was off holds
    // no data space of its, and the word of a site that another site of the
    // record overlaps holds what that one wrote.
    MgErr UnPatchOffset(int32_t offset) override;
    MgErr ClearOffset(int32_t offset) override;

    static MgErr UnFlatten(ZBDataReader* reader, LinkObj* refer, LoadState* ls);
    static DSToDSLinkRef* New(LinkIdentity const& id, DSLinkObj* refer, GenericList<int32_t> const& offsets);

private:
    DSToDSLinkRef(LinkIdentity const& id, DSLinkObj* refer, GenericList<int32_t> const& offsets);
    // The whole call site fits, or it is the proxy caller's header word.
    bool UsableSite(int32_t offset) const;
    void ReleaseClone(VirtualInstrument* clone, int32_t offset);
    // The words this reference wrote, (data space, offset), with the data
    // space each holds.
    using PatchedSite = std::pair<DataSpace const*, int32_t>;
    PatchedSite CurrentSite(int32_t offset) const { return {ReferringDataSpace(), offset}; }
    std::map<PatchedSite, DataSpace*> m_patched;
};

class DSToStaticVILinkRef final : public DSWordLinkRef<kLinkRefDSToStaticVI> {
public:
    MgErr PatchOffset(LinkObj* refee, int32_t offset) override;
    MgErr UnPatchOffset(int32_t offset) override;
    MgErr ClearOffset(int32_t offset) override;

    static MgErr UnFlatten(ZBDataReader* reader, LinkObj* refer, LoadState* ls);
    static DSToStaticVILinkRef* New(LinkIdentity const& id, DSLinkObj* refer, GenericList<int32_t> const& offsets);

private:
    DSToStaticVILinkRef(LinkIdentity const& id, DSLinkObj* refer, GenericList<int32_t> const& offsets);
};

DataSpaceLinkRef* FindOrAddDSToDSLinkRef(MgErr* err, LinkIdentity const& refee, LinkObj* refer, int32_t offset);
DataSpaceLinkRef* FindOrAddDSToStaticVILinkRef(MgErr* err, LinkIdentity const& refee, LinkObj* refer,
                                               int32_t offset);
