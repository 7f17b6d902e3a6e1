/*
 * Moves a VI and what is filed under its name to a new identity. RenameVI builds the identity from
 * a name and a path, and ChangeVIName carries it out in a fixed order: link objects and saved
 * data-space paths, then the VI's own identity, then the instance VIs, the clones and the clone
 * maps of the callees. What depends on the old identity is worked out before the VI takes the new
 * one. Two scope guards bracket the work, and the error recalculation ends before the close
 * operation does.
 */
#include "linker/vilife/VIRename.h"

#include <vector>

#include "exec/dataspace/DataSpace.h"
#include "exec/sched/VICodeVIServices.h"
#include "linker/linkclass/DSLinkObj.h"
#include "linker/linkclass/HeapLinkObj.h"
#include "linker/linkclass/VILinkObj.h"
#include "linker/linkobj/LinkRef.h"
#include "linker/refsearch/LibraryRefSearch.h"
#include "linker/vilife/VICloneRename.h"
#include "linker/vilife/VILinkObjUpkeep.h"
#include "manager/path/PathManager.h"
#include "manager/report/DebugStream.h"
#include "manager/report/FourCharCode.h"
#include "manager/text/ZbString.h"
#include "vi/InstanceVINames.h"
#include "vi/VirtualInstrument.h"

static const char _rcsid_[] = "";

namespace {

constexpr char kModule[] = "linker/VIRename";
constexpr uint32_t kVIToVIRefType = FourCharCode("BSVB");
// Two bits, 0x1000000 and 0x20; either one is enough for the test in ChangeVIName.
constexpr uint32_t kCarriesClones = 0x1000020;
constexpr int32_t kPathState = LinkIdentity::kArchiveUnknown;

// Opens the close operation when none runs and finishes it when it opened it.
class CloseOpScope {
public:
    // Inside a close operation that already runs, the scope stays passive and leaves the finish to
    // whoever opened it.
    CloseOpScope() : m_started(!LinkObj::CloseOpInProgress()) {
        if (m_started)
            LinkObj::StartCloseOp(1, 0, 0);
    }
    ~CloseOpScope() {
        if (m_started)
            LinkObj::FinishCloseOp(0);
    }
    CloseOpScope(CloseOpScope const&) = delete;
    CloseOpScope& operator=(CloseOpScope const&) = delete;

private:
    bool m_started;
};

// A good/bad recalculation opened on the VI's link object unless one is
// open already; Close (or the destructor) ends it.
class RecalcScope {
public:
    explicit RecalcScope(LinkObj* obj) {
        if (!obj || obj->HasDynFlags(kLinkObjRecalcPending))
            return;
        // Set before the start, so Close still recalculates and finishes after a start that
        // returned an error; that error is only logged.
        m_obj = obj;
        MgErr const err = LinkObj::StartLinkObjErrRecalculation(obj, &m_wasBad);
        if (err)
            DebugStream(kModule, __LINE__, _rcsid_, kDWarn) << "error in ChangeVIName clearing errors. err=" << err;
    }
    ~RecalcScope() { Close(); }
    RecalcScope(RecalcScope const&) = delete;
    RecalcScope& operator=(RecalcScope const&) = delete;

    void Close() {
        LinkObj* const obj = m_obj;
        if (!obj)
            return;
        // Cleared first, so that the destructor finds nothing to do after an explicit Close.
        m_obj = nullptr;
        MgErr err = obj->RecalculateSetOfBadSubObjs();
        if (!err)
            err = LinkObj::FinishLinkObjErrRecalculation(obj, m_wasBad ? 1 : 0);
        if (err)
            DebugStream(kModule, __LINE__, _rcsid_, kDWarn)
                << "error in ChangeVIName when finishing error propagation. err=" << err;
    }

private:
    LinkObj* m_obj = nullptr;
    bool m_wasBad = false;
};

bool VIIsRemotePanelClient(VirtualInstrument const* vi) {
    return VICodeRemotePanelClient(vi);
}

bool VIIsRemotelyExecuted(VirtualInstrument const* vi) {
    return (vi->GetVIFlags3() & VirtualInstrument::kRemoteVI) != 0;
}

unsigned char const* DisplayNameOf(VirtualInstrument const* vi) {
    UHandle const h = vi->GetDisplayName();
    return h ? *h : nullptr;
}

bool SameDisplayName(VirtualInstrument const* a, VirtualInstrument const* b) {
    unsigned char const* const x = DisplayNameOf(a);
    unsigned char const* const y = DisplayNameOf(b);
    // Two VIs without a display name count as equal; one with and one without do not.
    if (!x || !y)
        return x == y;
    return PStrCaseCmp(x, y) == 0;
}

void SetHeaderPath(DataSpace* ds, Path_t** path) {
    if (ds && ds->Header())
        ds->Header()->viPath = path;
}

}  // namespace

HeapLinkObj* GetLinkObj(unsigned char** heap) {
    return FindHeapLinkObj(heap);
}

