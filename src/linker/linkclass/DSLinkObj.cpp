/*
 * Keeps the link object of a data space and extends its references' patches to parallel data
 * spaces. The references reach their target through m_dataSpace, so adding or removing a parallel
 * one swaps that pointer for the time of the patching and then puts the object's own back. Lookups
 * go by identity, or by identity and the exact data space.
 */
#include "linker/linkclass/DSLinkObj.h"

#include "exec/dataspace/DataSpace.h"
#include "linker/base/LinkBuckets.h"
#include "linker/base/LinkGraphThread.h"
#include "linker/linkclass/DataSpaceLinkRef.h"
#include "linker/linkclass/VILinkObj.h"
#include "manager/report/DebugStream.h"
#include "vi/VirtualInstrument.h"

static const char _rcsid_[] = "";

template <>
char const* const GenericList<DataSpace*>::s_reportFile = "linker/linker";
// The header's extern template declaration relies on this instantiation for the list's non-inline
// members.
template class GenericList<DataSpace*>;

namespace {

constexpr char kModule[] = "linker/linker";

// The data-space references the object holds.
template <class Op>
MgErr ForEachDSRef(DSLinkObj const* obj, Op op) {
    MgErr result = mgNoErr;
    LinkRefList const& refs = obj->GetRefs();
    for (int32_t i = 0; i < refs.Size(); ++i)
        if (refs[i]->InheritsFrom(kLinkRefDataSpace))
            result = op(static_cast<DataSpaceLinkRef*>(refs[i]), result);
    return result;
}

}  // namespace

DSLinkObj::DSLinkObj(DataSpace* ds, LinkIdentity const& id) : VIPartLinkObj(id), m_dataSpace(ds) {
    TakeStateOf(ds ? ds->VI() : nullptr);
}

bool DSLinkObj::InheritsFrom(uint32_t code) const {
    return LinkObjKindAccepts(kLinkObjDataSpace, code);
}

VirtualInstrument* DSLinkObj::GetVI() const {
    return m_dataSpace ? m_dataSpace->VI() : nullptr;
}

void DSLinkObj::SetDataSpace(DataSpace* ds) {
    m_dataSpace = ds;
    TakeInstanceStateOf(ds ? ds->VI() : nullptr);
}

MgErr DSLinkObj::AddMultiPubDS(DataSpace* ds) {
    AssertLinkGraphThread();
    // The list is extended first, so a failed insertion returns before m_dataSpace is swapped or
    // anything is patched.
    if (MgErr const err = m_multiPub.Insert(ds, DataSpaceList::kEnd)) {
        DebugStream(kModule, 1618, _rcsid_, kDPrintf)
            << "?? DS MultiPub NOT ADDED ERR " << static_cast<void const*>(ds);
        return err;
    }
    // The references patch the object's current data space.
    DataSpace* const saved = m_dataSpace;
    m_dataSpace = ds;
    MgErr const result = ForEachDSRef(this, [](DataSpaceLinkRef* ref, MgErr first) {
        MgErr const err = ref->RepatchOffsets();
        // The first error wins, while the remaining references are still patched: 0, 5, 7 gives 5.
        return first ? first : err;
    });
    m_dataSpace = saved;
    return result;
}

MgErr DSLinkObj::RemoveMultiPubDS(DataSpace* ds) {
    AssertLinkGraphThread();
    DataSpace* const saved = m_dataSpace;
    m_dataSpace = ds;
    MgErr result = 1;
    // The data space is off the list before its offsets are unpatched; that works because the
    // references find it through m_dataSpace and not through the list.
    if (m_multiPub.FindAndDelete(ds)) {
        result = ForEachDSRef(this, [](DataSpaceLinkRef* ref, MgErr last) {
            // Without a refee there is nothing to take out, so the result so far passes through.
            if (!ref->GetRefee())
                return last;
            for (int32_t offset : *ref->GetOffsets())
                last = ref->UnPatchOffset(offset);
            return last;
        });
    } else {
        DebugStream(kModule, 1655, _rcsid_, kDPrintf)
            << "?? DS MultiPub NOT DELETED ERR " << static_cast<void const*>(ds);
    }
    // Reached whether or not ds was in the list, so the object's own data space is current again
    // in both cases.
    m_dataSpace = saved;
    return result;
}

DSLinkObj* NewDSLinkObj(MgErr* err, DataSpace* ds, LinkIdentity const& id) {
    return LinkObj::NewUnique<DSLinkObj>(err, id, kLinkObjDataSpace, nullptr, [&] { return new DSLinkObj(ds, id); });
}

DSLinkObj* FindDSLinkObjByIdentity(LinkIdentity const& id, uint32_t typeCode) {
    return static_cast<DSLinkObj*>(LinkObj::FindInBuckets(id, typeCode ? typeCode : kLinkObjDataSpace));
}

DSLinkObj* FindDSLinkObj(DataSpace* ds) {
    VirtualInstrument const* const vi = ds ? ds->VI() : nullptr;
    if (!vi)
        return nullptr;
    LinkIdentity const& id = vi->Identity();
    LinkObjBucket const* const bucket = LinkBucket(id.GetHash());
    if (!bucket)
        return nullptr;
    // A bucket can hold other kinds and other identities with the same hash. The kind test must
    // stay first, since it is what makes the cast in the last test valid.
    for (LinkObj* obj : bucket->objects)
        if (obj->InheritsFrom(kLinkObjDataSpace) && obj->Identity() == id &&
            static_cast<DSLinkObj*>(obj)->GetDataSpace() == ds)
            return static_cast<DSLinkObj*>(obj);
    return nullptr;
}
