// The steps of a good and bad state recalculation on a real error object
// (the object whose GetRealLinkObjForErrReport is itself): the one-shot
// test of the own state, the start, recalculation and finish steps around
// a change that may make many objects good or bad, what a referrer does
// when told about an object below, and the re-propagation that recounts
// the paths to bad objects when the graph changed.

#include "linker/base/LinkGraphThread.h"
#include "linker/linkobj/CloseOperation.h"
#include "linker/linkobj/LinkObj.h"
#include "linker/linkobj/LinkObjReproShortcut.h"
#include "linker/linkobj/LinkRef.h"
#include "manager/report/DebugStream.h"
#include "vi/VirtualInstrument.h"

static const char _rcsid_[] = "";

namespace {

constexpr char kModule[] = "editor/BadLinkerObjs";

LinkObjBadEnum StateOf(bool bad) {
    return bad ? kLinkObjBad : kLinkObjGood;
}

// The exempt object of a bad-extern set while the owner passes news on.
class ExemptWhile {
public:
    ExemptWhile(LinkObjBadExternSet& set, LinkObj* obj) : m_set(set) { m_set.SetExempt(obj); }
    ~ExemptWhile() { m_set.SetExempt(nullptr); }
    ExemptWhile(ExemptWhile const&) = delete;
    ExemptWhile& operator=(ExemptWhile const&) = delete;

private:
    LinkObjBadExternSet& m_set;
};

}  // namespace

// The two dynamic flags of one re-propagation and the marks on the
// vanishing object and the reference; all undone on every path out. A
// nested run keeps the flags of the run around it.
class LinkObjReproMarks {
public:
    LinkObjReproMarks(LinkObj* vanishing, LinkRef* ref)
        : m_vanishing(vanishing),
          m_ref(ref),
          m_outerRepro(LinkObjBadExternSet::mgBadSubObjRepropFlag),
          m_outerVanishing(gBadSubObjRepropVanishingFlag),
          m_firstMark(LinkObjBadExternSet::ReproMarked().size()) {
        m_repro = LinkObj::AllocDynFlag(0);
        m_vanish = LinkObj::AllocDynFlag(0);
        LinkObjBadExternSet::mgBadSubObjRepropFlag = m_repro;
        gBadSubObjRepropVanishingFlag = m_vanish;
        if (m_vanishing) {
            m_vanishing->SetDynFlags(m_vanish);
            LinkObjBadExternSet::ReproMarked().push_back(m_vanishing);
        }
        if (m_ref)
            m_ref->SetFlags(kLinkRefRepropMark);
    }
    ~LinkObjReproMarks() {
        if (m_vanishing)
            m_vanishing->ClearDynFlagsQuietly(m_vanish | kLinkObjRecalcPending);
        if (m_ref)
            m_ref->ClearFlags(kLinkRefRepropMark);
        LinkObjBadExternSet::mgBadSubObjRepropFlag = m_outerRepro;
        gBadSubObjRepropVanishingFlag = m_outerVanishing;
        // Only the objects this run marked carry its flags.
        std::vector<LinkObj*>& marked = LinkObjBadExternSet::ReproMarked();
        std::span<LinkObj* const> const mine(marked.data() + m_firstMark, marked.size() - m_firstMark);
        if (m_repro | m_vanish)
            LinkObj::FreeDynFlagIn(m_repro | m_vanish, mine);
        marked.resize(m_firstMark);
    }
    LinkObjReproMarks(LinkObjReproMarks const&) = delete;
    LinkObjReproMarks& operator=(LinkObjReproMarks const&) = delete;

    bool Allocated() const { return m_repro && m_vanish; }

private:
    LinkObj* m_vanishing;
    LinkRef* m_ref;
    uint64_t m_outerRepro;
    uint64_t m_outerVanishing;
    std::size_t m_firstMark;
    uint64_t m_repro = 0;
    uint64_t m_vanish = 0;
};

