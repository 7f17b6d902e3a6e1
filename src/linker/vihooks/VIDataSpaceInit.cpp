#include "linker/vihooks/VIDataSpaceInit.h"

#include <atomic>

#include "exec/code/CodeBlock.h"
#include "exec/dataspace/DataSpace.h"
#include "exec/sched/ExecAtomics.h"
#include "exec/sched/ExecQueue.h"
#include "exec/sched/ExecVIServices.h"
#include "exec/dataspace/PanelFlags.h"
#include "exec/sched/VIEntryRecord.h"
#include "linker/vihooks/VILifeHooks.h"
#include "manager/report/DebugStream.h"
#include "manager/threads/OccurrenceManager.h"
#include "vi/VirtualInstrument.h"

static const char _rcsid_[] = "";

namespace {

constexpr char kFile[] = "vi/instr";

// The execution systems of this engine always run threads of their own.
constexpr uint8_t kThreadedApp = 1;

constexpr uint32_t kPanelFlag1 = 0x8000;     // viFlags
constexpr uint32_t kPanelFlag2 = 0x40;       // viFlags
constexpr uint32_t kPanelFlag3 = 0x1000000;  // viFlags2
constexpr uint32_t kDebugByteFlag = 0x1000;  // viFlags
constexpr uint32_t kHasPanelFlag = 0x40000;  // viFlags
constexpr uint32_t kHasPanelFlag3 = 0x1;     // viFlags3

std::atomic<uint32_t> uniqeID{1};

// Links ds right behind main and takes over its shared first block.
void ChainBehind(DataSpace* main, DataSpace* ds) {
    DSHeader* const mh = main->Header();
    ds->Header()->nextDataSpace = mh->nextDataSpace;
    mh->nextDataSpace = ds;
    ds->Life().firstBlock = main->Life().firstBlock;
    if (!ds->Life().firstBlock)
        DebugStream(kFile, __LINE__, _rcsid_, kDWarn) << "cloning an uninitialized DataSpace!";
}

void SetPanelSide(VirtualInstrument* vi, DataSpace* ds) {
    DSHeader* const h = ds->Header();
    DataSpaceLife& life = ds->Life();
    uint32_t const flags = vi->GetVIFlags();
    life.debugByte = (flags & kDebugByteFlag) ? 1 : 0;
    life.panelFlags = static_cast<uint8_t>(((flags & kPanelFlag1) ? 0x1 : 0) | ((flags & kPanelFlag2) ? 0x2 : 0) |
                                           ((vi->GetVIFlags2() & kPanelFlag3) ? 0x4 : 0));
    if (UHandle const heap = vi->GetPanelHeap()) {
        h->frontPanel = heap;
        life.hasPanel = 1;
    } else if ((flags & kHasPanelFlag) || (vi->GetVIFlags3() & kHasPanelFlag3)) {
        life.hasPanel = 1;
    } else {
        life.hasPanel = FPPHasPanel(vi) ? 1 : 0;
    }
    if (!life.updateQueue && kThreadedApp)
        life.updateQueue = NewHeapUpdateQueue(kUpdateQueueEntries);
}

}  // namespace

uint32_t NextDataSpaceUniqueID() {
    return uniqeID.load();
}

void InitDataSpace(DataSpace* ds) {
    DSHeader* const h = ds ? ds->Header() : nullptr;
    auto* const vi = h ? static_cast<VirtualInstrument*>(h->vi) : nullptr;
    if (!vi) {
        DebugStream(kFile, __LINE__, _rcsid_, kDWarn) << "InitDataSpace: no ds/vi!";
        return;
    }
    RelaxedStore(h->initialized, 0);
    h->threaded = kThreadedApp;
    DataSpace* const main = vi->GetDataBlock();
    if (vi->GetVIType() == VirtualInstrument::kPxCalleeVI && main && main != ds) {
        ChainBehind(main, ds);
        ds->Life().updateQueue = main->Life().updateQueue;
    } else {
        VirtualInstrument* const source = vi->CloneSource();
        if (source && source->GetDataBlock() && source->GetDataBlock() != ds)
            ChainBehind(source->GetDataBlock(), ds);
        SetPanelSide(vi, ds);
    }
    h->dataSpace = ds;
    h->topElement.ds = h;
    h->topElement.index = 1;
    h->ownPriority = static_cast<uint8_t>(vi->GetPriority() & 0xFF);
    h->priority = h->ownPriority;
    // The path the VI was loaded from, which "Current VI's Path" gives.
    h->viPath = vi->Identity().GetPath();
    h->runCounter = 0;
    h->traceRunCount = 0;
    uint32_t const state = vi->GetVIInstrState();
    ds->Life().panelState = static_cast<uint8_t>(((state & 0x20) ? 0x1 : 0) | ((state & 0x8000) ? 0x2 : 0));
    ds->Life().firstRun = 1;
    DSRecomputePanelFlags(ds);
    h->uniqueId = uniqeID.fetch_add(1);
    h->elementRunQueues = nullptr;
    bool const subroutine = (vi->GetVIFlags() & kVIFlagSubroutine) != 0;
    h->lockWordOption = subroutine ? 1 : 0;
    bool const entryMade = InitVIEntry(&h->viEntry, subroutine ? 1 : 0) == mgNoErr;
    h->viEntry.element.ds = h;
    h->viEntry.element.index = 2;
    if (!subroutine) {
        // A data space initialised again keeps the queue it has.
        if (!h->waitQueue && NewExecQ(&h->waitQueue, 1) != mgNoErr)
            h->waitQueue = nullptr;
        if (!entryMade || !h->waitQueue)
            vi->SetVIFlags(vi->GetVIFlags() | kVIFlagCodeUnusable);
    }
    UHandle const code = vi->GetCodeHandle();
    int32_t codeSize = 0;
    h->codeBase = reinterpret_cast<uintptr_t>(code ? CodeBlockOf(code, &codeSize) : nullptr);
    h->verifier = kDataSpaceTag;
    h->occurrence = AllocOccur();
}

int32_t IsDataSpaceOfVI(VirtualInstrument* vi, DataSpace* ds) {
    if (!vi || !ds)
        return 0;
    for (auto* d = vi->GetDataBlock(); d; d = d->Header() ? static_cast<DataSpace*>(d->Header()->nextDataSpace) : nullptr)
        if (d == ds)
            return 1;
    return 0;
}
