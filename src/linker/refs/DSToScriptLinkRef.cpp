#include "linker/refs/DSToScriptLinkRef.h"

#include <new>

#include "linker/records/TypedLinkSaveInfo.h"

LinkerScriptHooks gLinkerScriptHooks;

namespace {

constexpr DSRefReadRules kRules{
    kLinkRefDSToScript,
    OffsetLinkSaveInfo::Read,
    false,
    false,
    nullptr,
    [](LinkIdentity const& id, DSLinkObj* refer, LinkRefSaveInfo const& record) {
        return static_cast<DataSpaceLinkRef*>(
            DSToScriptLinkRef::New(id, refer, static_cast<OffsetLinkSaveInfo const&>(record).m_offsets));
    },
    nullptr,
    [](DataSpaceLinkRef* ref, bool, MgErr completed) {
        MarkUnpatchedRefer(ref);
        return completed;
    }};

}  // namespace

DSToScriptLinkRef* DSToScriptLinkRef::New(LinkIdentity const& id, DSLinkObj* refer,
                                          GenericList<int32_t> const& offsets) {
    return new (std::nothrow) DSToScriptLinkRef(id, refer, offsets);
}

MgErr DSToScriptLinkRef::LoadRefeeInternal(LoadState* ls) {
    auto const load = gLinkerScriptHooks.loadScriptLinkObj.load();
    if (!load)
        return mgNotSupported;
    MgErr err = mgNoErr;
    LinkObj* const library = load(&err, Identity(), ls);
    if (err || !library || GetRefee())
        return err;
    return Patch(library);
}

MgErr DSToScriptLinkRef::PatchOffset(LinkObj* refee, int32_t offset) {
    if (PatchingDisabled())
        return mgNoErr;
    if (Usable(offset, kDSWordSize))
        Write(offset, refee);
    else
        ReportBadOffset("patching ", offset, refee);
    return mgNoErr;
}

MgErr DSToScriptLinkRef::UnPatchOffset(int32_t offset) {
    if (PatchingDisabled())
        return mgNoErr;
    if (Usable(offset, kDSWordSize))
        Write<void*>(offset, nullptr);
    else
        ReportBadOffset("unpatching ", offset, GetRefee());
    return mgNoErr;
}

MgErr DSToScriptLinkRef::UnFlatten(ZBDataReader* reader, LinkObj* refer, LoadState* ls) {
    return UnFlattenDataSpaceRef(kRules, reader, refer, ls);
}

DataSpaceLinkRef* FindOrAddDSToScriptLinkRef(MgErr* err, LinkIdentity const& refee, LinkObj* refer, int32_t offset) {
    return FindOrAddDataSpaceRef(err, kLinkRefDSToScript, refee, refer, offset, 0,
                                 [](LinkIdentity const& id, DSLinkObj* dsRefer, GenericList<int32_t> const& offsets) {
                                     return static_cast<DataSpaceLinkRef*>(
                                         DSToScriptLinkRef::New(id, dsRefer, offsets));
                                 });
}
