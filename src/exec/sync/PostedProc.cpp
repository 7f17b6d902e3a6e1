#include "exec/sync/PostedProc.h"

#include "exec/sched/ElementTracing.h"
#include "exec/sched/ExecAtomics.h"
#include "exec/sched/ExecPosting.h"
#include "exec/sched/ExecSystemNumbers.h"
#include "exec/sched/RunQueue.h"
#include "manager/app/EventQueue.h"
#include "manager/app/WindowManager.h"
#include "manager/path/PathManager.h"
#include "manager/report/DebugStream.h"

static const char _rcsid_[] = "";

namespace {

constexpr char kFile[] = "exec/PostedProc";
// The loop levels of the event loop (WLoopMask).
constexpr int32_t kLoopLevels = 9;
// The call level the procedures are posted with: any nesting from an
// execution thread.
constexpr int32_t kPostCallLevel = 1;
// Words of GetVIRefEventProc's block (offset / 4): the by-name flag (0 asks
// by path) and the VI's path.
constexpr int32_t kVIRefByNameWord = 8;
constexpr int32_t kVIRefPathWord = 9;

enum class Staleness { kValid, kNoProc, kVIGone, kRerun };

Staleness StalenessOf(ExecPostedProcRec const* r) {
    if (!r->proc)
        return Staleness::kNoProc;
    if (r->watching && !ExecWatchedVIOwns(&r->watcher, r->dataSpace))
        return Staleness::kVIGone;
    if (r->runCounter && RelaxedLoad(*r->runCounter) != r->runCount)
        return Staleness::kRerun;
    return Staleness::kValid;
}

// A record whose data space started another run while its element still
// sleeps (no reset aborted it) would leave the element asleep for good:
// its handler fires with the time-out flag, so that it resumes and sees
// the error. An element a reset aborted is the reset's.
void WakeRerunElement(ExecPostedProcRec const* r) {
    ExecPostedProcPB const* const b = r->block;
    QElement const* const e = b ? b->element : nullptr;
    if (e && RelaxedLoad(e->abort) == 0 && b->handler)
        FireOccurHdlr(static_cast<OccHandler>(b->handler));
}

void DropStale(ExecPostedProcRec* r, Staleness why) {
    if (why == Staleness::kRerun)
        WakeRerunElement(r);
    ExecPostedProcRec::ReleasePB(r);
}

int32_t PostedHandler(intptr_t r, intptr_t, intptr_t, intptr_t) {
    return ExecPostedProcRec::Handler(reinterpret_cast<ExecPostedProcRec*>(r));
}

int32_t PostedHandlerFilter(intptr_t r, intptr_t, intptr_t, intptr_t) {
    return ExecPostedProcRec::HandlerFilter(reinterpret_cast<ExecPostedProcRec const*>(r)) ? 1 : 0;
}

// Levels 1, 7 and 8 run at once only from the root of the event loop.
bool NeedsRootLevel(int32_t level) {
    return level == 1 || level == 7 || level == 8;
}

bool RunsNow(ExecContext const* c, int32_t level, ExecPostedProcRec const* r) {
    return c && c->system == kUISystem && !ExecLoopMaskIsBusy(WLoopMask(level)) &&
           (!NeedsRootLevel(level) || WIsAtRootLevel()) && !ExecPostedProcRec::HandlerFilter(r);
}

int32_t RunNow(ExecContext* c, QElement* e, ExecPostedProcPB* b, ExecPostedProcRec* r) {
    if (e != RelaxedLoad(c->current))
        DebugStream(kFile, __LINE__, _rcsid_, kDAbort) << "Wrong execution context for queue element!";
    void* const saved = c->externalCall;
    c->externalCall = e;
    int32_t const result = r->proc(b);
    c->externalCall = saved;
    if (result == 0) {
        ExecPostedProcRec::ReleasePB(r);
        if (e == RelaxedLoad(c->current))
            return 0;
        EnQProtected(c->runQueue, e);
        return 1;
    }
    StopElementTracing(e);
    OnOccurrence(static_cast<OccHandler>(b->handler), 1);
    return result;
}

}  // namespace

