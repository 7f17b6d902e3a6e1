/*
 * Tears down VIs and their data spaces in a fixed order. VIUninitForDispose ends the VI's run-time
 * ties, disposes its data space and frees handles; the link object is removed next, while the VI
 * still exists; VIFreeRemainingData then frees the rest and deletes the VI. The flag
 * kVIDisposingWithLinkObjs tells the link object's removal that this sequence is already running,
 * so that it does not start another. Clones take the same steps but leave alone what they share
 * with their source.
 */
#include "linker/linkclass/VIDisposal.h"

#include "exec/code/CodeMessages.h"
#include "exec/dataspace/DataSpace.h"
#include "exec/kernel/CodeInitCodePtrs.h"
#include "exec/sched/ExecQueue.h"
#include "exec/sched/FakeHandleRecord.h"
#include "exec/sched/VIEntryRecord.h"
#include "linker/base/LinkGraphThread.h"
#include "linker/linkclass/DSLinkObj.h"
#include "linker/linkclass/VILinkObj.h"
#include "linker/linkclass/VIPurgeProtection.h"
#include "linker/linkobj/CloseOperation.h"
#include "linker/vihooks/VILifeHooks.h"
#include "linker/vihooks/VITestSet.h"
#include "manager/path/PathManager.h"
#include "manager/report/DebugStream.h"
#include "manager/threads/OccurrenceManager.h"
#include "typedesc/core/dstm/DSTM.h"
#include "vi/VILinkHooks.h"
#include "vi/VirtualInstrument.h"

static const char _rcsid_[] = "";

namespace {

constexpr char kFile[] = "vi/instr";

bool IsStandardKind(int16_t type) {
    return type == 2 || type == 10 || type == 12 || type == 13;
}

bool IsProxy(int16_t type) {
    return type == VirtualInstrument::kPxCallerVI || type == VirtualInstrument::kPxCalleeVI;
}

// Lets through 2, 4 and 6 to 13; 3 and 5 lie in the range but are left out.
bool OnTestSetKind(int16_t type) {
    return type >= 2 && type <= 13 && type != 3 && type != 5;
}

void FreeHandle(UHandle h) {
    if (h)
        DSDisposeHandle(h);
}

// A code block in code memory is a fake handle; any other a plain one.
void FreeCodeHandle(UHandle h) {
    // The fake-handle disposal has to be tried first: its error is the sign that h is a plain
    // handle.
    if (h && DisposeFakeHandle(h) != mgNoErr)
        DSDisposeHandle(h);
}

// The VI whose main data space heads the chain: a clone's source.
VirtualInstrument* ChainOwner(VirtualInstrument* vi) {
    VirtualInstrument* const source = vi->CloneSource();
    return source ? source : vi;
}

DSHeader* HeaderOf(void* ds) {
    return ds ? static_cast<DataSpace*>(ds)->Header() : nullptr;
}

// Takes ds out of the chain behind main; true when it was in it.
bool Unchain(DataSpace* main, DataSpace* ds) {
    // The walk compares successors, so main itself is never taken out. With the chain main, A, B
    // and ds = A, main's word becomes B and A's becomes null.
    for (DSHeader* h = main ? main->Header() : nullptr; h; h = HeaderOf(h->nextDataSpace))
        if (h->nextDataSpace == ds) {
            h->nextDataSpace = ds->Header()->nextDataSpace;
            ds->Header()->nextDataSpace = nullptr;
            return true;
        }
    return false;
}

// The data space's link object goes before the data space, under a close
// operation that keeps the VI's own link object.
void RemoveDataSpaceLinkObj(VirtualInstrument* vi, DataSpace* ds) {
    DSLinkObj* const obj = FindDSLinkObj(ds);
    if (!obj)
        return;
    // Inside a close operation already running the removal simply joins it. Just an operation
    // started here is finished here, so an outer one is not ended early.
    bool const started = !LinkObj::CloseOpInProgress() && LinkObj::StartCloseOp(0, 0, 0) == mgNoErr;
    LinkObj::CloseOperation& op = LinkObj::CloseOperation::gCloseOp;
    // VILinkObj::CanBeRemovedAlone answers false for the protected object. One set by an outer
    // operation is kept.
    if (!op.protectedObj && vi)
        op.protectedObj = vi->GetLinkObj();
    obj->RemoveRecurse();
    if (started)
        LinkObj::FinishCloseOp(0);
}

}  // namespace

