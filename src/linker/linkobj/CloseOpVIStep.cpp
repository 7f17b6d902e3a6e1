// The close operation's VI step: the VIs among the queued objects are
// stopped before anything is deleted, and the savable objects that appear
// meanwhile are purged.

#include <vector>

#include "context/app/ZBContext.h"
#include "exec/sched/VIExecState.h"
#include "linker/linkobj/CloseOperation.h"
#include "linker/linkobj/LinkObjQueue.h"
#include "linker/linkobj/LinkRef.h"
#include "linker/vihooks/VILifeHooks.h"
#include "manager/report/DebugStream.h"
#include "vi/VirtualInstrument.h"

static const char _rcsid_[] = "";

namespace {

constexpr char kModule[] = "linker/CloseOperation";

CloseOpVIHooks gCloseOpVIHooks;

VirtualInstrument* QueuedVI(LinkObj* obj) {
    return CloseOpVIOf(obj);
}

bool Runs(LinkObj* obj) {
    VirtualInstrument* const vi = QueuedVI(obj);
    return vi && IsRunningState(VIExecStateOf(vi));
}

void Swap(LinkObjList& list, int32_t a, int32_t b) {
    LinkObj* const t = list[a];
    list[a] = list[b];
    list[b] = t;
}

// Starts the leak proofer unless it runs already; finishes what it started.
class LeakProofScope {
public:
    LeakProofScope() : m_active(!LinkObj::LeakProofer::gLeakProofer.IsRunning()) {
        if (m_active)
            LinkObj::LeakProofer::gLeakProofer.Start(0);
    }
    ~LeakProofScope() {
        if (m_active)
            LinkObj::LeakProofer::gLeakProofer.Finish();
    }
    LeakProofScope(LeakProofScope const&) = delete;
    LeakProofScope& operator=(LeakProofScope const&) = delete;

    bool Active() const { return m_active; }

private:
    bool m_active;
};

}  // namespace

CloseOpVIHooks& GetCloseOpVIHooks() {
    return gCloseOpVIHooks;
}

VirtualInstrument* CloseOpVIOf(LinkObj const* obj) {
    auto const viOf = gCloseOpVIHooks.viOf.load();
    return viOf ? viOf(obj) : nullptr;
}

void LinkObj::CloseOperation::StopQueuedVIs(LinkObjQueue* queue) {
    LeakProofScope const scope;
    while (LinkObj* obj = queue->Pop())
        if ((obj->InheritsFrom(kLinkObjVI) ? viList : otherList).Insert(obj, LinkObjList::kEnd) != mgNoErr)
            obj->SetCloseOpQueued(0);

    // Each VI is asked to stop; one that will not is moved behind the others
    // and asked again later, and only the last one asked is stopped by force.
    LinkObjList survivors;
    int32_t const n = viList.Size();
    int32_t j = 0;
    for (int32_t i = 0; i < n;) {
        if (!Runs(viList[i])) {
            ++i;
            continue;
        }
        j = j > i + 1 ? j : i + 1;
        AbortVIForClose(QueuedVI(viList[i]), 1);
        if (!Runs(viList[i])) {
            ++i;
            continue;
        }
        if (j < n) {
            Swap(viList, i, j);
            ++j;
            continue;
        }
        j = i + 1;
        if (j < n)
            Swap(viList, i, i + 1);
        AbortVIForClose(QueuedVI(viList[i]), 2);
        if (Runs(viList[i])) {
            DebugStream(kModule, __LINE__, _rcsid_, kDPrintf)
                << "THE VI " << viList[i]->Identity() << " WON'T DIE!!!";
            survivors.Insert(viList[i], LinkObjList::kEnd);
        }
        ++i;
    }
    HoldBack(survivors);

    for (LinkObjList* list : {&viList, &otherList}) {
        for (int32_t i = 0; i < list->Size(); ++i)
            if ((*list)[i]->CloseOpQueued())
                queue->Push((*list)[i]);
        list->Clear();
    }

    LinkObjList leaked;
    LeakProofer::gLeakProofer.Collect(&leaked, scope.Active());
    for (int32_t i = 0; i < leaked.Size(); ++i)
        leaked[i]->Purge(0, 1);
}

void LinkObj::CloseOperation::HoldBack(LinkObjList const& survivors) {
    // A VI whose code may still run keeps what it holds: its refees, its
    // data space and panel heap, and theirs.
    std::vector<LinkObj*> pending;
    for (int32_t i = 0; i < survivors.Size(); ++i)
        pending.push_back(survivors[i]);
    while (!pending.empty()) {
        LinkObj* const obj = pending.back();
        pending.pop_back();
        if (!obj->CloseOpQueued())
            continue;
        obj->SetCloseOpQueued(0);
        heldBack.Insert(obj, LinkObjList::kEnd);
        for (LinkRef* ref : obj->GetRefs())
            if (LinkObj* refee = ref->GetRefee())
                pending.push_back(refee->GetRealLinkObj());
        if (auto const viParts = gCloseOpVIHooks.viParts.load()) {
            LinkObj* ds = nullptr;
            LinkObj* heap = nullptr;
            viParts(obj, &ds, &heap);
            if (ds)
                pending.push_back(ds);
            if (heap)
                pending.push_back(heap);
        }
    }
}

MgErr AbortVIForClose(VirtualInstrument* vi, int32_t mode) {
    if (!vi)
        return mgArgErr;
    if (!IsRunningState(VIExecStateOf(vi)))
        return mgNoErr;
    if (mode != 2 && VIHasReferences(vi))
        return mgNoErr;
    ZBContext* const context = vi->GetContext();
    DataSpace* const ds = vi->GetDataBlock();
    if (context && ds) {
        context->ResetVI(ds, 0);
        context->ResetVI(ds, 1);
    }
    return mgNoErr;
}
