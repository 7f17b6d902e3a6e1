#include "linker/linkclass/ParallelDataSpaces.h"

#include <cstring>

#include "exec/code/CodeMessages.h"
#include "exec/code/VICodeProcs.h"
#include "exec/code/VICodePtrs.h"
#include "exec/dataspace/DataSpace.h"
#include "exec/dataspace/DataSpaceData.h"
#include "exec/kernel/CodeInitCodePtrs.h"
#include "linker/base/LinkGraphThread.h"
#include "linker/linkclass/DSLinkObj.h"
#include "linker/linkclass/VIDisposal.h"
#include "linker/linkclass/VILinkObj.h"
#include "linker/linkclass/VIPurgeProtection.h"
#include "linker/vihooks/VIDataSpaceInit.h"
#include "linker/vihooks/VILifeHooks.h"
#include "manager/memory/MemoryManager.h"
#include "manager/report/DebugStream.h"
#include "vi/VirtualInstrument.h"

static const char _rcsid_[] = "";

namespace {

constexpr char kFile[] = "linker/linker";
// Bits of a table-A entry's lowest byte that a parallel data space takes
// over from the VI's own.
constexpr uint32_t kTableACopiedBits = 0x18;

VirtualInstrument* OwnerOf(DataSpace* ds) {
    return ds && ds->Header() ? static_cast<VirtualInstrument*>(ds->Header()->vi) : nullptr;
}

DSHeader* HeaderOf(void* ds) {
    return ds ? static_cast<DataSpace*>(ds)->Header() : nullptr;
}

// Appends ds at the end of the chain that starts at main.
void AppendToChain(DataSpace* main, DataSpace* ds) {
    DSHeader* last = main->Header();
    while (DSHeader* const next = HeaderOf(last->nextDataSpace))
        last = next;
    last->nextDataSpace = ds;
    ds->Header()->nextDataSpace = nullptr;
}

// Takes ds out of the chain that starts at main, so that no walk over the
// chain reaches it once it is freed.
void UnlinkFromChain(DataSpace* main, DataSpace* ds) {
    for (DSHeader* h = main ? main->Header() : nullptr; h; h = HeaderOf(h->nextDataSpace))
        if (h->nextDataSpace == ds) {
            h->nextDataSpace = ds->Header()->nextDataSpace;
            ds->Header()->nextDataSpace = nullptr;
            return;
        }
}

// A proxy caller's extra data space: a copy of the main one that shares its
// code-procedure table, at the end of its chain.
DataSpace* NewChainedDS(VirtualInstrument* vi, DataSpace* main, void* owner) {
    MgErr err = mgNoErr;
    DataSpace* const ds = CloneDataSpace(&err, vi, main);
    if (!ds)
        return nullptr;
    ds->Header()->parallelOwner = owner;
    ds->Header()->codePtrs = main->Header()->codePtrs;
    AppendToChain(main, ds);
    return ds;
}

// A clone's own data space, copied from the source's main one, with a
// code-procedure table of its own holding the same procedures.
DataSpace* CloneOwnDS(VirtualInstrument* clone, DataSpace* main) {
    MgErr err = mgNoErr;
    DataSpace* const ds = CloneDataSpace(&err, clone, main);
    if (!ds)
        return nullptr;
    if (auto const* const table = static_cast<VICodePtrs const*>(main->Header()->codePtrs)) {
        void* const own = DSNewPClr(sizeof(VICodePtrs));
        if (!own) {
            DataSpace::Free(ds);
            return nullptr;
        }
        std::memcpy(own, table, sizeof(VICodePtrs));
        ds->Header()->codePtrs = own;
    }
    return ds;
}

// A clone of the VI with a data space of its own; null when either fails.
DataSpace* NewCloneDS(VirtualInstrument* vi, DataSpace* main, void* cloneArg, int32_t cloneFlag, void* owner) {
    auto const* const id = static_cast<LinkIdentity const*>(cloneArg);
    VirtualInstrument* const clone = vi->CreateClone(id ? *id : vi->Identity(), cloneFlag);
    if (!clone)
        return nullptr;
    // The copy names the source's data space and link object; the clone
    // gets its own data space here and its own link object from the caller.
    clone->SetLinkObj(nullptr);
    clone->SetDataBlock(nullptr);
    DataSpace* const ds = CloneOwnDS(clone, main);
    if (!ds) {
        DisposeVIAndLinkObj(clone, 0);
        return nullptr;
    }
    clone->SetDataBlock(ds);
    ds->Header()->parallelOwner = owner;
    SetPurgeability(clone, 0);
    return ds;
}

// From index 1 on, the new entries take bits 0x18 of the VI's entries.
void CopyTableABits(DSHeader* to, DSHeader const* from) {
    if (!to->tableA || !from->tableA)
        return;
    auto* const dst = static_cast<uint32_t*>(to->tableA);
    auto const* const src = static_cast<uint32_t const*>(from->tableA);
    for (int32_t i = 1; i < to->tableACount && i < from->tableACount; ++i)
        dst[i] = (dst[i] & ~kTableACopiedBits) | (src[i] & kTableACopiedBits);
}

}  // namespace

