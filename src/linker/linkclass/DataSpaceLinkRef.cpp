/*
 * Patches a refee into the referring data space at a list of byte offsets and repeats this in the
 * parallel data spaces of the refer. The offset list drives everything: inserting and merging
 * extend it, removal shrinks it and ends the reference once it is empty, and patching runs over
 * it. The work at a single offset is left to PatchOffset and UnPatchOffset, which act on whichever
 * data space the refer currently holds. DataSpaceRefeeLinkRef stores the refee once patching has
 * succeeded.
 */
#include "linker/linkclass/DataSpaceLinkRef.h"

#include <cstring>
#include <memory>
#include <new>

#include "exec/dataspace/DataSpace.h"
#include "linker/linkclass/DSLinkObj.h"
#include "linker/records/TypedLinkSaveInfo.h"
#include "manager/report/DebugStream.h"

static const char _rcsid_[] = "";

HookSlot<uint32_t (*)(uint32_t code)> gDataSpaceRefSavedCode{"gDataSpaceRefSavedCode"};

namespace {

constexpr char kModule[] = "linker/linker";

// On the 32-bit build the widths are the target's.
static_assert(sizeof(void*) != 4 ||
              (kDataSpaceHeaderSize == 376 && kDSWordSize == 4 && kDSNameTableSize == 20 && kDSDynLibRecordSize == 32));

}  // namespace

DataSpaceLinkRef::DataSpaceLinkRef(LinkIdentity const& refee, DSLinkObj* refer,
                                   GenericList<int32_t> const& offsets)
    : LinkRef(refee, refer), m_offsets(offsets) {}

bool DataSpaceLinkRef::InheritsFrom(uint32_t code) const {
    return code == kLinkRefDataSpace || LinkRef::InheritsFrom(code);
}

DSLinkObj* DataSpaceLinkRef::ReferDS() const {
    return static_cast<DSLinkObj*>(Refer());
}

// Asked anew on each use and not to be cached, because PatchCore changes the refer's data space
// while it goes through the parallel ones.
DataSpace* DataSpaceLinkRef::ReferringDataSpace() const {
    DSLinkObj* const refer = ReferDS();
    return refer ? refer->GetDataSpace() : nullptr;
}

bool DataSpaceLinkRef::PatchingDisabled() const {
    return DSPatchingDisabled(ReferringDataSpace()) != 0;
}

bool DataSpaceLinkRef::Usable(int32_t offset, int32_t size) const {
    return DSOffsetInRange(ReferringDataSpace(), offset, size);
}

void DataSpaceLinkRef::ReportBadOffset(char const* what, int32_t offset, LinkObj const* refee) const {
    LinkObj const* const refer = Refer();
    DebugStream(kModule, __LINE__, _rcsid_, kDWarn)
        << what << DbgFmtQuadChar(GetType()) << " at bad offset(" << DbgFmtPStr(refer ? refer->Name() : nullptr)
        << "," << DbgFmtNum(offset, "%x") << ") with DS(" << DbgFmtPStr(refee ? refee->Name() : nullptr) << ")";
}

// The refer must hold a data space, and the bytes from offset to offset + size must lie inside it,
// which Usable can tell beforehand. Copying bytewise lets the offset be unaligned for the value's
// type.
void DataSpaceLinkRef::ReadBytes(int32_t offset, void* out, size_t size) const {
    std::memcpy(out, ReferringDataSpace()->Data() + offset, size);
}

void DataSpaceLinkRef::WriteBytes(int32_t offset, void const* in, size_t size) const {
    std::memcpy(ReferringDataSpace()->Data() + offset, in, size);
}

// Returns what Find gave before the insertion: with offsets 16 and 32 held, inserting 32 reports a
// duplicate and returns its index 1, while inserting 48 appends it and returns a negative number.
int32_t DataSpaceLinkRef::InsertOffset(int32_t offset) {
    int32_t const found = m_offsets.Find(offset);
    MgErr appended = mgNoErr;
    if (found >= 0)
        DebugStream(kModule, __LINE__, _rcsid_, kDWarn)
            << "duplicate offset(0x" << DbgFmtNum(offset, "%x") << ") in " << DbgFmtQuadChar(GetType())
            << " ref for " << Identity();
    else
        appended = m_offsets.Insert(offset, GenericList<int32_t>::kEnd);
    // A reference still waiting for its refee only records the offset; PatchCore reaches it later
    // through the list.
    if (LinkObj* const refee = GetRefee())
        PatchOffset(refee, offset);
    if (appended)
        DebugStream(kModule, __LINE__, _rcsid_, kDAbort);
    return found;
}

