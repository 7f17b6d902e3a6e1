#include "linker/vilife/VIClones.h"

#include "exec/dataspace/DataSpace.h"
#include "linker/base/LinkGraphThread.h"
#include "linker/linkclass/ParallelDataSpaces.h"
#include "linker/linkclass/VILinkObj.h"
#include "linker/vihooks/VITestSet.h"
#include "linker/vilife/CloneNameMap.h"
#include "linker/vilife/CloneNames.h"
#include "linker/vilife/VILinkObjUpkeep.h"
#include "manager/diag/DbgSupport.h"
#include "manager/report/DebugStream.h"
#include "vi/VirtualInstrument.h"

static const char _rcsid_[] = "";

namespace {

constexpr char kFile[] = "vi/cloneVI";
// viFlags: reentrancy switched off for the moment; a remotely executed VI.
constexpr uint32_t kReentrancyOff = 0x1000000;
constexpr uint32_t kRemoteExecution = 0x10000;
// instrState bits reserved for running.
constexpr uint32_t kRunningState = 0x13000;
// Making a clone patches its data space, which can make clones of its
// callees: a VI that calls itself would go on without end.
constexpr int32_t kMaxCloneNesting = 64;

bool s_creationFails = false;
int32_t s_nesting = 0;

class NestingScope {
public:
    NestingScope() { ++s_nesting; }
    ~NestingScope() { --s_nesting; }
    NestingScope(NestingScope const&) = delete;
    NestingScope& operator=(NestingScope const&) = delete;
};

// The rest of a clone's set-up that needs the link graph: its own VI link
// object and its place on the test set.
bool LinkClone(VirtualInstrument* clone) {
    MgErr err = mgNoErr;
    if (!NewVILinkObj(&err, nullptr, clone, kVIFileKind, clone->Identity()))
        return false;
    AddToTestSet(clone);
    return true;
}

// A new clone numbered cNum with a data space of its own; null when none
// can be made.
VirtualInstrument* MakeClone(VirtualInstrument* vi, LinkIdentity const& identity, int32_t cNum, DSLinkObj* dsObj) {
    if (s_creationFails || s_nesting >= kMaxCloneNesting)
        return nullptr;
    NestingScope const nesting;
    LinkIdentity id = identity;
    DataSpace* const ds = NewParallelDS(vi, dsObj, &id, cNum, nullptr);
    auto* const clone = ds && ds->Header() ? static_cast<VirtualInstrument*>(ds->Header()->vi) : nullptr;
    if (!clone)
        return nullptr;
    if (!LinkClone(clone)) {
        DisposeParallelDS(ds, dsObj);
        return nullptr;
    }
    clone->SetCNum(cNum);
    return clone;
}

// A parked clone handed out again to its call site.
VirtualInstrument* Unpark(VINameMap* entry) {
    VirtualInstrument* const clone = entry->cachedClone;
    entry->cachedClone = nullptr;
    if (!(clone->GetVIFlags3() & kParkedCloneFlag))
        DebugStream(kFile, __LINE__, _rcsid_, kDWarn) << "cached clone not marked as such! \"" << clone << "\"";
    if (entry->patched)
        DebugStream(kFile, __LINE__, _rcsid_, kDWarn) << "NewCloneVI already patched:  \"" << clone << "\"";
    entry->patched = 1;
    clone->SetVIFlags3(clone->GetVIFlags3() & ~kParkedCloneFlag);
    return clone;
}

}  // namespace

