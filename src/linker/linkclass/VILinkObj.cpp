/*
 * Ties a VI to the link graph and treats the VI, its data-space object and its heap object as one
 * unit when purge marks are set, tested and cleared. Object and VI point at each other, and the
 * tie must be cut before either goes. Removal ends in VILinkObjRemoveCore, which disposes the VI
 * as well unless the VI's own disposal made the call. The rest are lookups by identity, the hooks
 * that lead close operations to VIs, and changes of state bits.
 */
#include "linker/linkclass/VILinkObj.h"

#include "context/app/ZBContext.h"
#include "exec/dataspace/DataSpace.h"
#include "exec/sched/VIExecState.h"
#include "linker/base/LinkGraphThread.h"
#include "linker/base/LinkObjTypes.h"
#include "linker/linkclass/DSLinkObj.h"
#include "linker/linkclass/HeapLinkObj.h"
#include "linker/linkclass/ParallelDataSpaces.h"
#include "linker/linkclass/VIDisposal.h"
#include "linker/linkclass/VIPurgeProtection.h"
#include "linker/linkobj/CloseOperation.h"
#include "linker/linkobj/LinkRef.h"
#include "linker/savable/ExtFuncLinkObj.h"
#include "linker/vihooks/VILifeHooks.h"
#include "manager/report/DebugStream.h"
#include "vi/VirtualInstrument.h"

static const char _rcsid_[] = "";

namespace {

constexpr char kModule[] = "linker/linker";
// viFlags: warnings of the VI.
constexpr uint32_t kVIWarningBits = 0x40000000 | 0x20000000;
// Context state bits under which a proxy caller is being killed off.
constexpr uint32_t kContextGoingAway = ZBContext::kStateVIsClosed | ZBContext::kStateMarkedForDestruction;

// Calls op on the VI's data-space object and then its heap object.
template <class Op>
void ForEachSubObj(VILinkObj const* obj, Op op) {
    // Both objects are looked up afresh and either may be missing; the heap's lookup runs after op
    // has finished with the data space's.
    if (DSLinkObj* ds = obj->DataSpaceLinkObj())
        op(ds);
    if (HeapLinkObj* heap = obj->HeapObj())
        op(heap);
}

bool MayGo(LinkObj const* obj) {
    return obj->HasConsentToPurge() && obj->CanBeRemovedAlone();
}

}  // namespace

VILinkObj::VILinkObj(uint32_t typeCode, VirtualInstrument* vi, LinkIdentity const& id)
    : DownLoadableLinkObj(id), m_typeCode(typeCode), m_vi(vi),
      m_isInstanceVI(vi && vi->HasInstanceVIName() ? 1 : 0) {
    if (!m_vi)
        return;
    m_vi->SetLinkObj(this);
    if (m_vi->GetHoldBadState())
        SetDynFlags(kLinkObjRecalcPending);
}

VILinkObj::~VILinkObj() {
    // The VI may name another link object by now, and that entry must stay. m_vi is read here, so
    // ForgetVI has to come before the VI is deleted.
    if (m_vi && m_vi->GetLinkObj() == this)
        m_vi->SetLinkObj(nullptr);
}

bool VILinkObj::InheritsFrom(uint32_t code) const {
    return code == m_typeCode || LinkObjKindAccepts(kLinkObjVI, code);
}

bool VILinkObj::Is(uint32_t code) const {
    return code == kLinkObjVI || code == m_typeCode;
}

ZBLibrary* VILinkObj::GetContainingLibrary() const {
    return m_vi ? m_vi->GetOwningLibrary() : nullptr;
}