void DisposeVIDataSpace(VirtualInstrument* vi, DataSpace* ds) {
    if (!ds)
        return;
    DSHeader* const h = ds->Header();
    ProcessUpdateQueue(ds, vi, 0);
    // What the code set up (the panel data's locks among it) goes with the
    // data space; a parallel one was disposed of so when it left its list.
    CodeDisposeMsg(ds);
    PurgeDSHeaderEvents(ds);
    if (!ds->TypeMap())
        DebugStream(kFile, __LINE__, _rcsid_, kDWarn) << "No typemap for dataspace";
    RemoveDataSpaceLinkObj(vi, ds);
    DataSpaceLife& life = ds->Life();
    // For a clone this is the source's data space, so the clone's own counts as parallel. Without
    // a VI, or when the owner has no data space, ds is treated as the main one and main may be
    // null; the uses of main below depend on the isMain test coming first.
    DataSpace* const main = vi ? ChainOwner(vi)->GetDataBlock() : nullptr;
    bool const isMain = !main || main == ds;
    if (!isMain) {
        Unchain(main, ds);
        // The shared queue and first block stay with the main data space;
        // so does the panel heap.
        if (vi->GetVIType() == VirtualInstrument::kPxCalleeVI || vi->IsClone())
            if (life.updateQueue == main->Life().updateQueue)
                life.updateQueue = nullptr;
        life.firstBlock = nullptr;
        // A panel heap known to the parallel header alone is handed to the main header before the
        // word is cleared.
        if (h->frontPanel && !main->Header()->frontPanel)
            main->Header()->frontPanel = h->frontPanel;
        h->frontPanel = nullptr;
    }
    if (h->occurrence)
        DeallocOccur(h->occurrence);
    h->occurrence = 0;
    // In the other cases the block is not freed here, just forgotten by the line after.
    if (isMain && vi && !vi->GetRemotePanel() && !IsProxy(vi->GetVIType()))
        FreeHandle(life.firstBlock);
    life.firstBlock = nullptr;
    if (h->viEntry.tag == kVIEntryTag)
        DisposeVIEntry(&h->viEntry, h->lockWordOption);
    DisposeExecQ(h->waitQueue);
    h->waitQueue = nullptr;
    if (isMain && h->nextDataSpace) {
        DebugStream(kFile, __LINE__, _rcsid_, kDWarnInternal) << "Parallel Dataspaces not disposed";
        if (vi)
            vi->SetDataBlock(nullptr);
    }
    // Where a clone or proxy callee shared the main queue, the pointer was cleared above, so the
    // main data space keeps its queue.
    DisposeHeapUpdateQueue(life.updateQueue);
    life.updateQueue = nullptr;
    // The code-procedure table leaves with the data space that does not
    // share it with the main one.
    if (isMain || h->codePtrs != main->Header()->codePtrs)
        DisposeVICodePtrs(ds);
    DataSpace::Free(ds);
}

void VIUninitForDispose(VirtualInstrument* vi, int32_t withLinkObjs) {
    AssertLinkGraphThread();
    if (!vi)
        return;
    // The low four bits hold the state: 0x16, for one, masks to 6 and is reported. The report does
    // not stop the disposal.
    uint32_t const state = vi->GetExecState() & 15;
    if (state == 2 || state == 6 || state == 14)
        DebugStream(kFile, __LINE__, _rcsid_, kDWarnInternal) << "Disposing VI without calling Reset on it!";
    // Ends when the count reaches 0, so it relies on each call lowering the count. A VI without a
    // simple name keeps its count.
    if (vi->Identity().GetSimpleName())
        while (vi->GetPurgeProtection() > 0)
            SetPurgeability(vi, 1);
    VIRefDestroy(vi);
    VIServerRelease(vi);
    ProcessUpdateQueue(vi->GetDataBlock(), vi, 0);
    vi->SetVIInstrState(vi->GetVIInstrState() & ~uint32_t{0x1});
    RTVIGoingAway(vi);
    FPPCloseRemotePanels(vi);
    RemoveAllFPObserversOf(vi);
    // From here on a removal that reaches the VI's link object detaches it and leaves the VI to
    // this disposal (see VILinkObjRemoveCore).
    if (withLinkObjs)
        vi->SetVIFlags3(vi->GetVIFlags3() | kVIDisposingWithLinkObjs);
    VIServerRelease(vi);
    // Parked clones go while the data space they were copied from is there.
    if (!vi->IsClone() && vi->GetCloneNameMap())
        if (auto const dispose = gVILinkHooks.disposeAllCloneMapEntries.load())
            dispose(vi);
    if (DataSpace* const ds = vi->GetDataBlock()) {
        DisposeVIDataSpace(vi, ds);
        // Cleared before the retargeting: a VI that is no clone is its own chain owner, so its
        // references move from ds to null and not back to freed memory. A clone's move to the main
        // data space of its source.
        vi->SetDataBlock(nullptr);
        VirtualInstrument* const owner = ChainOwner(vi);
        VIRefsRetarget(owner, ds, owner->GetDataBlock());
    }
    VIReleaseReferences(vi);
    PurgeVIEvents(vi);
    int16_t const type = vi->GetVIType();
    if (IsStandardKind(type) && !vi->IsClone()) {
        if (VIList* const clones = vi->Clones()) {
            if (clones->Size() > 0)
                DebugStream(kFile, __LINE__, _rcsid_, kDWarn) << "there are clones left after disposing DS!!";
            delete clones;
            vi->SetClones(nullptr);
        }
    }
    // IsClone must still answer true after this call: the ownership tests below and in
    // VIFreeRemainingData depend on it, or the clone would free its source's handles.
    if (vi->IsClone())
        vi->CloneVIUninit();
    if (OnTestSetKind(type))
        RemoveFromTestSet(vi);
    // A clone shares the icon, code, type map and probe words with its
    // source, which frees them.
    bool const owns = !vi->IsClone();
    vi->SetIcon(nullptr);
    // This handle and the CPTM are freed for clones too, so a clone must hold its own and not its
    // source's.
    FreeHandle(vi->GetExtraHandle());
    vi->SetExtraHandle(nullptr);
    FreeHandle(vi->GetCPTM());
    vi->SetCPTM(nullptr);
    // A proxy's code handle is dropped without being freed, like a clone's.
    if (owns && !IsProxy(type))
        FreeCodeHandle(vi->GetCodeHandle());
    vi->SetCodeHandle(nullptr);
    if (owns)
        delete vi->GetDSTM();
    vi->SetDSTM(nullptr);
    if (owns)
        FreeHandle(vi->GetProbeWordsHandle());
    vi->SetProbeWordsHandle(nullptr);
}