int32_t ExecPostedProcRec::Post(DSHeader* ds, ExecPostedProcPB* b, int32_t selector, int32_t level) {
    if (!b || !b->element) {
        DebugStream(kFile, __LINE__, _rcsid_, kDWarn) << "posted procedure without a block or an element";
        return 0;
    }
    QElement* const e = b->element;
    ExecContext* const c = RelaxedLoad(e->owner);
    ExecPostedProcRec* const r = AcquirePB(b, ExecSelectedPostedProc(selector), static_cast<Occurrence>(b->occurrence), ds);
    b->record = r;
    // Nothing to run (no memory, no procedure): the caller finds no record
    // in the block and its element goes on.
    if (!r || !r->proc) {
        ReleasePB(r);
        b->record = nullptr;
        return 0;
    }
    bool const forcePost = level < 0;
    if (forcePost)
        level &= 0x7FFFFFFF;
    if (level >= kLoopLevels) {
        DebugStream(kFile, __LINE__, _rcsid_, kDWarn) << "posted procedure at unknown loop level " << level;
        level = 0;
    }
    if (!forcePost && RunsNow(c, level, r))
        return RunNow(c, e, b, r);
    StopElementTracing(e);
    OnOccurrence(static_cast<OccHandler>(b->handler), 1);
    if (MgErr err = ExecPostUserProc(PostedHandler, 0, level, reinterpret_cast<intptr_t>(r), 0, 0, 0,
                                     kPostCallLevel, PostedHandlerFilter)) {
        // Never posted: the element wakes at once and sees the time-out.
        DebugStream(kFile, __LINE__, _rcsid_, kDWarn) << "posted procedure could not be posted: " << err;
        b->record = nullptr;
        ReleasePB(r);
        FireOccurHdlr(static_cast<OccHandler>(b->handler));
    }
    return 1;
}

int32_t ExecPostedProcRec::Handler(ExecPostedProcRec* r) {
    if (!r)
        return 0;
    if (Staleness const why = StalenessOf(r); why != Staleness::kValid) {
        DropStale(r, why);
        return 0;
    }
    int32_t const result = r->proc(r->block);
    if (result != 0)
        return result;
    Staleness const why = StalenessOf(r);
    if (why != Staleness::kValid) {
        DropStale(r, why);
        return 0;
    }
    if (r->occurrence)
        SignalDone(r);
    ReleasePB(r);
    return 0;
}

bool ExecPostedProcRec::HandlerFilter(ExecPostedProcRec const* r) {
    if (!r || !r->proc || !r->block || r->proc != ExecSelectedPostedProc(kGetVIRefEventSelector))
        return false;
    if (ExecPostedProcPBWord(r->block, kVIRefByNameWord) != 0)
        return false;
    auto const path = reinterpret_cast<Path_t**>(ExecPostedProcPBWord(r->block, kVIRefPathWord));
    unsigned char name[256] = {};
    if (!path || FNamePtr(path, name) != mgNoErr || name[0] == 0)
        return false;
    VirtualInstrument const* const vi = ExecFindVIByName(name);
    return vi && (ExecVIFlags5(vi) & kVIFlag5Disposing) != 0;
}

void ExecPostedProcRec::SignalDone(ExecPostedProcRec* r) {
    if (!r || !r->occurrence) {
        DebugStream(kFile, __LINE__, _rcsid_, kDWarn) << "no occurrence";
        return;
    }
    if (MgErr err = Occur(r->occurrence))
        DebugStream(kFile, __LINE__, _rcsid_, kDWarn) << "PostedProc's Occur failed. Error: " << err;
}

bool ExecPostedProcPBIsValid(ExecPostedProcRec const* r) {
    return r && StalenessOf(r) == Staleness::kValid;
}