// Keeps the upper four bits of the base's priority and fills the lower four by kind: 15 for a
// probe or a standard VI with close priority, 14 for a clone, 8 to 10 for a proxy caller, 11 to 13
// for the others. With a base of 0x20, an ordinary VI that has the state bit 0x2 set and no panel
// heap gets 0x20 + 8 + 5 = 0x2D.
uint8_t VILinkObj::QueuePriority() const {
    uint8_t const base = LinkObj::QueuePriority() & 0xF0;
    if (!m_vi)
        return base;
    int16_t const type = m_vi->GetVIType();
    if (type == VirtualInstrument::kProbeVI || (type == VirtualInstrument::kStandardVI && m_vi->GetClosePriority()))
        return static_cast<uint8_t>(base + 15);
    if (m_vi->IsClone())
        return static_cast<uint8_t>(base + 14);
    int32_t k = type == VirtualInstrument::kPxCallerVI ? 0 : 3;
    if (VIExecStateOf(m_vi) & 0x2)
        ++k;
    if (!m_vi->GetPanelHeap() || !m_vi->GetParentHeap() || !m_vi->GetParentObjID())
        ++k;
    return static_cast<uint8_t>(base + 8 + k);
}

MgErr VILinkObj::RemoveRecurse() {
    return VILinkObjRemoveCore(this, 1);
}

MgErr VILinkObj::RemoveNoRecurse() {
    return VILinkObjRemoveCore(this, 0);
}

int32_t VILinkObj::BroadcastNeedsRemoveMark(uint64_t mark) {
    // A nonzero answer from the base ends the walk here, and the sub-objects are not visited.
    if (LinkObj::BroadcastNeedsRemoveMark(mark))
        return 1;
    ForEachSubObj(this, [mark](LinkObj* sub) { sub->BroadcastNeedsRemoveMark(mark); });
    return 0;
}

int32_t VILinkObj::BroadcastNeedsRemoveClear() {
    if (LinkObj::BroadcastNeedsRemoveClear())
        return 1;
    ForEachSubObj(this, [](LinkObj* sub) { sub->BroadcastNeedsRemoveClear(); });
    return 0;
}

int32_t VILinkObj::BroadcastNeedsRemoveTestClear() {
    AssertLinkGraphThread();
    // The visited flag is set before the walk goes on to refees, so a cycle of references comes
    // back to this test and stops.
    if (HasDynFlags(kLinkObjConsentVisited) || !HasDynFlags(kLinkObjNeedsRemove))
        return 1;
    SetDynFlags(kLinkObjConsentVisited);
    // One refusal among the VI, its data-space object and its heap object keeps all three: the
    // clearing spreads to the sub-objects.
    bool mayGo = MayGo(this);
    ForEachSubObj(this, [&mayGo](LinkObj* sub) { mayGo = mayGo && MayGo(sub); });
    if (!mayGo) {
        BroadcastNeedsRemoveClear();
        return 0;
    }
    // A refee's test may remove marks, not references: walk by index.
    LinkRefList const& refs = GetRefs();
    for (int32_t i = 0; i < refs.Size(); ++i) {
        LinkRef* const ref = refs[i];
        // A reference that consents to the purge of its refee passes no test on; just the refees
        // of the others are tested in turn.
        if (ref->ConsentsToPurgeRefee())
            continue;
        if (LinkObj* const refee = ref->GetRefee())
            refee->BroadcastNeedsRemoveTestClear();
    }
    ForEachSubObj(this, [](LinkObj* sub) { sub->BroadcastNeedsRemoveTestClear(); });
    return 0;
}

bool VILinkObj::CanBeRemovedAlone() const {
    // The protected object is the one a close operation must leave standing, as when
    // VIDisposal.cpp removes a data space's link object ahead of the VI's.
    if (!LinkObj::CanBeRemovedAlone() || LinkObj::CloseOperation::gCloseOp.protectedObj == this)
        return false;
    return !m_vi || IsUnprotected(m_vi);
}

void VILinkObj::ClearMarksForUpdateNamePreflight() {
    if (!m_isInstanceVI)
        LinkObj::ClearMarksForUpdateNamePreflight();
}

