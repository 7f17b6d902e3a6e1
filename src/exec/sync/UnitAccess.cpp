#include "exec/sync/UnitAccess.h"

#include <algorithm>
#include <vector>

#include "exec/sched/ElementTracing.h"
#include "exec/sched/ExecAtomics.h"
#include "exec/sched/ExecQueue.h"
#include "exec/sched/RunQueue.h"
#include "manager/memory/MemoryManager.h"
#include "manager/report/DebugStream.h"
#include "manager/threads/ThreadManager.h"

static const char _rcsid_[] = "";

namespace {

constexpr char kFile[] = "exec/UnitAccess";

bool Tagged(UnitAccessRec const* u) {
    if (u->tag == kUnitAccessTag)
        return true;
    DebugStream(kFile, __LINE__, _rcsid_, kDWarn) << "bad Unit Access Record pointer";
    return false;
}

// 0 when the element now holds the unit (or already did), else it waits.
int32_t Acquire(UnitAccessRec* u, QElement* e) {
    if (RelaxedLoad(e->abort) == 1)
        return kUnitProceed;
    ThMutexLock lock(u->rights);
    if (!u->owner)
        u->owner = e;
    if (u->owner == e)
        return kUnitProceed;
    StopElementTracing(e);
    EnQUnprotected(u->waiting, e);
    return kUnitWait;
}

void StopWaiting(UnitAccessRec* u, QElement* e) {
    int32_t removed;
    {
        ThMutexLock lock(u->rights);
        removed = RemQUnprotected(u->waiting, e);
    }
    if (removed)
        EnQRunQ(e);
}

void Release(UnitAccessRec* u, QElement* e) {
    QElement* next = nullptr;
    bool held;
    {
        ThMutexLock lock(u->rights);
        held = u->owner == e;
        if (held)
            u->owner = nullptr;
        if (!u->owner)
            u->owner = next = DeQUnprotected(u->waiting);
    }
    if (!held)
        DebugStream(kFile, __LINE__, _rcsid_, kDPrintf)
            << "qe " << static_cast<void const*>(e) << " releasing unit access it does not have";
    if (next)
        EnQRunQ(next);
}

void DisposeParts(UnitAccessRec* u) {
    DisposeExecQ(u->waiting);
    ThMutexDestroy(u->rights);
    u->tag = 0;
    DSDisposePtr(reinterpret_cast<UPtr>(u));
}

}  // namespace

extern "C" UnitAccessRec* NewUnitAccessRec(int32_t size) {
    if (size < kUnitAccessMinSize)
        return nullptr;
    auto const bytes = std::max<uint32_t>(static_cast<uint32_t>(size), sizeof(UnitAccessRec));
    auto* const u = reinterpret_cast<UnitAccessRec*>(DSNewPClr(bytes));
    if (!u)
        return nullptr;
    if (NewExecQ(&u->waiting, kExecQMaxLevels) != mgNoErr || ThMutexCreate(&u->rights, "UnitRights") != mgNoErr) {
        DisposeParts(u);
        return nullptr;
    }
    u->tag = kUnitAccessTag;
    return u;
}

extern "C" void DisposeUnitAccessRec(UnitAccessRec* u) {
    if (!u)
        return;
    Tagged(u);
    DisposeParts(u);
}

extern "C" int32_t UnitAccess(UnitAccessRec* u, QElement* e, int32_t fn) {
    if (!u || !Tagged(u))
        return kUnitDone;
    if (!e) {
        DebugStream(kFile, __LINE__, _rcsid_, kDWarn) << "UnitAccess without an element";
        return kUnitDone;
    }
    switch (fn) {
    case kUnitAcquire:
        return Acquire(u, e);
    case kUnitStopWaiting:
        StopWaiting(u, e);
        return kUnitDone;
    case kUnitRelease:
        Release(u, e);
        return kUnitDone;
    default:
        DebugStream(kFile, __LINE__, _rcsid_, kDWarn) << "bad fn in UnitAccess";
        return kUnitDone;
    }
}

extern "C" void ReleaseUnitWaiters(UnitAccessRec* u) {
    if (!u || !Tagged(u))
        return;
    std::vector<QElement*> woken;
    {
        ThMutexLock lock(u->rights);
        while (QElement* e = DeQUnprotected(u->waiting))
            woken.push_back(e);
    }
    for (QElement* e : woken) {
        ExecContext* const caller = e->callerContext;
        if (caller && caller->runQueue)
            EnQProtected(caller->runQueue, e);
        else
            EnQRunQ(e);
    }
}
