/*
 * Ties words in a VI's data space to the handle of a code resource. References are made from a
 * saved record through kRules or directly by FindOrAddDSToCINLinkRef; LoadRefeeInternal looks up
 * the code object and passes it to Patch, while PatchOffset and UnPatchOffset each handle one
 * offset. A flag byte travels with the reference: it comes from the record or the caller, decides
 * how a patch affects the VI's state, and is saved again.
 */
#include "linker/refs/DSToCINLinkRef.h"

#include <cstring>
#include <new>

#include "linker/linkclass/VILinkObj.h"
#include "linker/locate/CodeLibraries.h"
#include "linker/records/TypedLinkSaveInfo.h"
#include "linker/savable/CINLinkObj.h"
#include "linker/vihooks/VILifeHooks.h"
#include "manager/memory/MemoryManager.h"
#include "vi/VirtualInstrument.h"

namespace {

// viFlags: the VI never runs on its own.
constexpr uint32_t kVINotOnItsOwn = 0x20000;

// The first word of the code resource; 0 without one.
uint32_t FirstCodeWord(UHandle code) {
    // A null or emptied handle, or a resource shorter than four bytes, reads as 0, which
    // PatchOffset treats as having no code.
    if (!code || !*code || DSGetHandleSize(code) < static_cast<int32_t>(sizeof(uint32_t)))
        return 0;
    uint32_t word = 0;
    std::memcpy(&word, *code, sizeof word);
    return word;
}

void TakeFlags(DataSpaceLinkRef* ref, LinkRefSaveInfo const& record) {
    auto const& cin = static_cast<DSToCINLinkSaveInfo const&>(record);
    static_cast<DSToCINLinkRef*>(ref)->SetCINFlags(cin.m_cinFlag, cin.m_cinFlagAbsent);
}

constexpr DSRefReadRules kRules{
    kLinkRefDSToCIN,
    DSToCINLinkSaveInfo::Read,
    false,
    false,
    nullptr,
    [](LinkIdentity const& id, DSLinkObj* refer, LinkRefSaveInfo const& record) {
        DSToCINLinkRef* const ref =
            DSToCINLinkRef::New(id, refer, static_cast<DSToCINLinkSaveInfo const&>(record).m_offsets);
        // New returns null when memory runs out. The flags are not constructor arguments, so
        // without this call the reference would keep its defaults, flag 0 and absent 1.
        if (ref)
            TakeFlags(ref, record);
        return static_cast<DataSpaceLinkRef*>(ref);
    },
    TakeFlags,
    [](DataSpaceLinkRef* ref, bool, MgErr completed) {
        // The refer is marked whether or not completion failed; the completion's own result is
        // passed on unchanged.
        MarkUnpatchedRefer(ref);
        return completed;
    }};

}  // namespace

DSToCINLinkRef* DSToCINLinkRef::New(LinkIdentity const& id, DSLinkObj* refer, GenericList<int32_t> const& offsets) {
    return new (std::nothrow) DSToCINLinkRef(id, refer, offsets);
}

LinkRefSaveInfo* DSToCINLinkRef::CreateSaveInfo(MgErr* err, uint32_t) const {
    auto* const info = new (std::nothrow) DSToCINLinkSaveInfo(GetType());
    LinkRefSaveInfo* const filled = FillSaveInfo(err, info);
    // Test the returned record, not info: info is null after a failed allocation.
    if (filled)
        info->m_cinFlag = m_cinFlag;
    return filled;
}

MgErr DSToCINLinkRef::LoadRefeeInternal(LoadState* ls) {
    MgErr err = mgNoErr;
    LinkIdentity id(Identity());
    LinkObj* const code = LoadCINLibrary(&err, &id, ls);
    // The refee is asked for after the load, so a reference that has one by then is left as it is.
    if (err || !code || GetRefee())
        return err;
    return Patch(code);
}

MgErr DSToCINLinkRef::PatchOffset(LinkObj* refee, int32_t offset) {
    // The refee is stored even if patching is disabled or the offset turns out to be bad.
    SetRefee(refee);
    if (PatchingDisabled())
        return mgNoErr;
    if (!Usable(offset, kDSWordSize)) {
        ReportBadOffset("patching ", offset, refee);
        return mgNoErr;
    }
    auto const* const cin = dynamic_cast<CINLinkObj const*>(refee);
    UHandle const code = cin ? cin->GetCode() : nullptr;
    Write(offset, code);
    VirtualInstrument* const vi = ReferringVI(this);
    // The handle is already written here; only the VI's state depends on the first word being
    // nonzero.
    if (!vi || FirstCodeWord(code) == 0)
        return mgNoErr;
    if (vi->GetVIFlags() & kVINotOnItsOwn) {
        MarkVIScopeChanged(vi);
    } else if (!m_cinFlag) {
        m_cinFlagAbsent = 0;
        MarkVIScopeChanged(vi);
        RecomputeVIStateIfNeeded(vi);
    }
    return mgNoErr;
}

MgErr DSToCINLinkRef::UnPatchOffset(int32_t offset) {
    if (!PatchingDisabled() && Usable(offset, kDSWordSize))
        Write<void*>(offset, nullptr);
    return mgNoErr;
}

MgErr DSToCINLinkRef::UnFlatten(ZBDataReader* reader, LinkObj* refer, LoadState* ls) {
    return UnFlattenDataSpaceRef(kRules, reader, refer, ls);
}

DataSpaceLinkRef* FindOrAddDSToCINLinkRef(MgErr* err, LinkIdentity const& refee, LinkObj* refer, int32_t offset,
                                          int32_t cinFlag) {
    DataSpaceLinkRef* const ref =
        FindOrAddDataSpaceRef(err, kLinkRefDSToCIN, refee, refer, offset, 0,
                              [](LinkIdentity const& id, DSLinkObj* dsRefer, GenericList<int32_t> const& offsets) {
                                  return static_cast<DataSpaceLinkRef*>(DSToCINLinkRef::New(id, dsRefer, offsets));
                              });
    // The comparison reduces the value to 0 or 1 before it becomes a byte; 256 passed straight
    // through would be cut to 0. A reference that already existed gets its flags overwritten too.
    if (ref)
        static_cast<DSToCINLinkRef*>(ref)->SetCINFlags(cinFlag != 0, 0);
    return ref;
}