void VIFreeRemainingData(VirtualInstrument* vi) {
    if (!vi)
        return;
    bool const owns = !vi->IsClone();
    if (vi->IsStandardVI()) {
        auto* const standard = static_cast<StandardVI*>(vi);
        if (UHandle const log = standard->GetDatalogHandle()) {
            // The block is read as an array of handles, and the fourth is freed before the block
            // that holds it. With 8-byte pointers the block must have at least 32 bytes for index
            // 3 to exist.
            if (DSGetHandleSize(log) >= 4 * static_cast<int32_t>(sizeof(UHandle)))
                FreeHandle(reinterpret_cast<UHandle*>(*log)[3]);
            DSDisposeHandle(log);
            standard->SetDatalogHandle(nullptr);
        }
        ReleaseDatalogRec(standard->GetDatalogRec());
        standard->SetDatalogRec(nullptr);
    }
    // A clone's three words are just cleared below. The display name after them is freed for
    // clones as well.
    if (owns) {
        FreeHandle(vi->GetAuxHandle());
        if (Path_t** const path = vi->OwnVIPath())
            FDisposePath(path);
        FreeHandle(vi->GetPathHandle());
    }
    vi->SetAuxHandle(nullptr);
    vi->SetVIPath(nullptr);
    vi->SetPathHandle(nullptr);
    FreeHandle(vi->GetDisplayName());
    vi->SetDisplayNameHandle(nullptr);
    vi->DropResourceReader();
    if (void* const block = vi->GetDisposalBlock())
        DSDisposePtr(static_cast<UPtr>(block));
    vi->SetDisposalBlock(nullptr);
    // A link object still attached here outlives the VI, so it must drop its pointer before the
    // delete; its destructor would otherwise read a deleted VI.
    if (VILinkObj* const obj = vi->GetLinkObj())
        obj->ForgetVI();
    delete vi;
}

void DisposeVIAndLinkObj(VirtualInstrument* vi, int32_t withLinkObjs) {
    AssertLinkGraphThread();
    if (!vi)
        return;
    VIUninitForDispose(vi, withLinkObjs);
    if (withLinkObjs) {
        // The flag set while taking the VI apart makes this call clear both pointers and remove
        // the link object alone, which leaves vi valid for the freeing below.
        if (VILinkObj* const obj = vi->GetLinkObj())
            obj->RemoveRecurse();
        else
            DebugStream(kFile, __LINE__, _rcsid_, kDPrintf) << "No LinkObj for vi";
    }
    VIFreeRemainingData(vi);
}

void DisposeCloneVI(VirtualInstrument* clone) {
    // Set ahead of VIUninitForDispose, which sets it only after several steps. A removal reaching
    // the clone's link object during those steps then does not dispose the clone a second time.
    clone->SetVIFlags3(clone->GetVIFlags3() | kVIDisposingWithLinkObjs);
    DisposeVIAndLinkObj(clone, 1);
}
