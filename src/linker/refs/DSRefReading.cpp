/*
 * Turns saved data-space references into live ones, and adds single offsets to them. Both entry
 * points first look for a reference with the same identity and merge offsets into it, and only
 * otherwise make and complete a new one. What differs between kinds comes in as function pointers,
 * so the order of steps is fixed here. The remaining functions find the VI that owns the referring
 * data space and mark it changed.
 */
#include "linker/refs/DSRefReading.h"

#include <memory>

#include "exec/dataspace/DataSpace.h"
#include "linker/base/LinkObjTypes.h"
#include "linker/linkclass/DSLinkObj.h"
#include "linker/linkclass/VILinkObj.h"
#include "linker/linkobj/LinkRefLookup.h"
#include "linker/records/ExtFuncLinkSaveInfo.h"
#include "linker/records/TypedLinkSaveInfo.h"
#include "vi/VirtualInstrument.h"

namespace {

// Offsets sit in two record classes, so each is tried by dynamic cast. Other records get a shared
// empty list, which keeps the returned reference valid.
GenericList<int32_t> const& RecordOffsets(LinkRefSaveInfo const& record) {
    static GenericList<int32_t> const s_none;
    if (auto const* const offsets = dynamic_cast<OffsetLinkSaveInfo const*>(&record))
        return offsets->m_offsets;
    if (auto const* const ext = dynamic_cast<ExtFuncLinkSaveInfo const*>(&record))
        return ext->m_offsets;
    return s_none;
}

DSLinkObj* AsDSRefer(LinkObj* refer) {
    return refer && refer->InheritsFrom(kLinkObjDataSpace) ? static_cast<DSLinkObj*>(refer) : nullptr;
}

DataSpaceLinkRef* FindDSRef(DSLinkObj* refer, LinkIdentity const& id, uint32_t code) {
    // The cast is unchecked: code must belong to a data-space reference kind.
    return static_cast<DataSpaceLinkRef*>(FindLinkRefInList(refer->GetRefs(), id, code, 0));
}

}  // namespace

MgErr UnFlattenDataSpaceRef(DSRefReadRules const& rules, ZBDataReader* reader, LinkObj* refer, LoadState* ls) {
    if (!reader)
        return mgArgErr;
    MgErr err = mgNoErr;
    std::unique_ptr<LinkRefSaveInfo> const record(rules.read(&err, rules.code, reader));
    if (err || !record)
        return err ? err : MgErr{mFullErr};
    // The refer is tested only after the record is read, so the stream has already moved past the
    // record when this fails.
    DSLinkObj* const dsRefer = AsDSRefer(refer);
    if (!dsRefer)
        return mgArgErr;
    GenericList<int32_t> const& offsets = RecordOffsets(*record);
    // Skipping such a record counts as success, and finish is not called.
    if (rules.needsOffsets && offsets.Size() == 0)
        return mgNoErr;
    LinkIdentity id(record->m_name, refer->Identity().GetContext(), rules.pathFromRecord ? record->m_path : nullptr,
                    LinkIdentity::kArchiveUnknown);
    if (rules.prepare)
        if (MgErr const prepared = rules.prepare(*record, &id, refer))
            return prepared;
    // The lookup has to follow prepare, which may have changed the identity it compares.
    if (auto* const existing = static_cast<DataSpaceLinkRef*>(FindRedundantLinkRef(dsRefer, id, rules.code))) {
        if (rules.takeRecord)
            rules.takeRecord(existing, *record);
        for (int32_t offset : offsets)
            existing->InsertOffset(offset);
        return rules.finish ? rules.finish(existing, false, mgNoErr) : MgErr{mgNoErr};
    }
    DataSpaceLinkRef* const ref = rules.make(id, dsRefer, *record);
    if (!ref)
        return mFullErr;
    MgErr const completed = LinkRef::CompleteCreation(ref, ls, 1);
    // When finish is given, its result replaces the completion's, so it must pass on any error
    // that should be seen.
    return rules.finish ? rules.finish(ref, true, completed) : completed;
}

DataSpaceLinkRef* FindOrAddDataSpaceRef(MgErr* err, uint32_t code, LinkIdentity const& id, LinkObj* refer,
                                        int32_t offset, int32_t load,
                                        DataSpaceLinkRef* (*make)(LinkIdentity const& id, DSLinkObj* refer,
                                                                  GenericList<int32_t> const& offsets),
                                        bool* created) {
    *err = mgNoErr;
    bool isNew = false;
    if (!created)
        created = &isNew;
    *created = false;
    DSLinkObj* const dsRefer = AsDSRefer(refer);
    if (!dsRefer) {
        *err = mgArgErr;
        return nullptr;
    }
    // On a match, load is not used and *created stays false. Adding offsets 8 and then 24 for one
    // listed identity gives one reference holding both.
    if (DataSpaceLinkRef* const existing = FindDSRef(dsRefer, id, code)) {
        existing->InsertOffset(offset);
        return existing;
    }
    GenericList<int32_t> offsets;
    if (MgErr const inserted = offsets.Insert(offset, GenericList<int32_t>::kEnd)) {
        *err = inserted;
        return nullptr;
    }
    DataSpaceLinkRef* const ref = make(id, dsRefer, offsets);
    if (!ref) {
        *err = mFullErr;
        return nullptr;
    }
    *created = true;
    *err = LinkRef::CompleteCreation(ref, nullptr, load);
    // The reference is returned even if its completion failed, so a non-null result does not mean
    // *err is 0.
    return ref;
}

VirtualInstrument* ReferringVI(DataSpaceLinkRef const* ref) {
    DataSpace* const ds = ref->ReferringDataSpace();
    return ds ? ds->VI() : nullptr;
}

void MarkUnpatchedRefer(DataSpaceLinkRef* ref) {
    if (ref->GetRefee())
        return;
    VirtualInstrument* const vi = ReferringVI(ref);
    // A reference without a data space or owning VI is passed over, as is a VI already broken.
    if (vi && !vi->IsBroken(0))
        MarkVIScopeChanged(vi);
}
