// The steps of a good and bad state recalculation on a real error object
// (the object whose GetRealLinkObjForErrReport is itself): the one-shot
// test of the own state, and the start, recalculation and finish steps
// around a change that may make many objects good or bad. The knowledge
// of what is bad below is kept by the classes that pass news upward.

#include "linker/core/LinkGraphThread.h"
#include "linker/core/LinkObj.h"
#include "manager/report/DebugStream.h"

static const char _rcsid_[] = "";

namespace {

constexpr char kModule[] = "editor/BadLinkerObjs";

LinkObjBadEnum StateOf(bool bad) {
    return bad ? kLinkObjBad : kLinkObjGood;
}

}  // namespace

bool LinkObj::SetSelfErrorsCORE(std::set<LinkObj*>*, bool* selfFlag) const {
    if (selfFlag)
        *selfFlag = false;
    return false;
}

MgErr LinkObj::ReactInternallyToPossibleSelfStateChange(LinkObjBadEnum) {
    return mgNoErr;
}

MgErr LinkObj::ReactInternallyToPossibleSubObjStateChange(LinkObj*, LinkObjBadEnum) {
    return mgNoErr;
}

MgErr LinkObj::TellRefersThatSubObjStateChanged(LinkObj*, LinkObjBadEnum) {
    return mgNoErr;
}

MgErr LinkObj::SubObjBecameBad(LinkObj*) {
    return mgNoErr;
}

MgErr LinkObj::SubObjBecameGood(LinkObj*) {
    return mgNoErr;
}

int32_t LinkObj::TryFixRecursion() const {
    // Only VIs allow recursion; the base has nothing to fix.
    return 0;
}

// Collects into locals and then moves the set into the report, so the stored verdict is replaced
// in one go rather than added to. The report drops except from the set.
MgErr LinkObj::SetSelfErrors(LinkObj* except) {
    std::set<LinkObj*> badSubObjs;
    bool selfFlag = false;
    bool const selfBad = SetSelfErrorsCORE(&badSubObjs, &selfFlag);
    m_errReport.SetSelfErrors(selfBad, selfFlag, std::move(badSubObjs), except);
    return mgNoErr;
}

// Compares the state before and after a fresh self check and tells the referrers only about a
// difference. An object that was bad and now checks out good sends kLinkObjGood; one that was bad
// and stays bad sends nothing.
MgErr LinkObj::TestIfSelfChangedGoodBadState(LinkObj* obj, LinkObj* except) {
    AssertLinkGraphThread();
    if (obj->GetRealLinkObjForErrReport() != obj)
        DebugStream(kModule, __LINE__, _rcsid_, kDAbort)
            << "Can only call LinkObj::TestIfSelfChangedGoodBadState on real error objects";
    // A pending recalculation ends with its own self check in FinishLinkObjErrRecalculation, so
    // none is made here in the middle of it.
    if (obj->HasDynFlags(kLinkObjRecalcPending | kLinkObjFrozen))
        return mgNoErr;
    bool const wasBad = obj->IsBad(nullptr);
    MgErr err = obj->SetSelfErrors(except);
    // The reaction is handed the state from before the check, whereas the referrers below are told
    // the new one.
    if (!err)
        err = obj->ReactInternallyToPossibleSelfStateChange(StateOf(wasBad));
    bool const isBad = obj->IsBad(nullptr);
    if (!err && isBad != wasBad)
        return obj->TellRefersThatSubObjStateChanged(obj, StateOf(isBad));
    return err;
}

// Opens a recalculation. The caller keeps wasBad, makes its change, calls
// RecalculateSetOfBadSubObjs to take the pending mark off, and passes wasBad to
// FinishLinkObjErrRecalculation.
MgErr LinkObj::StartLinkObjErrRecalculation(LinkObj* obj, bool* wasBad) {
    AssertLinkGraphThread();
    bool const bad = obj->IsBad(nullptr);
    if (wasBad)
        *wasBad = bad;
    if (obj->GetRealLinkObjForErrReport() != obj) {
        DebugStream(kModule, __LINE__, _rcsid_, kDAbort)
            << "Can only call LinkObj::StartLinkObjErrRecalculation on real error objects";
        return bogusError;
    }
    if (obj->HasDynFlags(kLinkObjFrozen))
        return mgNoErr;
    // A bad object is reported as good first, so the finish step can report it as bad anew. An
    // error here does not stop the mark and the reset; it is returned after them.
    MgErr const err = bad ? obj->TellRefersThatSubObjStateChanged(obj, kLinkObjGood) : mgNoErr;
    obj->SetDynFlags(kLinkObjRecalcPending);
    obj->m_errReport.Reset();
    return err;
}

MgErr LinkObj::RecalculateSetOfBadSubObjs() {
    LinkObj* const real = GetRealLinkObjForErrReport();
    if (!real) {
        DebugStream(kModule, __LINE__, _rcsid_, kDAbort) << "Missing real link obj in LinkObj::RecalculateSetOfBadSubObjs";
        return bogusError;
    }
    if (real->HasDynFlags(kLinkObjFrozen))
        return mgNoErr;
    // The real object and this one may differ, so both lose the mark. The finish step refuses to
    // run while its object still carries it.
    real->ClearDynFlags(kLinkObjRecalcPending);
    ClearDynFlags(kLinkObjRecalcPending);
    return mgNoErr;
}

MgErr LinkObj::FinishLinkObjErrRecalculation(LinkObj* obj, int32_t wasBad) {
    AssertLinkGraphThread();
    if (obj->GetRealLinkObjForErrReport() != obj) {
        DebugStream(kModule, __LINE__, _rcsid_, kDWarn)
            << "Can only call LinkObj::FinishLinkObjErrRecalculation on real error objects";
        return bogusError;
    }
    if (obj->HasDynFlags(kLinkObjFrozen))
        return mgNoErr;
    if (obj->HasDynFlags(kLinkObjRecalcPending)) {
        DebugStream(kModule, __LINE__, _rcsid_, kDWarn)
            << "No one ever called RecalculateSetOfBadSubObjs for " << obj->Identity();
        return bogusError;
    }
    MgErr first = obj->SetSelfErrors(nullptr);
    // A failed step does not stop the later ones; the first error is the one returned.
    auto keep = [&first](MgErr err) {
        if (!first)
            first = err;
    };
    keep(obj->ReactInternallyToPossibleSelfStateChange(StateOf(wasBad != 0)));
    keep(obj->ReactInternallyToPossibleSubObjStateChange(nullptr,
                                                         StateOf(!obj->m_errReport.BadExtern().BadBelow().empty())));
    // Bad is told whatever wasBad says, because the start step withdrew it. Bad before and after
    // gives the referrers good, then bad; good before and after gives them nothing.
    if (obj->IsBad(nullptr))
        keep(obj->TellRefersThatSubObjStateChanged(obj, kLinkObjBad));
    return first;
}
