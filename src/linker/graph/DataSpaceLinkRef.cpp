/*
 * Writes a refee into the referring data space at each stored offset, or takes it out, and lets
 * the base class update the graph only when no offset failed. The refee itself is stored last, so
 * GetRefee still gives the old one while the offsets are being patched.
 */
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
    // Later offsets are still tried after a failure, but the first error is kept: results 0, 5, 7
    // return 5.
    MgErr result = mgNoErr;
    for (int32_t offset : m_offsets)
        if (MgErr const err = PatchOffset(refee, offset); err && !result)
            result = err;
    return result;
}

MgErr DataSpaceLinkRef::PatchCore(LinkObj* refee) {
    MgErr result = mgNoErr;
    for (int32_t offset : m_offsets) {
        MgErr const err = refee ? PatchOffset(refee, offset) : UnPatchOffset(offset);
        if (err && !result)
            result = err;
    }
    // A data space that could not be patched keeps the graph as it was.
    return result ? result : LinkRef::PatchCore(refee);
}

MgErr DataSpaceRefeeLinkRef::PatchCore(LinkObj* refee) {
    MgErr const err = DataSpaceLinkRef::PatchCore(refee);
    if (!err)
        m_refee = refee;
    return err;
}
