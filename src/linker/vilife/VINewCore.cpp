/*
 * Makes a proxy VI in two stages: NewVIOfType supplies the object, then Build fills it in and
 * stops at the first failure. Build reports through linked whether the VI got its link object, and
 * NewVICore picks the clean-up by that: a linked VI goes through DisposeVIAndLinkObj, an unlinked
 * one has its handles freed and is deleted directly.
 */
#include "linker/vilife/VINewCore.h"

#include "context/app/ZBContext.h"
#include "data/core/DataBuiltInTDs.h"
#include "linker/base/LinkGraphThread.h"
#include "linker/linkclass/VIDisposal.h"
#include "linker/linkclass/VILinkObj.h"
#include "linker/vihooks/VILifeHooks.h"
#include "linker/vihooks/VITestSet.h"
#include "manager/report/DebugStream.h"
#include "typedesc/core/descriptor/TDHandles.h"
#include "vi/VIPreallocate.h"
#include "vi/VirtualInstrument.h"

static const char _rcsid_[] = "";

namespace {

constexpr char kFile[] = "vi/instr";
constexpr uint32_t kContextDeleted = ZBContext::kStateVIsClosed | ZBContext::kStateMarkedForDestruction;
constexpr uint32_t kDebugCapable = 0x200;  // instrState

// The steps that can fail; false at the first failure.
bool Build(VirtualInstrument* vi, int16_t viType, LinkIdentity const& identity, bool* linked) {
    vi->SetPriority(1);
    if (viType != VirtualInstrument::kPxCallerVI && viType != VirtualInstrument::kPxCalleeVI) {
        DebugStream(kFile, __LINE__, _rcsid_, kDWarn) << "Incompatible viType";
        return false;
    }
    vi->SetIcon(nullptr);
    UHandle const extra = DSNewHClr(sizeof(uint32_t));
    if (!extra)
        return false;
    // From here the VI holds the handle; when a later step fails before linking, NewVICore frees
    // it through GetExtraHandle.
    vi->SetExtraHandle(extra);
    vi->SetPrefExecSystem(-1);
    vi->SetVIInstrState(kDebugCapable);
    vi->SetConPaneTD(viType == VirtualInstrument::kPxCalleeVI ? DataBuiltInTD(kBuiltInEmptyFunction) : gNullTD);
    MgErr err = mgNoErr;
    // linked turns true as soon as this succeeds, before another step can fail. If
    // ProxyCalleeSetUp fails later, the VI has a link object and is on the test set, which a plain
    // delete would not account for.
    if (!NewVILinkObj(&err, nullptr, vi, kVIFileKind, identity))
        return false;
    *linked = true;
    AddToTestSet(vi);
    // The bit is cleared first, so the outcome depends on VIPreallocateEnabled alone and not on a
    // value the VI came with.
    uint32_t flags = vi->GetVIFlags() & ~VirtualInstrument::kPreallocateFlag;
    if (VIPreallocateEnabled(vi))
        flags |= VirtualInstrument::kPreallocateFlag;
    vi->SetVIFlags(flags);
    // A callee trades the execution system -1 set above for 0; a caller keeps -1 and becomes
    // reentrant.
    if (viType == VirtualInstrument::kPxCalleeVI) {
        vi->SetPrefExecSystem(0);
        if (ProxyCalleeSetUp(vi) != mgNoErr)
            return false;
    } else {
        vi->SetVIFlags(vi->GetVIFlags() | VirtualInstrument::kReentrant);
    }
    return true;
}

}  // namespace

VirtualInstrument* NewVICore(int16_t viType, LinkIdentity const& identity) {
    AssertLinkGraphThread();
    ZBContext* const context = identity.GetContext();
    // Only a warning: the VI is still made.
    if (context && (context->StateFlags() & kContextDeleted))
        DebugStream(kFile, __LINE__, _rcsid_, kDWarn)
            << "You cannot create new instrument into a context that is being destroyed. All VIs are supposed "
               "to be gone by this point.";
    VirtualInstrument* const vi = NewVIOfType(viType, identity);
    bool linked = false;
    if (vi && Build(vi, viType, identity, &linked))
        return vi;
    DebugStream(kFile, __LINE__, _rcsid_, kDPrintf) << "NewVICore Failed";
    if (!vi)
        return nullptr;
    if (linked) {
        DisposeVIAndLinkObj(vi, 1);
        return nullptr;
    }
    // Both fields are nulled after the disposal so that the destructor finds no handle already
    // freed.
    if (UHandle const cptm = vi->GetCPTM())
        DSDisposeHandle(cptm);
    vi->SetCPTM(nullptr);
    if (UHandle const extra = vi->GetExtraHandle())
        DSDisposeHandle(extra);
    vi->SetExtraHandle(nullptr);
    delete vi;
    return nullptr;
}
