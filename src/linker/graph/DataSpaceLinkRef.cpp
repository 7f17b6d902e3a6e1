#include "linker/graph/DataSpaceLinkRef.h"

#include "linker/graph/DSLinkObj.h"

DataSpaceLinkRef::DataSpaceLinkRef(LinkIdentity const& refee, DSLinkObj* refer,
                                   GenericList<int32_t> const& offsets)
    : LinkRef(refee, refer), m_offsets(offsets) {}

bool DataSpaceLinkRef::InheritsFrom(uint32_t code) const {
    return code == kLinkRefDataSpace || LinkRef::InheritsFrom(code);
}

MgErr DataSpaceLinkRef::RepatchOffsets() {
    LinkObj* const refee = GetRefee();
    if (!refee)
        return mgNoErr;
    MgErr result = mgNoErr;
    for (int32_t offset : m_offsets)
        if (MgErr const err = PatchOffset(refee, offset); err && !result)
            result = err;
    return result;
}