DataSpace* NewParallelDS(VirtualInstrument* vi, DSLinkObj* dsObj, void* cloneArg, int32_t cloneFlag, void* owner) {
    AssertLinkGraphThread();
    DataSpace* const main = vi ? vi->GetDataBlock() : nullptr;
    if (!main)
        return nullptr;
    if (!dsObj && !(dsObj = FindDSLinkObj(main)))
        return nullptr;
    bool const proxy = vi->GetVIType() == VirtualInstrument::kPxCallerVI;
    DataSpace* const ds =
        proxy ? NewChainedDS(vi, main, owner) : NewCloneDS(vi, main, cloneArg, cloneFlag, owner);
    if (!ds)
        return nullptr;
    dsObj->AddMultiPubDS(ds);
    InitDataSpace(ds);
    InitVICodePtrs(ds);
    if (!proxy) {
        CodeConstantMsg(ds);
        NormalVILoadProc(ds->Header());
    }
    CopyTableABits(ds->Header(), main->Header());
    return ds;
}

// Nothing of ds is read before it is known to be in the list: a data space
// disposed before is no longer there, and its memory is gone.
void DisposeParallelDS(DataSpace* ds, DSLinkObj* dsObj) {
    AssertLinkGraphThread();
    if (!dsObj) {
        VirtualInstrument* const vi = OwnerOf(ds);
        VirtualInstrument* const source = vi && vi->IsClone() ? vi->CloneSource() : vi;
        dsObj = source ? FindDSLinkObj(source->GetDataBlock()) : nullptr;
        if (!dsObj) {
            DebugStream(kFile, __LINE__, _rcsid_, kDAbort) << "DisposeParallelDS: couldn't find LinkObj";
            return;
        }
    }
    if (!ds || dsObj->GetMultiPubList().Find(ds) < 0) {
        DebugStream(kFile, __LINE__, _rcsid_, kDPrintf) << "--NOT FOUND IN mpl DS = " << static_cast<void const*>(ds);
        return;
    }
    VirtualInstrument* const owner = OwnerOf(ds);
    CodeDisposeMsg(ds);
    dsObj->RemoveMultiPubDS(ds);
    if (owner && owner->IsClone()) {
        VILinkObj* const obj = owner->GetLinkObj();
        if (obj && LinkObjIsQueuedForClose(obj)) {
            obj->SetDisposeCloneVI(true);
            if (void* const ref = owner->GetThisVIRef())
                VIRefDestroyMessage(static_cast<MagicCookie_t>(reinterpret_cast<uintptr_t>(ref)));
            return;
        }
        DisposeCloneVI(owner);
        return;
    }
    // Walks over the chain (the default procedures, profiling, the next
    // parallel data space) must not reach the freed data space.
    UnlinkFromChain(owner ? owner->GetDataBlock() : nullptr, ds);
    DisposeVIDataSpace(owner, ds);
}