MgErr VILinkObj::UpdateNamePreflight(LoadState* ls) {
    if (!m_isInstanceVI)
        return LinkObj::UpdateNamePreflight(ls);
    MgErr err = mgNoErr;
    LinkRefList const& refdBy = GetRefdBy();
    for (int32_t i = 0; i < refdBy.Size(); ++i) {
        LinkObj* const refer = refdBy[i]->GetRefer();
        if (!refer)
            continue;
        // FinishPartialLoad can set the rename mark, as the VI and heap objects do. A mark gained
        // through this call is taken off again, one the refer had before is kept.
        bool const marked = refer->HasDynFlags(kLinkObjRenameMark);
        err = refer->FinishPartialLoad(ls);
        if (!marked)
            refer->ClearDynFlags(kLinkObjRenameMark);
    }
    return err;
}

MgErr VILinkObj::FinishPartialLoad(LoadState*) {
    SetDynFlags(kLinkObjRenameMark);
    return mgNoErr;
}

bool VILinkObj::HasWarningsCore() const {
    return m_vi && (m_vi->GetVIFlags() & kVIWarningBits);
}

MgErr VILinkObj::TellRefersThatSubObjStateChanged(LinkObj* sub, LinkObjBadEnum state) {
    // Phase 0, the base, tells nobody.
    // The owning library's share of the news is nothing on this target.
    return TellRealErrorRefers(this, sub, state);
}

void VILinkObj::SetVIIdWords(unsigned int const* words) {
    // The caller must supply at least three words.
    for (int32_t i = 0; i < 3; ++i)
        m_viIdWords[i] = words[i];
}

// Looked up through the VI at each call and not stored, so the answer turns null once ForgetVI has
// run or the data space is gone. HeapObj works alike.
DSLinkObj* VILinkObj::DataSpaceLinkObj() const {
    return m_vi && m_vi->GetDataBlock() ? FindDSLinkObj(m_vi->GetDataBlock()) : nullptr;
}

HeapLinkObj* VILinkObj::HeapObj() const {
    return m_vi && m_vi->GetPanelHeap() ? FindHeapLinkObj(m_vi->GetPanelHeap()) : nullptr;
}

// DisposeParallelDS asks this before it disposes a clone. For a queued object it just marks the
// clone for disposal, and VILinkObjRemoveCore carries that out when the close gets there.
bool LinkObjIsQueuedForClose(LinkObj const* obj) {
    return obj->CloseOpQueued() || obj->HasDynFlags(kLinkObjOnCloseList | kLinkObjOnPurgeList);
}

void VIPrepareDispose(VirtualInstrument* vi) {
    if (vi->IsClone()) {
        DebugStream(kModule, __LINE__, _rcsid_, kDWarn)
            << "No clones should be coming through this code! The purgeability will get set wrong.";
        return;
    }
    DropAllPurgeProtection(vi);
}

MgErr VILinkObjRemoveCore(VILinkObj* obj, int32_t recurse) {
    AssertLinkGraphThread();
    VirtualInstrument* const vi = obj->GetVI();
    // The calls name the base class on purpose: the virtual ones would lead back into this
    // function without end.
    auto const removeLinkObj = [obj, recurse] {
        return recurse ? obj->LinkObj::RemoveRecurse() : obj->LinkObj::RemoveNoRecurse();
    };
    // The VI's own disposal removes its link object between taking the VI
    // apart and freeing it.
    if (!vi || (vi->GetVIFlags3() & kVIDisposingWithLinkObjs)) {
        if (vi)
            vi->SetLinkObj(nullptr);
        obj->ForgetVI();
        return removeLinkObj();
    }
    if (vi->IsClone()) {
        // The link object is not removed directly here. DisposeCloneVI takes the clone apart and
        // calls RemoveRecurse on it, which comes back with the disposing flag set and takes the
        // branch above.
        if (obj->DisposesCloneVI()) {
            DisposeCloneVI(vi);
        } else if (DataSpace* const ds = vi->GetDataBlock()) {
            // A data space with a caller data space is left alone. Otherwise the clone goes with
            // its entry in the multi-publish list, which DisposeParallelDS finds through the
            // clone's source.
            if (!ds->Header() || !ds->Header()->callerDataSpace)
                DisposeParallelDS(ds, nullptr);
        }
        return mgNoErr;
    }
    if (vi->GetVIType() == VirtualInstrument::kPxCallerVI) {
        ZBContext const* const context = vi->GetContext();
        if (AppIsExiting() || (context && (context->StateFlags() & kContextGoingAway))) {
            VirtualInstrument const* const shown = vi;
            DebugStream(kModule, 939, _rcsid_, kDPrintf)
                << "Killing off ProxyCaller VI in VILinkObjRemoveCore() : " << shown;
            // Just the first callee has its references released; the list is checked first because
            // it may be empty.
            if (vi->Callees().Size() > 0)
                VIReleaseReferences(vi->Callees()[0]);
        }
    } else {
        VIReleaseReferences(vi);
        AbortVIForClose(vi, 1);
        VIPrepareDispose(vi);
    }
    // Both pointers are cut after the VI is taken apart, which still needs its link object, and
    // before that object is removed. The VI's memory goes last, with the removal's result kept for
    // the caller.
    VIUninitForDispose(vi, 1);
    vi->SetLinkObj(nullptr);
    obj->ForgetVI();
    MgErr const err = removeLinkObj();
    VIFreeRemainingData(vi);
    return err;
}

