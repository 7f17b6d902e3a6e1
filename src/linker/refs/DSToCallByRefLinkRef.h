// 'DSCB': a call by reference to a VI named by path. Every offset holds the
// reference's own path handle, written when the reference is made and by
// RepatchOffsets; a patch or a rename changes the handle's content, so the
// words always show the current path. The refee is never loaded here and a
// missing one does not make the caller bad.
#pragma once

#include <cstdint>

#include "linker/base/LinkObjTypes.h"
#include "linker/refs/DSRefReading.h"

struct Path_t;

inline constexpr uint32_t kLinkRefDSToCallByRef = FourCharCode("DSCB");

class DSToCallByRefLinkRef final : public DSKindLinkRef<kLinkRefDSToCallByRef, kLinkObjVI> {
public:
    ~DSToCallByRefLinkRef() override;

    // The offset record named relative to the refer's path.
    LinkRefSaveInfo* CreateSaveInfo(MgErr* err, uint32_t flags) const override;
    MgErr UpdateNameCore(LinkIdentity const& newIdent, int32_t follow) override;
    MgErr PatchCore(LinkObj* refee) override;
    bool ConsentsToPurgeRefee() const override { return true; }
    MgErr LoadRefeeInternal(LoadState*) override { return mgNoErr; }
    // The path handle at every usable offset, patching-disabled data spaces
    // too. 0.
    MgErr RepatchOffsets() override;
    MgErr PatchOffset(LinkObj*, int32_t) override { return mgNoErr; }
    MgErr UnPatchOffset(int32_t) override { return mgNoErr; }

    Path_t** PathHandle() const { return m_path; }

    static MgErr UnFlatten(ZBDataReader* reader, LinkObj* refer, LoadState* ls);
    static DSToCallByRefLinkRef* New(LinkIdentity const& id, DSLinkObj* refer, GenericList<int32_t> const& offsets);
    // A new reference whose completion gave 0: its path, then its words.
    static MgErr WritePath(DataSpaceLinkRef* ref);

private:
    using DSKindLinkRef::DSKindLinkRef;
    // The handle (made on first use) takes the identity's path.
    MgErr CopyIdentityPath();

    Path_t** m_path = nullptr;
};

DataSpaceLinkRef* FindOrAddDSToCallByRefLinkRef(MgErr* err, LinkIdentity const& refee, LinkObj* refer,
                                                int32_t offset);