// Gives 1 when the reference has removed itself, after which the caller must not use it. With 16
// and 32 held, removing 16 gives 0, and then removing 32 empties the list and gives 1.
int32_t DataSpaceLinkRef::RemoveRef(int32_t offset) {
    LinkObj* const refee = GetRefee();
    int32_t const index = m_offsets.Find(offset);
    if (index >= 0) {
        if (refee)
            UnPatchOffset(offset);
        m_offsets.Delete(index);
    }
    if (m_offsets.Size() != 0)
        return 0;
    RemoveRecurse();
    return 1;
}

MgErr DataSpaceLinkRef::RepatchOffsets() {
    LinkObj* const refee = GetRefee();
    if (!refee)
        return mgNoErr;
    MgErr result = mgNoErr;
    for (int32_t offset : m_offsets)
        result = PatchOffset(refee, offset);
    return result;
}

MgErr DataSpaceLinkRef::PatchCore(LinkObj* refee) {
    // Read before anything changes, so that a failed patch can hand the old refee back to the
    // base.
    LinkObj* const previous = GetRefee();
    LinkRef::PatchCore(refee);
    MgErr result = mgNoErr;
    auto const overOffsets = [&] {
        for (int32_t offset : m_offsets)
            result = refee ? PatchOffset(refee, offset) : UnPatchOffset(offset);
    };
    DSLinkObj* const refer = ReferDS();
    DataSpace* const own = refer ? refer->GetDataSpace() : nullptr;
    auto const overParallel = [&] {
        if (!refer)
            return;
        // The offset operations find their target through the refer, so each parallel data space
        // is made current in turn. SetDataSpace also recomputes the instance state, so putting the
        // own data space back through it restores that as well.
        for (DataSpace* ds : refer->GetMultiPubList()) {
            refer->SetDataSpace(ds);
            overOffsets();
        }
        refer->SetDataSpace(own);
    };
    // Unpatching visits the parallel data spaces before the own one, patching after it: with own D
    // and parallel P1 and P2, patching runs D, P1, P2 and unpatching P1, P2, D.
    if (refee) {
        CheckLinkErrs(refee);
        overOffsets();
        overParallel();
    } else {
        overParallel();
        overOffsets();
    }
    // A data space that could not be patched leaves the graph as it was.
    if (result)
        LinkRef::PatchCore(previous);
    return result;
}

MgErr DataSpaceLinkRef::MergeRef(LinkRef* duplicate) {
    // The offsets are taken over before the base call, which removes the duplicate. InsertOffset
    // also patches them at once when this reference has a refee; a duplicate of another class has
    // no offsets to give.
    if (auto* const other = dynamic_cast<DataSpaceLinkRef*>(duplicate))
        for (int32_t offset : *other->GetOffsets())
            InsertOffset(offset);
    return LinkRef::MergeRef(duplicate);
}

uint32_t DataSpaceLinkRef::SavedCode() const {
    auto const savedCode = gDataSpaceRefSavedCode.load();
    // Without an installed hook the reference's own type is the code saved.
    return savedCode ? savedCode(GetType()) : GetType();
}

LinkRefSaveInfo* DataSpaceLinkRef::CreateSaveInfo(MgErr* err, uint32_t) const {
    // The non-throwing new yields null when memory runs out, which FillSaveInfo turns into
    // mFullErr.
    return FillSaveInfo(err, new (std::nothrow) OffsetLinkSaveInfo(GetType()));
}

// A failed name copy is reported through err while the record is still returned, so a non-null
// result alone does not mean success.
LinkRefSaveInfo* DataSpaceLinkRef::FillSaveInfo(MgErr* err, OffsetLinkSaveInfo* info) const {
    *err = mgNoErr;
    if (!info) {
        *err = mFullErr;
        return nullptr;
    }
    info->m_typeCode = SavedCode();
    *err = info->m_name.CopyFrom(Identity().GetName());
    info->m_offsets = *GetOffsets();
    return info;
}

// The refee must be stored after the base call, which reads the old one through GetRefee to be
// able to go back to it.
MgErr DataSpaceRefeeLinkRef::PatchCore(LinkObj* refee) {
    MgErr const err = DataSpaceLinkRef::PatchCore(refee);
    if (!err)
        m_refee = refee;
    return err;
}
