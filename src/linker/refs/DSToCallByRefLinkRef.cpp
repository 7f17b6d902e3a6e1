/*
 * Keeps a path handle in the caller's data space in step with the identity of the called VI.
 * CopyIdentityPath refills the one handle the reference owns, and RepatchOffsets puts that handle
 * into the words. WritePath runs both in that order for a new reference, whether it was read from
 * a record or added by FindOrAddDSToCallByRefLinkRef.
 */
#include "linker/refs/DSToCallByRefLinkRef.h"

#include <new>

#include "linker/records/TypedLinkSaveInfo.h"
#include "manager/path/PathManager.h"

namespace {

constexpr DSRefReadRules kRules{
    kLinkRefDSToCallByRef,
    OffsetLinkSaveInfo::Read,
    true,
    false,
    nullptr,
    [](LinkIdentity const& id, DSLinkObj* refer, LinkRefSaveInfo const& record) {
        return static_cast<DataSpaceLinkRef*>(
            DSToCallByRefLinkRef::New(id, refer, static_cast<OffsetLinkSaveInfo const&>(record).m_offsets));
    },
    nullptr,
    [](DataSpaceLinkRef* ref, bool created, MgErr completed) {
        // Only a reference created by this read, and completed without error, gets its words
        // written. With created false and completed 0 the result is 0 and nothing is written.
        return created && !completed ? DSToCallByRefLinkRef::WritePath(ref) : completed;
    }};

}  // namespace

DSToCallByRefLinkRef::~DSToCallByRefLinkRef() {
    // The handle is made on first use, so a reference can end without one.
    if (m_path)
        FDisposePath(m_path);
}

DSToCallByRefLinkRef* DSToCallByRefLinkRef::New(LinkIdentity const& id, DSLinkObj* refer,
                                                GenericList<int32_t> const& offsets) {
    return new (std::nothrow) DSToCallByRefLinkRef(id, refer, offsets);
}

MgErr DSToCallByRefLinkRef::CopyIdentityPath() {
    // The handle is made once and then reused, because words already written hold this very
    // handle; a fresh one would leave them behind.
    if (!m_path && !(m_path = FEmptyPath(nullptr)))
        return mFullErr;
    Path_t** const path = Identity().GetPath();
    // An identity without a usable path turns the handle into not-a-path, so an earlier path does
    // not linger in it.
    if (!FIsAPathOrNotAPath(path))
        return FNotAPath(m_path) ? MgErr{mgNoErr} : MgErr{mFullErr};
    return FPathCpy(m_path, path);
}

MgErr DSToCallByRefLinkRef::WritePath(DataSpaceLinkRef* ref) {
    auto* const byRef = static_cast<DSToCallByRefLinkRef*>(ref);
    // The path comes first: until the first copy m_path is null, and RepatchOffsets would write
    // that null.
    if (MgErr const err = byRef->CopyIdentityPath())
        return err;
    return byRef->RepatchOffsets();
}

LinkRefSaveInfo* DSToCallByRefLinkRef::CreateSaveInfo(MgErr* err, uint32_t flags) const {
    LinkRefSaveInfo* const info = DSKindLinkRef::CreateSaveInfo(err, flags);
    // A failure here is reported through err while the record is still returned, so callers must
    // look at both.
    if (info && !*err)
        *err = info->SetIdentity(Identity(), Refer() ? Refer()->Identity().GetPath() : nullptr);
    return info;
}

MgErr DSToCallByRefLinkRef::UpdateNameCore(LinkIdentity const& newIdent, int32_t follow) {
    // The base takes the new identity first, since CopyIdentityPath reads the path back from
    // Identity().
    if (MgErr const err = DSKindLinkRef::UpdateNameCore(newIdent, follow))
        return err;
    return CopyIdentityPath();
}

MgErr DSToCallByRefLinkRef::PatchCore(LinkObj* refee) {
    // PatchOffset does nothing for this kind, so a patch reaches the words only through the
    // content of the handle.
    MgErr const err = DSKindLinkRef::PatchCore(refee);
    if (err)
        return err;
    return CopyIdentityPath();
}

MgErr DSToCallByRefLinkRef::RepatchOffsets() {
    for (int32_t offset : *GetOffsets())
        if (Usable(offset, kDSWordSize))
            Write(offset, m_path);
    return mgNoErr;
}

MgErr DSToCallByRefLinkRef::UnFlatten(ZBDataReader* reader, LinkObj* refer, LoadState* ls) {
    return UnFlattenDataSpaceRef(kRules, reader, refer, ls);
}

DataSpaceLinkRef* FindOrAddDSToCallByRefLinkRef(MgErr* err, LinkIdentity const& refee, LinkObj* refer,
                                                int32_t offset) {
    bool created = false;
    DataSpaceLinkRef* const ref = FindOrAddDataSpaceRef(
        err, kLinkRefDSToCallByRef, refee, refer, offset, 0,
        [](LinkIdentity const& id, DSLinkObj* dsRefer, GenericList<int32_t> const& offsets) {
            return static_cast<DataSpaceLinkRef*>(DSToCallByRefLinkRef::New(id, dsRefer, offsets));
        },
        &created);
    // Only a new one is written; an existing one takes the offset alone.
    if (ref && created && !*err)
        *err = DSToCallByRefLinkRef::WritePath(ref);
    return ref;
}