MgErr ChangeVIName(VirtualInstrument* vi, LinkIdentity const& newIdent, int32_t action, int32_t) {
    if (!vi)
        return mgArgErr;
    // Names compare without case, but another spelling is still a rename.
    if (vi->Identity().IsSameSpelling(newIdent))
        return mgNoErr;
    bool const isClone = vi->IsClone();
    // Must be read before SetIdentity, after which the new path would be compared with itself.
    bool const pathChanged = FPathCmp(newIdent.GetPath(), vi->Identity().GetPath()) != 0;
    auto const refer = static_cast<LinkObj::ReferAction>(action == 0 ? 2 : 1);
    bool const remote = VIIsRemotePanelClient(vi) || VIIsRemotelyExecuted(vi);
    VILinkObj* const viObj = vi->GetLinkObj();

    CloseOpScope closeOp;
    RecalcScope recalc(viObj);

    // A remote VI keeps its link objects as they are, but its saved path and its identity still
    // change below.
    if (!remote) {
        if (viObj)
            viObj->UpdateName(newIdent, refer);
        if (UHandle const heap = vi->GetPanelHeap())
            if (HeapLinkObj* const heapObj = GetLinkObj(heap))
                heapObj->UpdateName(newIdent, refer);
    }
    if (DataSpace* const ds = vi->GetDataBlock(); ds && !isClone) {
        SetHeaderPath(ds, newIdent.GetPath());
        DSLinkObj* const dsObj = FindDSLinkObj(ds);
        if (dsObj) {
            // The other data spaces listed by the link object save the VI's path too, so each
            // header gets the same new path.
            DataSpaceList const& others = dsObj->GetMultiPubList();
            for (int32_t i = 0; i < others.Size(); ++i)
                SetHeaderPath(others[i], newIdent.GetPath());
        }
        if (!remote) {
            if (dsObj)
                dsObj->UpdateName(newIdent, refer);
            else
                DebugStream(kModule, __LINE__, _rcsid_, kDAbort) << "Null linkobj.";
        }
    }

    // A change of case alone, as from foo.vi to Foo.vi, passes the spelling test above but leaves
    // this false: the link objects are renamed, while instances, clones and callees are left
    // alone.
    bool const namesDiffer = vi->Identity().Compare(newIdent) != 0;
    std::vector<VirtualInstrument*> instances;
    if (namesDiffer && !vi->IsInstanceVI()) {
        VirtualInstrument::CalleesIter it(vi);
        // Collected while the VI still has its old identity and renamed only after it has the new
        // one, which also keeps the renames out of the running iteration.
        for (VirtualInstrument* callee = it.Reset(); callee; callee = it.Next())
            if (callee->IsInstanceVI() && SameDisplayName(callee, vi))
                instances.push_back(callee);
    }

    // A copy, not a reference: SetIdentity replaces the original, and the callees' clone maps are
    // still searched by the old identity.
    LinkIdentity const oldIdent = vi->Identity();
    bool const tellCallers = !isClone && namesDiffer;
    bool const renameClones = tellCallers && (vi->GetVIFlags() & kCarriesClones) != 0;
    vi->SetIdentity(newIdent);

    // Ended here rather than at the end of the function, so the renames of instances and clones
    // run outside this VI's recalculation.
    recalc.Close();

    if (!instances.empty())
        RenameHeldInstanceVIs(vi, instances, 0);
    if (renameClones)
        RenameClones(vi);
    if (tellCallers && viObj) {
        LinkRefList const& refs = viObj->GetRefs();
        for (int32_t i = 0; i < refs.Size(); ++i) {
            LinkRef* const ref = refs[i];
            LinkObj* const refee = ref ? ref->GetRefee() : nullptr;
            // An unresolved reference has no refee, and only references of the VI-to-VI type lead
            // to a callee whose map may name this VI.
            if (refee && ref->InheritsFrom(kVIToVIRefType))
                if (VirtualInstrument* const callee = LinkObjGetVI(refee))
                    RenameCallerInCloneMap(callee, oldIdent, newIdent);
        }
    }
    if (vi->GetVIType() == VirtualInstrument::kSubSystemVI && pathChanged && !isClone)
        DebugStream(kModule, __LINE__, _rcsid_, kDWarn) << "VisitCallerNodes called";
    return mgNoErr;
}

MgErr RenameVI(VirtualInstrument* vi, unsigned char const* name, Path_t** path, int32_t action, int32_t unused) {
    if (!vi || !name)
        return mgArgErr;
    LinkIdentity ident(name, vi->GetContext(), path, kPathState);
    VILinkObj* const viObj = vi->GetLinkObj();
    // For a member of library A renamed to b.vi, the segments become A, b.vi. An error while they
    // are built returns before anything has been renamed.
    if (LinkRef* const library = viObj ? FindLibraryRef(&viObj->GetRefs(), nullptr) : nullptr) {
        CPStrList names;
        if (MgErr err = names.CopyFrom(library->Identity().GetName()))
            return err;
        if (MgErr err = names.Insert(name, -1))
            return err;
        ident = LinkIdentity(names, vi->GetContext(), path, kPathState);
    }
    return ChangeVIName(vi, ident, action, unused);
}
