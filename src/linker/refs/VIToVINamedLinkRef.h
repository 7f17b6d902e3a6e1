// A subVI reference ('VTVN') that also names its callee by a linkage name
// and a GUID. It keeps the connector pane it was bound with: a changed
// callee marks nothing through it.
#pragma once

#include <cstdint>
#include <string>

#include "linker/refs/VIToVILinkRef.h"
#include "typedesc/refnum/TDGUID.h"

inline constexpr uint32_t kLinkRefVIToVINamed = FourCharCode("VTVN");

class VIToVISigSaveInfo;

class VIToVINamedLinkRef : public VIToVILinkRef {
public:
    VIToVINamedLinkRef(LinkIdentity const& refee, LinkObj* refer, TDR const& descriptor, VILinkRefInfo const& info,
                       std::string linkageName)
        : VIToVILinkRef(refee, refer, kVIRefeeStd, descriptor, info), m_linkageName(std::move(linkageName)) {}

    // 'VTVN' and what a subVI reference answers.
    bool InheritsFrom(uint32_t code) const override;
    uint32_t GetType() const override { return kLinkRefVIToVINamed; }
    // A signature record of the linkage name and GUID, named relative to
    // the refer's path.
    LinkRefSaveInfo* CreateSaveInfo(MgErr* err, uint32_t flags) const override;
    // Only VI objects go on to the subVI reference's match.
    int32_t LinkObjMatch(LinkObj* candidate, LoadState* ls) const override;
    // A failed bind leaves the reference without a refee.
    MgErr PatchCore(LinkObj* refee) override;
    MgErr RefeeChanged() override { return mgNoErr; }
    MgErr LoadRefeeInternal(LoadState* ls) override;

    std::string const& GetLinkageName() const { return m_linkageName; }
    _TDGUID const& GetGUID() const { return m_guid; }
    void SetGUID(_TDGUID const& guid) { m_guid = guid; }

    // Reads one saved reference for the refer: nothing for a duplicate or a
    // caller without VI references; a new reference keeps its GUID only
    // when its completion succeeds, whose error is the result.
    static MgErr UnFlatten(ZBDataReader* reader, LinkObj* refer, LoadState* ls);
    // The same with the new reference made by make (null: memory full).
    using Maker = VIToVINamedLinkRef* (*)(LinkIdentity const& id, LinkObj* refer, VIToVISigSaveInfo const& record);
    static MgErr UnFlattenWith(ZBDataReader* reader, LinkObj* refer, LoadState* ls, Maker make);

private:
    std::string m_linkageName;
    _TDGUID m_guid;
};

// The first named reference of the list to the identity under exactly the
// linkage name; null.
VIToVINamedLinkRef* FindNamedVIRef(LinkRefList const& refs, LinkIdentity const& id, std::string const& name);
// The refer's named reference, else a new one completed with its refee
// loaded and given the callee's GUID; *err the completion's result. Named
// references are always of the kind 'ZBIN'.
VIToVINamedLinkRef* FindOrAddVIToVINamedLinkRef(MgErr* err, LinkIdentity const& id, std::string const& name,
                                                LinkObj* refer, TDR const& descriptor, uint32_t kind);
