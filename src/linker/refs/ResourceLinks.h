// A VI's links to the external resources its object classes come from: the
// reference from the VI ('OVIR') and the resource's link object ('OXTR'),
// with their ActiveX type-library ('AXVT' to 'AXTL') and .NET assembly
// ('DNVA' to 'DNAS') kinds. Neither foreign-object layer runs here, so no
// resource ever loads; saved references of these kinds are read and
// dropped by their unflatten functions.
#pragma once

#include <cstdint>
#include <memory>

#include "linker/linkobj/LinkObj.h"
#include "linker/linkobj/LinkRef.h"
#include "linker/refs/ResourceIdentInfo.h"
#include "manager/report/FourCharCode.h"

inline constexpr uint32_t kLinkRefVIToResource = FourCharCode("OVIR");
inline constexpr uint32_t kLinkObjExtResource = FourCharCode("OXTR");

class OMVIToResourceRef : public LinkRef {
public:
    // Its type, 'OVIR' and 'BASE'.
    bool InheritsFrom(uint32_t code) const override;
    uint32_t GetType() const override { return kLinkRefVIToResource; }
    LinkObj* GetRefer() const override { return Refer(); }
    LinkObj* GetRefee() const override { return m_refee; }
    bool DoesBadRefeeCauseBadRefer() const override { return true; }
    // A resource object of the same context whose identity information
    // is Equal; the load state is not asked.
    int32_t LinkObjMatch(LinkObj* candidate, LoadState* ls) const override;
    MgErr PatchCore(LinkObj* refee) override;

    virtual OMLinkIdentInfo const* GetLinkIdentInfo() const = 0;

protected:
    OMVIToResourceRef(LinkIdentity const& refee, LinkObj* refer) : LinkRef(refee, refer) {}

private:
    LinkObj* m_refee = nullptr;
};

class OMExtResLinkObj : public LinkObj {
public:
    // Its type, 'OXTR' and 'BASE'.
    bool InheritsFrom(uint32_t code) const override;
    uint32_t GetType() const override { return kLinkObjExtResource; }
    virtual OMLinkIdentInfo const* GetLinkIdentInfo() const = 0;

protected:
    explicit OMExtResLinkObj(LinkIdentity const& id) : LinkObj(id) {}
};

class ActiveXVIToTypeLibRef final : public OMVIToResourceRef {
public:
    ActiveXVIToTypeLibRef(LinkIdentity const& refee, LinkObj* refer) : OMVIToResourceRef(refee, refer) {}

    uint32_t GetType() const override;
    LinkRefSaveInfo* CreateSaveInfo(MgErr* err, uint32_t flags) const override;
    MgErr RefeeChanged() override { return mgNoErr; }
    OMLinkIdentInfo const* GetLinkIdentInfo() const override { return &m_info; }

    // Reads one record and drops it; the stream's error, else 0.
    static MgErr UnFlatten(ZBDataReader* reader, LinkObj* refer, LoadState* ls);

    // Not on this platform (53).
    MgErr LoadRefeeInternal(LoadState* ls) override;

private:
    AXLinkIdentInfo m_info;
};

class DotNetVIToAsmRef final : public OMVIToResourceRef {
public:
    // The information is taken over (may be null).
    DotNetVIToAsmRef(LinkIdentity const& refee, LinkObj* refer, std::unique_ptr<DNLinkIdentInfo> info)
        : OMVIToResourceRef(refee, refer), m_info(std::move(info)) {}

    uint32_t GetType() const override;
    LinkRefSaveInfo* CreateSaveInfo(MgErr* err, uint32_t flags) const override;
    MgErr RefeeChanged() override { return mgNoErr; }
    OMLinkIdentInfo const* GetLinkIdentInfo() const override { return m_info.get(); }

    // Reads one record and drops it: 0 or its first error.
    static MgErr UnFlatten(ZBDataReader* reader, LinkObj* refer, LoadState* ls);

    // The last matching object of the identity's bucket (after the load
    // state's replacement), of any type.
    MgErr Resolve(LoadState* ls) override;
    // Not on this platform (53).
    MgErr LoadRefeeInternal(LoadState* ls) override;

private:
    std::unique_ptr<DNLinkIdentInfo> m_info;
};

class ActiveXTLibLinkObj final : public OMExtResLinkObj {
public:
    explicit ActiveXTLibLinkObj(LinkIdentity const& id) : OMExtResLinkObj(id) {}
    bool InheritsFrom(uint32_t code) const override;
    uint32_t GetType() const override;
    OMLinkIdentInfo const* GetLinkIdentInfo() const override { return nullptr; }
};

class DotNetAsmLinkObj final : public OMExtResLinkObj {
public:
    // A copy of the information; none (and a report) when it cannot be made.
    DotNetAsmLinkObj(LinkIdentity const& id, DNLinkIdentInfo const& info);
    bool InheritsFrom(uint32_t code) const override;
    uint32_t GetType() const override;
    OMLinkIdentInfo const* GetLinkIdentInfo() const override { return m_info.get(); }

private:
    std::unique_ptr<DNLinkIdentInfo> m_info;
};
