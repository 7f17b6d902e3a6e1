/*
 * Closes and purges VIs, singly or by walking the test sets of contexts. CloseVI and PurgeVI go
 * through the VI's link object when there is one, otherwise straight to PurgeVICore, which may
 * stop a running VI and then removes it or leaves it in place. PurgeTestSet closes what is
 * purgeable; CleanUpTestSet drops protections and references first and repeats until a set is
 * empty. After a nonzero result the VI must be treated as gone.
 */
#include "linker/vilife/VIPurge.h"

#include <vector>

#include "context/app/ContextServices.h"
#include "context/app/HierarchyOpen.h"
#include "context/app/ZBContext.h"
#include "exec/dataspace/DataSpace.h"
#include "linker/base/LinkGraphThread.h"
#include "linker/linkclass/VIDisposal.h"
#include "linker/linkclass/VILinkObj.h"
#include "linker/linkclass/VIPurgeProtection.h"
#include "linker/vihooks/VILifeHooks.h"
#include "linker/vihooks/VITestSet.h"
#include "manager/report/DebugStream.h"
#include "typedesc/core/descriptor/FlattenedTypeCache.h"
#include "vi/VirtualInstrument.h"

static const char _rcsid_[] = "";

// Nonzero outside the closes that PurgeTestSet makes. A PurgeTestSet reached from within such a
// close sees 0 and leaves the type dictionaries to the outer one.
int32_t gTopLevelPurge = 1;

namespace {

constexpr char kFile[] = "vi/instr";
constexpr uint32_t kPurgingWithoutLinkObj = 0x200000;  // viFlags4
constexpr uint32_t kErrorBits = 0x82410017;            // viFlags
constexpr uint32_t kPurgedClean = 0x800000;            // instrState

bool Runs(VirtualInstrument const* vi) {
    // Only the low four bits count: a state of 0x16 gives 6 and runs, 0x1A gives 10 and does not.
    uint32_t const state = vi->GetExecState() & 15;
    return state == 2 || state == 6 || state == 14;
}

// Resets the VI's main data space through its context's execution
// behaviour (which reports a missing one).
void ResetMainDataSpace(VirtualInstrument* vi, int32_t wait) {
    ZBContext* const context = vi->GetContext();
    DataSpace* const ds = vi->GetDataBlock();
    if (context && ds)
        context->ResetVI(ds, wait);
}

// The contexts to walk: the given one, or every live one.
std::vector<ZBContext*> ContextsOf(ZBContext* context) {
    if (context)
        return {context};
    return ZBContextList().Items();
}

bool StillLive(ZBContext* context) {
    // Compares pointers without following them, so a context already destroyed can be asked about.
    for (ZBContext* c : ZBContextList().Items())
        if (c == context)
            return true;
    return false;
}

// Starts the close operation unless one runs; finishes what it started.
class CloseOp {
public:
    // A nested CloseOp starts nothing and therefore finishes nothing; the outermost one ends the
    // operation.
    CloseOp() : m_started(!LinkObj::CloseOpInProgress() && LinkObj::StartCloseOp(1, 0, 0) == mgNoErr) {}
    ~CloseOp() {
        if (m_started)
            LinkObj::FinishCloseOp(0);
    }
    CloseOp(CloseOp const&) = delete;
    CloseOp& operator=(CloseOp const&) = delete;

private:
    bool m_started;
};

}  // namespace

// Mode 1 never removes the VI. Mode 2 stops a running VI but keeps it. Mode 3 always removes it,
// and stops a run first only when VIHasReferences says no. Any other value, such as the 0 from
// CloseVI, removes the VI only if it is purgeable. A VI with a remote panel is not stopped in any
// mode.
int32_t PurgeVICore(VirtualInstrument* vi, int32_t mode) {
    AssertLinkGraphThread();
    if (!vi)
        return 0;
    // True only if this call sets the bit, so a nested call does not clear it for the outer one.
    // It is cleared only where the VI stays, since after a removal the VI must not be touched.
    bool const marked = !vi->GetLinkObj() && !(vi->GetVIFlags4() & kPurgingWithoutLinkObj);
    if (marked)
        vi->SetVIFlags4(vi->GetVIFlags4() | kPurgingWithoutLinkObj);
    // Held while probes are unhooked and data spaces reset, so that nothing called there purges
    // the VI. It goes back before IsPurgeable is asked, where it would count against the VI.
    SetPurgeability(vi, 0);
    int16_t const type = vi->GetVIType();
    if (type == VirtualInstrument::kProbeVI || (type == VirtualInstrument::kStandardVI && vi->GetProbeRec())) {
        if (type == VirtualInstrument::kStandardVI)
            ResetMainDataSpace(vi, 0);
        UnhookProbe(vi);
    }
    if (Runs(vi)) {
        bool const abort = mode == 2 || (mode == 3 && !VIHasReferences(vi));
        if (abort && !vi->GetRemotePanel()) {
            ResetMainDataSpace(vi, 0);
            ResetMainDataSpace(vi, 1);
        }
    }
    SetPurgeability(vi, 1);
    bool const remove = mode == 3 || (mode != 1 && mode != 2 && IsPurgeable(vi));
    if (remove) {
        if (VILinkObj* const obj = vi->GetLinkObj())
            obj->RemoveRecurse();
        else
            DisposeVIAndLinkObj(vi, 1);
        return 1;
    }
    if (!(vi->GetVIFlags() & kErrorBits))
        vi->SetVIInstrState(vi->GetVIInstrState() | kPurgedClean);
    if (marked)
        vi->SetVIFlags4(vi->GetVIFlags4() & ~kPurgingWithoutLinkObj);
    return 0;
}

