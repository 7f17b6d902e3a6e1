// The base of the references of a data-space link object: each patches its
// refee into the referring data space at a list of byte offsets. The refer's
// current data space (DSLinkObj::GetDataSpace) is the one patched, so the
// multi-publish operations patch each parallel data space in turn.
#pragma once

#include <cstdint>

#include "linker/graph/LinkRef.h"
#include "manager/report/FourCharCode.h"
#include "manager/text/GenericList.h"

class DSLinkObj;

inline constexpr uint32_t kLinkRefDataSpace = FourCharCode("DSLR");

class DataSpaceLinkRef : public LinkRef {
public:
    // 'DSLR' and 'BASE'.
    bool InheritsFrom(uint32_t code) const override;
    LinkObj* GetRefer() const override { return Refer(); }
    // Patches the refee into the refer's data space at every offset (a null
    // refee unpatches them); when all succeed, the base's PatchCore.
    MgErr PatchCore(LinkObj* refee) override;
    MgErr RefeeChanged() override { return mgNoErr; }
    bool DoesBadRefeeCauseBadRefer() const override { return false; }

    // Patches every offset again with the current refee; 0 without one.
    virtual MgErr RepatchOffsets();
    virtual GenericList<int32_t> const* GetOffsets() const { return &m_offsets; }
    virtual MgErr PatchOffset(LinkObj* refee, int32_t offset) = 0;
    virtual MgErr UnPatchOffset(int32_t offset) = 0;

protected:
    // Copies the offsets; nothing is patched.
    DataSpaceLinkRef(LinkIdentity const& refee, DSLinkObj* refer, GenericList<int32_t> const& offsets);

private:
    GenericList<int32_t> m_offsets;
};

// A data-space reference that keeps its refee: stored only when the patch
// succeeded.
class DataSpaceRefeeLinkRef : public DataSpaceLinkRef {
public:
    LinkObj* GetRefee() const override { return m_refee; }
    MgErr PatchCore(LinkObj* refee) override;

protected:
    using DataSpaceLinkRef::DataSpaceLinkRef;

private:
    LinkObj* m_refee = nullptr;
};