VirtualInstrument* NewCloneVI(VirtualInstrument* vi, LinkIdentity const& caller, int32_t callerCNum, int32_t objId,
                              DSLinkObj* dsObj) {
    AssertLinkGraphThread();
    if (!vi)
        return nullptr;
    if (objId == 0)
        ReportNoCallSiteObject();
    CloneNameMap* const map = EnsureCloneNameMap(vi);
    if (!map)
        return nullptr;
    int32_t const at = map->Find(CallSiteKey(caller, callerCNum, objId), false);
    int32_t const wasPatched = at >= 0 ? map->At(at)->patched : 0;
    if (at >= 0 && map->At(at)->cachedClone)
        return Unpark(map->At(at));
    LinkIdentity identity;
    int32_t cNum = 0;
    if (NewCloneName(vi, &identity, &cNum, caller, callerCNum, objId, 1) != mgNoErr)
        return nullptr;
    if (VirtualInstrument* const clone = MakeClone(vi, identity, cNum, dsObj))
        return clone;
    // Making the clone may have changed the map: find the entry again. One
    // made for this call goes; one there before is left as it was.
    if (int32_t const i = map->Find(CallSiteKey(caller, callerCNum, objId, cNum), true); i >= 0) {
        if (at >= 0)
            map->At(i)->patched = wasPatched;
        else
            DeleteCloneMapEntry(map->Take(i));
    }
    AlertCloneFailed();
    return nullptr;
}

void AlertCloneFailed() {
    DbgAlert("Reentrant data space could not be Cloned!!");
}

VirtualInstrument* GetCallSiteClone(VirtualInstrument* vi, LinkIdentity const& caller, int32_t callerCNum,
                                    int32_t objId, DSLinkObj* refee) {
    return NewCloneVI(vi, caller, callerCNum, objId, refee);
}

MgErr UnpatchCloneName(VirtualInstrument* vi, int32_t cNum, LinkIdentity const& caller, int32_t callerCNum,
                       int32_t objId, VirtualInstrument* clone, int32_t drop) {
    AssertLinkGraphThread();
    if (objId == 0)
        ReportNoCallSiteObject();
    CloneNameMap* const map = vi ? vi->GetCloneNameMap() : nullptr;
    VINameMap const key = CallSiteKey(caller, callerCNum, objId, cNum);
    int32_t at = map ? map->Find(key, true) : -1;
    if (map && at < 0)
        at = map->Find(key, false);
    if (at < 0) {
        DebugStream(kFile, __LINE__, _rcsid_, kDWarn)
            << "UnpatchCloneName: didn't find clone for " << caller << ":" << callerCNum;
        return mgNoErr;
    }
    VINameMap* const entry = map->At(at);
    if (entry->cNum != cNum)
        DebugStream(kFile, __LINE__, _rcsid_, kDWarn) << "UnpatchCloneName: m_cNum != cNum";
    if (!entry->patched)
        DebugStream(kFile, __LINE__, _rcsid_, kDWarn) << "UnpatchCloneName: not patched";
    entry->patched = 0;
    if (clone) {
        if (VirtualInstrument* const parked = entry->cachedClone; parked && parked != clone) {
            DebugStream(kFile, __LINE__, _rcsid_, kDWarn) << "UnpatchCloneName :overwriting cached clone";
            // The clone parked before would be held for nothing.
            entry->cachedClone = nullptr;
            ReleaseParkedClone(parked);
        }
        if (clone->GetCNum() != entry->cNum)
            DebugStream(kFile, __LINE__, _rcsid_, kDWarn) << "UnpatchCloneName: cached clone cNum does not match";
        if (clone->GetVIFlags3() & kParkedCloneFlag)
            DebugStream(kFile, __LINE__, _rcsid_, kDWarn)
                << "caching clone already marked as such! \"" << clone << "\"";
        entry->cachedClone = clone;
        clone->SetVIFlags3(clone->GetVIFlags3() | kParkedCloneFlag);
    } else if (entry->objId == 0 || drop > 0) {
        DeleteCloneMapEntry(map->Take(at));
    }
    return mgNoErr;
}

void RestoreReentrancy(VirtualInstrument* vi) {
    uint32_t const flags = vi ? vi->GetVIFlags() : 0;
    if (!(flags & kReentrancyOff) || (flags & kRemoteExecution) || (vi->GetVIInstrState() & kRunningState))
        return;
    vi->SetVIFlags(flags & ~kReentrancyOff);
    ChangeVIReentrancy(vi, 1);
}

void SetCloneCreationFailsForTest(bool fails) {
    s_creationFails = fails;
}