namespace {

// What the refees of obj's references know to be bad: their bad-below
// objects and the refees themselves when bad.
void CollectBadBelowRefees(LinkObj const* obj, std::set<LinkObj*>* out) {
    LinkRefList const& refs = obj->GetRefs();
    for (int32_t i = 0; i < refs.Size(); ++i) {
        LinkObj* const refee = refs[i]->GetRefee();
        LinkObj* const real = refee ? refee->GetRealLinkObjForErrReport() : nullptr;
        if (!real)
            continue;
        std::set<LinkObj*> const& below = real->ErrReport().BadExtern().BadBelow();
        out->insert(below.begin(), below.end());
        if (real->IsBad(nullptr))
            out->insert(real);
    }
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

MgErr LinkObj::SubObjBecameBad(LinkObj* sub) {
    if (HasDynFlags(kLinkObjRecalcPending) || (sub && sub->HasDynFlags(kLinkObjRecalcPending)))
        return mgNoErr;
    LinkObjBadExternSet& below = m_errReport.BadExtern();
    if (gBadSubObjRepropVanishingFlag && HasDynFlags(gBadSubObjRepropVanishingFlag)) {
        // The paths through this object vanish: those above forget sub as
        // far as they knew it through here.
        MgErr err;
        {
            ExemptWhile const exempt(below, sub);
            err = TellRefersThatSubObjStateChanged(sub, kLinkObjGood);
        }
        below.RemoveAll(sub);
        SetPendingQuietly();
        return err;
    }
    if (!below.Add(sub))
        return mgNoErr;
    MgErr err = ReactInternallyToPossibleSubObjStateChange(sub, kLinkObjBad);
    if (!err) {
        ExemptWhile const exempt(below, sub);
        err = TellRefersThatSubObjStateChanged(sub, kLinkObjBad);
    }
    return err;
}

MgErr LinkObj::SubObjBecameGood(LinkObj* sub) {
    if (HasDynFlags(kLinkObjRecalcPending) || (sub && sub->HasDynFlags(kLinkObjRecalcPending)))
        return mgNoErr;
    LinkObjBadExternSet& below = m_errReport.BadExtern();
    if (!below.Remove(sub))
        return mgNoErr;
    MgErr err = ReactInternallyToPossibleSubObjStateChange(sub, kLinkObjGood);
    if (!err) {
        ExemptWhile const exempt(below, sub);
        err = TellRefersThatSubObjStateChanged(sub, kLinkObjGood);
    }
    return err;
}

int32_t LinkObj::TryFixRecursion() const {
    // Only VIs allow recursion; the base has nothing to fix.
    return 0;
}

MgErr LinkObj::SetSelfErrors(LinkObj* except) {
    std::set<LinkObj*> badSubObjs;
    bool selfFlag = false;
    bool const selfBad = SetSelfErrorsCORE(&badSubObjs, &selfFlag);
    m_errReport.SetSelfErrors(selfBad, selfFlag, std::move(badSubObjs), except);
    return mgNoErr;
}

MgErr LinkObj::TestIfSelfChangedGoodBadState(LinkObj* obj, LinkObj* except) {
    AssertLinkGraphThread();
    if (obj->GetRealLinkObjForErrReport() != obj)
        DebugStream(kModule, __LINE__, _rcsid_, kDAbort)
            << "Can only call LinkObj::TestIfSelfChangedGoodBadState on real error objects";
    if (obj->HasDynFlags(kLinkObjRecalcPending | kLinkObjFrozen))
        return mgNoErr;
    // A VI whose bad-link state is set keeps the object as it is.
    if (VirtualInstrument const* const vi = CloseOpVIOf(obj); vi && (vi->GetVIFlags() & VirtualInstrument::kBadLink))
        return mgNoErr;
    bool const wasBad = obj->IsBad(nullptr);
    MgErr err = obj->SetSelfErrors(except);
    if (!err)
        err = obj->ReactInternallyToPossibleSelfStateChange(StateOf(wasBad));
    bool const isBad = obj->IsBad(nullptr);
    if (!err && isBad != wasBad)
        return obj->TellRefersThatSubObjStateChanged(obj, StateOf(isBad));
    return err;
}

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
    std::set<LinkObj*> const below = obj->m_errReport.BadExtern().BadBelow();
    LinkObjReproShortcut::BeginStart(obj);
    MgErr err = bad ? obj->TellRefersThatSubObjStateChanged(obj, kLinkObjGood) : mgNoErr;
    // Those above forget what they knew only through obj.
    for (LinkObj* member : below)
        if (MgErr const repro = RedoForStart(member, obj)) {
            if (!err)
                err = repro;
            break;
        }
    obj->SetPendingQuietly();
    obj->m_errReport.Reset();
    LinkObjReproShortcut::EndStart(obj);
    return err;
}

MgErr LinkObj::RecalculateSetOfBadSubObjs() {
    return RecalculateSetOfBadSubObjsWith({});
}

MgErr LinkObj::RecalculateSetOfBadSubObjsWith(std::initializer_list<LinkObj*> extras) {
    LinkObj* const real = GetRealLinkObjForErrReport();
    if (!real) {
        DebugStream(kModule, __LINE__, _rcsid_, kDAbort) << "Missing real link obj in LinkObj::RecalculateSetOfBadSubObjs";
        return bogusError;
    }
    if (real->HasDynFlags(kLinkObjFrozen))
        return mgNoErr;
    real->ClearDynFlagsQuietly(kLinkObjRecalcPending);
    ClearDynFlagsQuietly(kLinkObjRecalcPending);
    std::set<LinkObj*> bad;
    CollectBadBelowRefees(this, &bad);
    for (LinkObj* extra : extras)
        if (extra)
            CollectBadBelowRefees(extra, &bad);
    for (LinkObj* member : bad)
        if (MgErr const err = RedoForRecalculation(member, real))
            return err;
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
    auto keep = [&first](MgErr err) {
        if (!first)
            first = err;
    };
    keep(obj->ReactInternallyToPossibleSelfStateChange(StateOf(wasBad != 0)));
    keep(obj->ReactInternallyToPossibleSubObjStateChange(nullptr,
                                                         StateOf(!obj->m_errReport.BadExtern().BadBelow().empty())));
    if (obj->IsBad(nullptr))
        keep(obj->TellRefersThatSubObjStateChanged(obj, kLinkObjBad));
    return first;
}

MgErr LinkObj::PropagateBadSet(LinkObj* obj, int32_t useBelow, std::set<LinkObj*>* extra, LinkObj* vanishing,
                               LinkRef* ref, std::set<LinkObj*>* work) {
    std::set<LinkObj*> local;
    std::set<LinkObj*>& set = work ? *work : local;
    set.clear();
    if (obj) {
        if (useBelow) {
            std::set<LinkObj*> const& below = obj->m_errReport.BadExtern().BadBelow();
            set.insert(below.begin(), below.end());
        }
        if (obj->IsBad(nullptr))
            set.insert(obj);
    }
    if (extra)
        set.insert(extra->begin(), extra->end());
    for (LinkObj* member : set)
        if (MgErr const err = RedoTellRefersThatIAmBad(member, vanishing, ref))
            return err;
    return mgNoErr;
}

MgErr LinkObj::RedoTellRefersThatIAmBad(LinkObj* obj, LinkObj* vanishing, LinkRef* ref) {
    AssertLinkGraphThread();
    if (LinkObjBadExternSet::mgBadSubObjRepropFlag)
        DebugStream(kModule, __LINE__, _rcsid_, kDWarn) << "Recursive calls to RedoTellRefersThatIAmBad are not allowed.";
    if (!obj->IsBad(nullptr)) {
        DebugStream(kModule, __LINE__, _rcsid_, kDWarn)
            << obj->Identity() << " is NOT a bad subObj! Why are we propagating the myth that it is bad?";
        return mgNoErr;
    }
    LinkObjReproMarks const marks(vanishing, ref);
    if (!marks.Allocated())
        return bogusError;
    return obj->TellRefersThatSubObjStateChanged(obj, kLinkObjBad);
}

// The start and recalculation steps below re-propagate each bad object as
// the rule has it, unless the records above it are known to be what that
// would leave (no graph change since the last re-propagation of the
// object): then only the object of the step and what it passes on upward
// change, and the result is the same.

namespace {

bool ShortcutFits(LinkObj const* bad, LinkObj const* obj) {
    return !LinkObjBadExternSet::mgBadSubObjRepropFlag && !obj->HasDynFlags(kLinkObjRecalcPending) &&
           !bad->HasDynFlags(kLinkObjRecalcPending) && bad->IsBad(nullptr) && LinkObjReproShortcut::IsConsistent(bad);
}

// Whatever met a loop or failed leaves the records to the re-propagation
// from then on.
MgErr ForgetUnlessClean(MgErr err, uint64_t loops) {
    if (err || loops != LinkObjBadExternSet::mgRepropLoops)
        NoteLinkGraphChange();
    return err;
}

}  // namespace

MgErr LinkObj::RedoAndVerify(LinkObj* bad, LinkObj* vanishing) {
    uint64_t const since = gLinkGraphChanges;
    uint64_t const loops = LinkObjBadExternSet::mgRepropLoops;
    // A nested run, a good or a pending object proves nothing, nor does a
    // run whose vanishing object turns pending on the way (it hides the
    // loops through that object).
    bool const proves = !vanishing && !LinkObjBadExternSet::mgBadSubObjRepropFlag && bad->IsBad(nullptr) &&
                        !bad->HasDynFlags(kLinkObjRecalcPending);
    MgErr const err = ForgetUnlessClean(RedoTellRefersThatIAmBad(bad, vanishing, nullptr), loops);
    if (!err && proves)
        LinkObjReproShortcut::NoteRepropagated(bad, since);
    return err;
}

MgErr LinkObj::RedoForStart(LinkObj* bad, LinkObj* vanishing) {
    LinkObjBadExternSet& below = vanishing->m_errReport.BadExtern();
    if (!ShortcutFits(bad, vanishing) || !below.BadBelow().count(bad))
        return RedoAndVerify(bad, vanishing);
    // What the re-propagation does when it reaches the vanishing object.
    LinkObjReproShortcut::NoteStartPaths(vanishing, bad, 1 + below.ExtraPaths(bad));
    uint64_t const loops = LinkObjBadExternSet::mgRepropLoops;
    MgErr err;
    {
        ExemptWhile const exempt(below, bad);
        err = vanishing->TellRefersThatSubObjStateChanged(bad, kLinkObjGood);
    }
    below.RemoveAll(bad);
    return ForgetUnlessClean(err, loops);
}

MgErr LinkObj::RedoForRecalculation(LinkObj* bad, LinkObj* real) {
    std::size_t const paths = LinkObjReproShortcut::TakeStartPaths(real, bad);
    LinkObjBadExternSet const& below = real->m_errReport.BadExtern();
    if (!paths || !ShortcutFits(bad, real) || below.BadBelow().count(bad) || below.ExtraPaths(bad))
        return RedoAndVerify(bad, nullptr);
    // real hears of bad on the paths it knew before its start step; the
    // rest of the graph is as the re-propagation would leave it.
    uint64_t const loops = LinkObjBadExternSet::mgRepropLoops;
    MgErr err = mgNoErr;
    for (std::size_t i = 0; i < paths && !err; ++i)
        err = real->SubObjBecameBad(bad);
    return ForgetUnlessClean(err, loops);
}
