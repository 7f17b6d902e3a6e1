// The rename steps of a link object and the good and bad state steps of a
// real error object.

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "linker/LinkGraphFixture.h"
#include "support/CapturedReports.h"

namespace ZB_FILE_LOCAL {

// Each test builds a small graph with the fixture's helpers, drives the link object steps by hand
// and checks the return codes, the reference targets and the mark bits after them. The rename
// tests differ in whether the references pointing at the object are let go or carried along, and
// in what was already waiting under the new name. The state tests use objects that answer for
// their own errors and record what they are told, so the order of the announcements can be
// compared. There a start step comes first, then the recalculation, then the finish, which refuses
// to run if the recalculation was left out.
TEST_F(LinkGraphTest, ARenameWithinNamesAndContextOnlyTakesTheNewPath) {
    OwnedPath path = Owned(fAbsPath, {"c", "Moved.vi"});
    TestLinkObj* obj = Make("Moved.vi", A(), kLinkObjVI);
    TestLinkRef* ref = Link(Make("Caller.vi", A(), kLinkObjVI), obj);
    // Name and context equal the ones the object already has, so even with kDetachRefers the
    // caller's reference keeps its target; only a changed identity lets references go.
    EXPECT_EQ(obj->UpdateNameSelf(Ident("Moved.vi", A(), path.get()), LinkObj::kDetachRefers), mgNoErr);
    EXPECT_TRUE(FPathEqual(obj->GetPath(), path.get()));
    EXPECT_EQ(ref->GetRefee(), obj);
}

TEST_F(LinkGraphTest, ARenameThatDetachesLeavesTheReferrersWaiting) {
    TestLinkObj* obj = Make("Old.vi", A(), kLinkObjVI);
    TestLinkRef* ref = Link(Make("Caller.vi", A(), kLinkObjVI), obj);
    // A reference already waiting for the new name is taken up.
    auto* waiting = new TestLinkRef(Ident("New.vi", A()), Make("Other.vi", A(), kLinkObjVI));
    // No object is called New.vi yet, so this reference finds no target until the rename below
    // supplies one.
    LinkRef::CompleteCreation(waiting, nullptr, 0);
    EXPECT_EQ(obj->UpdateNameSelfHead(Ident("New.vi", A()), LinkObj::kDetachRefers), mgNoErr);
    EXPECT_EQ(ref->GetRefee(), nullptr);
    EXPECT_EQ(waiting->GetRefee(), obj);
    // Both lookups are needed: the object must be gone under its old identity as well as findable
    // under the new one.
    EXPECT_EQ(LinkObj::FindLinkObj(Ident("Old.vi", A()), 0), nullptr);
    EXPECT_EQ(LinkObj::FindLinkObj(Ident("New.vi", A()), 0), obj);
}

TEST_F(LinkGraphTest, ARenameThatKeepsReferrersMakesThemFollow) {
    TestLinkObj* obj = Make("Old.vi", A(), kLinkObjVI);
    TestLinkObj* caller = Make("Caller.vi", A(), kLinkObjVI);
    TestLinkRef* ref = Link(caller, obj);
    // The caller also waits for the new name through a reference of the
    // same class: it is merged away.
    auto* duplicate = new TestLinkRef(Ident("New.vi", A()), caller);
    LinkRef::CompleteCreation(duplicate, nullptr, 0);
    // The later count of 1 proves a merge only if both references were really there before the
    // rename.
    ASSERT_EQ(caller->GetRefs().Size(), 2);
    EXPECT_EQ(obj->UpdateNameSelf(Ident("New.vi", A()), LinkObj::kFollowRefers), mgNoErr);
    EXPECT_EQ(ref->GetRefee(), obj);
    // Following changes the name stored in the reference itself, not just the object it points at.
    EXPECT_EQ(FromPStr(ref->SimpleName()), "New.vi");
    EXPECT_EQ(caller->GetRefs().Size(), 1);
    EXPECT_EQ(LinkBucket(obj->Identity().GetHash())->refs.Find(ref), 0);
}

// A reference that counts its rename preparations.
class PreflightRef : public TestLinkRef {
public:
    using TestLinkRef::TestLinkRef;
    // This override only counts and sets no mark, so the kLinkRefPreflightMark seen later comes
    // from the preflight code that calls it.
    MgErr UpdateNamePreflightRef(LoadState*) override {
        ++preflights;
        return mgNoErr;
    }
    int preflights = 0;
};

TEST_F(LinkGraphTest, ThePreflightPreparesEachReferrerOnceAndItsMarksAreCleared) {
    TestLinkObj* obj = Make("Renamed.vi", A(), kLinkObjVI);
    std::vector<PreflightRef*> refs;
    for (char const* name : {"One.vi", "Two.vi"}) {
        refs.push_back(new PreflightRef(obj->Identity(), Make(name, A(), kLinkObjVI)));
        LinkRef::CompleteCreation(refs.back(), nullptr, 0);
    }
    EXPECT_TRUE(obj->UpdateNamePreflight_MainLoop(nullptr));
    // The first pass had work to do and returned true; with both references handled, a second pass
    // finds nothing and returns false. The full preflight after it must also skip them, which
    // keeps each count at 1.
    EXPECT_FALSE(obj->UpdateNamePreflight_MainLoop(nullptr));
    EXPECT_EQ(obj->UpdateNamePreflight(nullptr), mgNoErr);
    for (PreflightRef* ref : refs) {
        EXPECT_EQ(ref->preflights, 1);
        EXPECT_TRUE(ref->Flags() & kLinkRefPreflightMark);
    }
    // Set by hand so that the check after clearing doesn't depend on the preflight having marked
    // the object itself.
    obj->SetDynFlags(kLinkObjRenameMark);
    obj->ClearMarksForUpdateNamePreflight();
    EXPECT_FALSE(obj->HasDynFlags(kLinkObjRenameMark));
    for (PreflightRef* ref : refs)
        EXPECT_FALSE(ref->Flags() & kLinkRefPreflightMark);
}

TEST_F(LinkGraphTest, ResolvingDuringARenameSetsTheRenameMark) {
    LinkObj::m_gUpdateNameInProgress = 1;
    TestLinkObj* obj = Make("During.vi", A(), kLinkObjVI);
    // The flag is static and shared by all link objects, so it is put back at once. The mark on
    // the object outlasts the reset.
    LinkObj::m_gUpdateNameInProgress = 0;
    EXPECT_TRUE(obj->HasDynFlags(kLinkObjRenameMark));
}

// A link object bad by itself while asked to be.
class SelfBadObj : public TestLinkObj {
public:
    using TestLinkObj::TestLinkObj;
    bool SetSelfErrorsCORE(std::set<LinkObj*>*, bool* flag) const override {
        *flag = false;
        return bad;
    }
    // Called on the object itself with itself as sub, which is why the two are expected to be
    // equal. The news is recorded and goes no further.
    MgErr TellRefersThatSubObjStateChanged(LinkObj* sub, LinkObjBadEnum state) override {
        told.push_back(state);
        EXPECT_EQ(sub, this);
        return mgNoErr;
    }
    bool bad = true;
    std::vector<LinkObjBadEnum> told;
};

TEST_F(LinkGraphTest, CompletionComputesTheOwnStateOnceAndTellsTheReferrers) {
    auto* obj = new SelfBadObj(Ident("Broken.vi", A()), kLinkObjVI);
    // Incomplete objects answer good.
    EXPECT_FALSE(obj->IsBad(nullptr));
    // Completion turns the stored state from good to bad, which is the first entry in told.
    obj->Completed();
    EXPECT_TRUE(obj->IsBad(nullptr));
    EXPECT_EQ(obj->told, std::vector<LinkObjBadEnum>{kLinkObjBad});
    obj->bad = false;
    // Changing the member alone announces nothing; this step asks the object again, compares and
    // tells. told grows from {bad} to {bad, good}, and stays at 2 entries when the step is
    // repeated.
    EXPECT_EQ(LinkObj::TestIfSelfChangedGoodBadState(obj, nullptr), mgNoErr);
    EXPECT_FALSE(obj->IsBad(nullptr));
    EXPECT_EQ(obj->told, (std::vector<LinkObjBadEnum>{kLinkObjBad, kLinkObjGood}));
    // Unchanged: nobody is told.
    EXPECT_EQ(LinkObj::TestIfSelfChangedGoodBadState(obj, nullptr), mgNoErr);
    EXPECT_EQ(obj->told.size(), 2u);
}

TEST_F(LinkGraphTest, ARecalculationRunsStartRecalculationAndFinish) {
    SelfBadObj* obj = static_cast<SelfBadObj*>((new SelfBadObj(Ident("Recalc.vi", A()), kLinkObjVI))->Completed());
    // Completion has already announced bad, so the record is emptied to leave only what the steps
    // below add.
    obj->told.clear();
    bool wasBad = false;
    EXPECT_EQ(LinkObj::StartLinkObjErrRecalculation(obj, &wasBad), mgNoErr);
    EXPECT_TRUE(wasBad);
    EXPECT_TRUE(obj->HasDynFlags(kLinkObjRecalcPending));
    // The member bad is still true here, so this answer comes from the state that the start step
    // reset, not from a fresh query. The old state survives only in wasBad, which the caller has
    // to hand to the finish step.
    EXPECT_FALSE(obj->IsBad(nullptr));
    EXPECT_EQ(obj->told, std::vector<LinkObjBadEnum>{kLinkObjGood});

    CapturedReports reports;
    // Finishing while the recalculation is still pending fails with a report. The sequence can
    // still be completed afterwards, as the next calls show.
    EXPECT_EQ(LinkObj::FinishLinkObjErrRecalculation(obj, wasBad), bogusError);
    EXPECT_EQ(reports.last().text,
              "No one ever called RecalculateSetOfBadSubObjs for [LinkIdentity \"Recalc.vi\" [ alpha]");
    EXPECT_EQ(reports.last().file, "editor/BadLinkerObjs");
    EXPECT_EQ(obj->RecalculateSetOfBadSubObjs(), mgNoErr);
    EXPECT_FALSE(obj->HasDynFlags(kLinkObjRecalcPending));
    EXPECT_EQ(LinkObj::FinishLinkObjErrRecalculation(obj, wasBad), mgNoErr);
    EXPECT_TRUE(obj->IsBad(nullptr));
    // The object ends as bad as it began, yet both changes are announced: good by the start step,
    // bad once the recalculated state is known.
    EXPECT_EQ(obj->told, (std::vector<LinkObjBadEnum>{kLinkObjGood, kLinkObjBad}));
}

// An object whose state stands in another one's.
class StandInObj : public TestLinkObj {
public:
    StandInObj(LinkIdentity const& id, LinkObj* real) : TestLinkObj(id, kLinkObjHeap), m_real(real) {}
    // Naming another object here is what makes this one not a real error object, so the steps
    // refuse it.
    LinkObj* GetRealLinkObjForErrReport() override { return m_real; }

private:
    LinkObj* m_real;
};

TEST_F(LinkGraphTest, TheStepsTakeOnlyRealErrorObjects) {
    TestLinkObj* real = Make("Real.vi", A(), kLinkObjVI);
    auto* standIn = new StandInObj(Ident("Heap", A()), real);
    standIn->Completed();
    CapturedReports reports;
    EXPECT_EQ(LinkObj::StartLinkObjErrRecalculation(standIn, nullptr), bogusError);
    EXPECT_EQ(reports.last().text, "Can only call LinkObj::StartLinkObjErrRecalculation on real error objects");
    EXPECT_EQ(reports.last().level, kDAbort);
    EXPECT_EQ(LinkObj::FinishLinkObjErrRecalculation(standIn, 0), bogusError);
    EXPECT_EQ(reports.last().text, "Can only call LinkObj::FinishLinkObjErrRecalculation on real error objects");
    // The same misuse is reported at a lower level here than in the start step, which uses
    // kDAbort, though both return bogusError.
    EXPECT_EQ(reports.last().level, kDWarn);
    LinkObj::TestIfSelfChangedGoodBadState(standIn, nullptr);
    EXPECT_EQ(reports.last().text, "Can only call LinkObj::TestIfSelfChangedGoodBadState on real error objects");
    // A frozen object is left alone.
    real->SetDynFlags(kLinkObjFrozen);
    // The frozen case still returns mgNoErr, so only the absent pending flag shows that the step
    // did nothing.
    EXPECT_EQ(LinkObj::StartLinkObjErrRecalculation(real, nullptr), mgNoErr);
    EXPECT_FALSE(real->HasDynFlags(kLinkObjRecalcPending));
    real->ClearDynFlags(kLinkObjFrozen);
}

}  // namespace ZB_FILE_LOCAL
