// What the VI-call benchmarks share: the engine's parts a call needs, a
// context of its own and an idle VI in it with its data space, kept in
// memory for the run.
#pragma once

#include "BenchSupport.h"
#include "context/app/ZBContext.h"
#include "context/app/ZBContextBinding.h"
#include "exec/dataspace/DataSpace.h"
#include "linker/LinkerServices.h"
#include "linker/base/LinkBuckets.h"
#include "manager/threads/OccurrenceManager.h"
#include "server/tcp/server/TSBodyRequest.h"
#include "server/vis/VIServerStart.h"
#include "typedesc/builtin/TDTable.h"
#include "typedesc/core/dstm/DSTM.h"
#include "vi/VIExecServices.h"
#include "vi/VirtualInstrument.h"

inline void StartCallEngineParts(FirstErr& setUp) {
    EnsureStartUpThread();
    InstallLinkerServices();
    if (!IsTDTableAllocated())
        setUp.Note("InitTDTable", InitTDTable());
    setUp.Note("CreateLinkBuckets", CreateLinkBuckets() ? 0 : 1);
    setUp.Note("InitOccurrences", InitOccurrences());
    setUp.Note("VIServerRefsStart", VIServerRefsStart());
    InstallVIExecServices();
    InstallVIServerServices();
    InstallTSRequestKinds();
}

// A context on the local host, held, whose calls the behaviour runs (the
// context takes it).
inline ZBContext* NewCallContext(unsigned char const* name, TargetExecBehavior* behavior, FirstErr& setUp) {
    ZBContextBindingHolder binding(new LocalHostBinding(nullptr));
    auto* const context = new ZBContext(nullptr, name, binding, 0, 0, nullptr);
    context->AddRef();
    TargetExecBehavior* holder = behavior;
    setUp.Note("SetTargetExecBehavior", context->SetTargetExecBehavior(&holder, 0));
    return context;
}

// An idle standard VI of the context with the pane, the VI flags added and
// a default data space, never purged.
inline VirtualInstrument* NewCallVI(unsigned char const* name, ZBContext* context, TDR const& pane, uint32_t flags,
                                    FirstErr& setUp) {
    VirtualInstrument* const vi =
        NewVIOfType(VirtualInstrument::kStandardVI, LinkIdentity(name, context, nullptr, LinkIdentity::kArchiveUnknown));
    vi->SetExecState(1);
    vi->SetConPaneTD(pane);
    vi->SetVIFlags(vi->GetVIFlags() | flags);
    MgErr err = mgNoErr;
    DataSpace* const ds = DataSpace::CreateDefault(&err, vi, 8, 1024, new DSTM);
    setUp.Note("DataSpace::CreateDefault", ds ? 0 : err ? err : 2);
    vi->SetDataBlock(ds);
    vi->PurgeProtection().store(1);
    return vi;
}