VILinkObj* NewVILinkObj(MgErr* err, LoadState* ls, VirtualInstrument* vi, uint32_t typeCode,
                        LinkIdentity const& id) {
    // Type code 0 searches under the general VI code but makes an object of kVIFileKind.
    return LinkObj::NewUnique<VILinkObj>(err, id, typeCode ? typeCode : kLinkObjVI, ls, [&] {
        return new VILinkObj(typeCode ? typeCode : kVIFileKind, vi, id);
    });
}

VILinkObj* FindVILinkObj(LinkIdentity const& id, uint32_t typeCode) {
    return static_cast<VILinkObj*>(LinkObj::FindInBuckets(id, typeCode ? typeCode : kLinkObjVI));
}

VirtualInstrument* FindVIByLinkIdentity(LinkIdentity const& id) {
    VILinkObj const* const obj = FindVILinkObj(id);
    return obj ? obj->GetVI() : nullptr;
}

VirtualInstrument* VIOfLinkObj(LinkObj const* obj) {
    // The kind test guards the cast; null and objects of other kinds give null.
    return obj && obj->InheritsFrom(kLinkObjVI) ? static_cast<VILinkObj const*>(obj)->GetVI() : nullptr;
}

VirtualInstrument* FindRealVIByLinkIdentity(LinkIdentity const& id) {
    VirtualInstrument* const vi = FindVIByLinkIdentity(id);
    // A clone is answered with its source, any other VI with itself.
    if (vi && vi->CloneSource())
        return vi->CloneSource();
    return vi;
}

void InstallCloseOpVIHooks() {
    CloseOpVIHooks& hooks = GetCloseOpVIHooks();
    hooks.viOf.store([](LinkObj const* obj) -> VirtualInstrument* {
        auto const* const viObj = dynamic_cast<VILinkObj const*>(obj);
        return viObj ? viObj->GetVI() : nullptr;
    });
    hooks.viParts.store([](LinkObj const* obj, LinkObj** dataSpace, LinkObj** heap) {
        // For an object that is no VI's the two outputs are not written, so the caller has to set
        // them beforehand.
        if (auto const* const viObj = dynamic_cast<VILinkObj const*>(obj)) {
            *dataSpace = viObj->DataSpaceLinkObj();
            *heap = viObj->HeapObj();
        }
    });
}

void SetVIStateBits(VirtualInstrument* vi, uint32_t bits) {
    // Bits are added and none cleared; the flags must be stored before ChgVIState is told of the
    // change.
    vi->SetVIFlags(vi->GetVIFlags() | bits);
    ChgVIState(vi, 1);
}

void MarkVIScopeChanged(VirtualInstrument* vi) {
    SetVIStateBits(vi, 0x4);
}