int32_t CloseVI(VirtualInstrument* vi) {
    if (!vi)
        return 0;
    if (VILinkObj* const obj = vi->GetLinkObj())
        return obj->Purge(1, 0);
    return PurgeVICore(vi, 0);
}

int32_t PurgeVI(VirtualInstrument* vi, int32_t closeIt, int32_t closeArg) {
    if (!vi)
        return 0;
    if (VILinkObj* const obj = vi->GetLinkObj())
        return obj->Purge(closeIt, closeArg);
    // Without a link object closeIt and closeArg have no effect.
    return PurgeVICore(vi, 0);
}

void PurgeTestSet(ZBContext* context) {
    AssertLinkGraphThread();
    {
        CloseOp const closeOp;
        for (ZBContext* c : ContextsOf(context)) {
            VirtualInstrument* vi = TestSetTail(c);
            while (vi) {
                // Read before the close, which may free vi.
                VirtualInstrument* const prev = vi->PrevInTestSet();
                if (IsPurgeable(vi) && !vi->IsClone()) {
                    int32_t const saved = gTopLevelPurge;
                    gTopLevelPurge = 0;
                    int32_t const closed = CloseVI(vi);
                    gTopLevelPurge = saved;
                    if (closed) {
                        // A close can take other VIs with it, prev included, so the walk starts
                        // again at the tail. VIs passed over before are simply tested again.
                        vi = TestSetTail(c);
                        continue;
                    }
                }
                vi = prev;
            }
        }
    }
    // The block above has ended the close operation by now.
    if (gTopLevelPurge)
        GarbageCollectTypeDictionaries();
}

MgErr CleanUpTestSet(int32_t a, int32_t b, ZBContext* context) {
    AssertLinkGraphThread();
    PrepareContextCleanUp(context);
    if (!context || context == gMyComputerZBContext)
        CleanUPFPPConnections();
    ContextServices const& s = GetContextServices();
    // A failure here ends the clean-up before any protection is dropped.
    if (s.closeContextVIs && s.closeContextVIs(context, a, b, 0, 1, 0) != mgNoErr)
        return 1;
    for (ZBContext* c : ContextsOf(context)) {
        // A context of the copied list may go while another one is cleaned.
        auto const live = [c, context] { return context || StillLive(c); };
        while (live() && TestSetTail(c)) {
            VirtualInstrument* vi = TestSetTail(c);
            // Passes over clones that are not purgeable while there is a VI before them. If the
            // whole set consists of such clones, the walk stops at the first one and takes it, so
            // each round has a VI to work on.
            while (vi->PrevInTestSet() && vi->IsClone() && !IsPurgeable(vi))
                vi = vi->PrevInTestSet();
            DropAllPurgeProtection(vi);
            int32_t const before = TestSetCount(c);
            if (vi->GetVIType() == VirtualInstrument::kPxCallerVI) {
                DebugStream(kFile, __LINE__, _rcsid_, kDPrintf)
                    << "Killing off ProxyCaller VI in CleanUpTestSet() : " << vi;
                // The proxy caller itself is not purged here: its first callee's references are
                // released, and the PurgeTestSet below gets the chance to take it.
                if (vi->Callees().Size() > 0)
                    VIReleaseReferences(vi->Callees()[0]);
            } else {
                VIReleaseReferences(vi);
                PurgeVICore(vi, 3);
            }
            PurgeTestSet(c);
            // A VI that neither purge takes (a proxy caller kept by its
            // flags) would hold the loop for ever: purges only remove, so
            // with the count unchanged it is still there, and goes.
            if (live() && TestSetCount(c) == before)
                PurgeVICore(vi, 3);
        }
    }
    return mgNoErr;
}
