// Link references: paths made absolute, two-phase completion and its
// warnings, loading the refee, resolution by exact and weak matches,
// patching with its good and bad bookkeeping, moving buckets, removal with
// and without purging the refee, and the reference iterators.

#include <gtest/gtest.h>

#include <map>
#include <stdexcept>
#include <string>
#include <utility>
#include <vector>

#include "context/app/ContextServices.h"
#include "linker/LinkGraphFixture.h"
#include "linker/linkobj/LinkRefLookup.h"
#include "support/CapturedReports.h"

namespace ZB_FILE_LOCAL {

// The tests expect LoadRefee and Patch to turn this result into mgNoErr: a declined load or patch
// is an outcome, not an error for the caller.
constexpr MgErr kCancelled = 43;

// An identity of several name segments ("Lib.lvlib", "Sub.vi").
LinkIdentity QualifiedIdent(std::vector<std::string> const& names, ZBContext* context, Path_t** path = nullptr) {
    // Each name goes in at Count(), which appends it, so the list keeps the order given:
    // {"A.lvlib", "Sub.vi"} ends in Sub.vi, the name that an unqualified reference is compared
    // with.
    CPStrList list;
    for (std::string const& name : names)
        EXPECT_EQ(list.Insert(PStrOf(name).data(), list.Count()), mgNoErr);
    return LinkIdentity(list, context, path, LinkIdentity::kArchiveUnknown);
}

std::string Text(LinkIdentity const& id) {
    // The name is a Pascal string: p[0] holds the length and the characters start at p + 1. An
    // identity without a name gives an empty string instead of reading through null.
    unsigned char const* const p = id.GetQualifiedPName();
    return p ? std::string(reinterpret_cast<char const*>(p + 1), p[0]) : std::string();
}

// Two names of different buckets.
std::pair<std::string, std::string> NamesOfTwoBuckets(ZBContext* context) {
    // The bucket follows from the hash. Two names with one hash would leave a renamed reference in
    // the same list, and the tests that expect it to move would check nothing. If no candidate
    // differs, the failure is recorded and the same name is returned twice, so the caller still
    // runs but the test has failed.
    std::string const first = "Old.vi";
    for (std::string second : {"New.vi", "Other.vi", "Third.vi", "Fourth.vi"})
        if (Ident(first, context).GetHash() != Ident(second, context).GetHash())
            return {first, second};
    ADD_FAILURE() << "no two names of different buckets";
    return {first, first};
}

// A link object that is bad by itself while its switch says so.
class SelfBadLinkObj : public TestLinkObj {
public:
    SelfBadLinkObj(LinkIdentity const& id, bool bad) : TestLinkObj(id, kLinkObjVI), selfBad(bad) {}
    // The verdict is the return value. selfFlag is an optional output, so it is tested for null
    // before it is cleared.
    bool SetSelfErrorsCORE(std::set<LinkObj*>*, bool* selfFlag) const override {
        if (selfFlag)
            *selfFlag = false;
        return selfBad;
    }
    // Read afresh on each call, so a test can change it between two patches and see whether the
    // refer's state was worked out again.
    bool selfBad;
};

// A link object that records how it is asked to leave.
// The purges asked of a PurgeWatchingLinkObj; it outlives the object,
// which the purge may remove.
struct PurgeWatch {
    // One (closeIt, closeArg) pair for each call, in call order.
    std::vector<std::pair<int32_t, int32_t>> purges;
    bool purgeableWhenAsked = false;
};

// It notes the call first and passes it on to LinkObj::Purge last. The base call may remove the
// object, so nothing here may touch a member after it.
class PurgeWatchingLinkObj : public TestLinkObj {
public:
    PurgeWatchingLinkObj(LinkIdentity const& id, PurgeWatch* watch) : TestLinkObj(id, kLinkObjVI), m_watch(watch) {}
    int32_t Purge(int32_t closeIt, int32_t closeArg) override {
        m_watch->purges.emplace_back(closeIt, closeArg);
        m_watch->purgeableWhenAsked = CanBePurged();
        return LinkObj::Purge(closeIt, closeArg);
    }

private:
    // Not owned. It has to live longer than this object, because Purge writes through it.
    PurgeWatch* m_watch;
};

// A reference whose PatchCore fails or throws when told to.
class FailingPatchRef : public TestLinkRef {
public:
    using TestLinkRef::TestLinkRef;
    // Throwing takes precedence over failing, and both leave before TestLinkRef::PatchCore runs,
    // so the base class never sees the refee. With both switches at their defaults it behaves like
    // a TestLinkRef.
    MgErr PatchCore(LinkObj* refee) override {
        if (throws)
            throw std::runtime_error("patch");
        if (patchResult)
            return patchResult;
        return TestLinkRef::PatchCore(refee);
    }
    bool throws = false;
    MgErr patchResult = mgNoErr;
};

// A reference that counts the contexts it is told about.
class ContextWatchingRef : public TestLinkRef {
public:
    using TestLinkRef::TestLinkRef;
    // Contexts are recorded as bare addresses and are only compared, never read.
    int32_t ContextBeingDestroyed(ZBContext const* context) override {
        told.push_back(context);
        return 0;
    }
    std::vector<ZBContext const*> told;
};

// Completes a new reference without a load state and without asking for a load (the final 0). It
// binds only to an object that is already there to match; otherwise it stays unbound until a
// matching object appears or it is patched.
TestLinkRef* Waiting(LinkIdentity const& id, LinkObj* refer) {
    auto* ref = new TestLinkRef(id, refer);
    EXPECT_EQ(LinkRef::CompleteCreation(ref, nullptr, 0), mgNoErr);
    return ref;
}

// Saved records hold paths relative to the refer's file: "" goes up one
// level, so two components are the least that name a file beside it.
TEST_F(LinkGraphTest, ARelativePathOfTwoComponentsIsMadeAbsoluteAgainstTheRefersPath) {
    // With this path, {"", "Sub.vi"} works out as follows: the empty component drops Main.vi,
    // leaving c, apps, and then Sub.vi is added, giving c, apps, Sub.vi.
    OwnedPath referPath = Owned(fAbsPath, {"c", "apps", "Main.vi"});
    TestLinkObj* refer = Make("Main.vi", A(), kLinkObjVI, referPath.get());
    TestLinkObj* pathless = Make("Loose.vi", A(), kLinkObjVI);
    struct Case {
        char const* what;
        LinkObj* refer;
        std::initializer_list<std::string> relative;
        int type;
        std::vector<std::string> names;
    };
    // The last two rows keep their relative path unchanged: one has too few components, the other
    // has a refer with no path to build on.
    Case const cases[] = {
        {"beside the refer", refer, {"", "Sub.vi"}, fAbsPath, {"c", "apps", "Sub.vi"}},
        {"below it", refer, {"", "sub", "Sub.vi"}, fAbsPath, {"c", "apps", "sub", "Sub.vi"}},
        {"one component", refer, {"Sub.vi"}, fRelPath, {"Sub.vi"}},
        {"a refer without a path", pathless, {"", "Sub.vi"}, fRelPath, {"", "Sub.vi"}},
    };
    // Done quietly: no report for the path made and freed on the way.
    CapturedReports reports;
    for (Case const& c : cases) {
        OwnedPath relative = Owned(fRelPath, c.relative);
        TestLinkRef* ref = Waiting(Ident("Sub.vi", A(), relative.get()), c.refer);
        ASSERT_NE(ref->Identity().GetPath(), nullptr) << c.what;
        EXPECT_EQ(Type(ref->Identity().GetPath()), c.type) << c.what;
        EXPECT_EQ(Names(ref->Identity().GetPath()), c.names) << c.what;
        EXPECT_EQ(ref->RemoveNoRecurse(), mgNoErr);
    }
    EXPECT_EQ(reports.count(kDWarnInternal), 0u);
}

TEST_F(LinkGraphTest, CompletionWarnsWhenMissedOrRepeated) {
    TestLinkObj* refer = Make("Main.vi", A(), kLinkObjVI);
    CapturedReports reports;
    // Deleted without CompleteCreation, which is what sets off the warning. The destructor must
    // still take the reference out of the refer's list, or the list would keep a dangling pointer.
    delete new TestLinkRef(Ident("Never.vi", A()), refer);
    EXPECT_EQ(reports.last().text, "never called complete for [LinkIdentity \"Never.vi\" [ alpha]");
    EXPECT_EQ(reports.last().level, kDWarn);
    EXPECT_EQ(refer->GetRefs().Size(), 0);

    TestLinkRef* twice = Waiting(Ident("Twice.vi", A()), refer);
    reports.clear();
    // The second completion is harmless to the caller: it returns mgNoErr and leaves exactly one
    // warning behind.
    EXPECT_EQ(LinkRef::CompleteCreation(twice, nullptr, 0), mgNoErr);
    EXPECT_TRUE(reports.contains("calling complete multiple times for [LinkIdentity \"Twice.vi\" [ alpha]"));
    EXPECT_EQ(reports.count(kDWarn), 1u);
}

TEST_F(LinkGraphTest, LoadingWhileTheRefersCreationIsInProgressIsWarnedAbout) {
    // Built with a bare new and not followed by Completed(), so the refer's creation stays open
    // until the end of the test.
    auto* refer = new TestLinkObj(Ident("Busy.vi", A()), kLinkObjVI);
    auto* ref = new TestLinkRef(Ident("Sub.vi", A()), refer);
    CapturedReports reports;
    // The warning does not stop the load: the call succeeds and loads goes up to 1.
    EXPECT_EQ(ref->LoadRefee(nullptr), mgNoErr);
    EXPECT_EQ(reports.last().text,
              "Creation is in progress on refer [LinkIdentity \"Busy.vi\" [ alpha]. Do not attempt to load refs "
              "until creation is complete.");
    EXPECT_EQ(reports.last().level, kDWarn);
    EXPECT_EQ(ref->loads, 1);
    // Both creations are closed in the end. A reference destroyed without completion would give a
    // warning of its own.
    LinkRef::CompleteCreation(ref, nullptr, 0);
    refer->Completed();
}

TEST_F(LinkGraphTest, TheRefeeIsLoadedOnceAndAgainAfterARename) {
    TestLinkRef* ref = Waiting(Ident("Missing.vi", A()), Make("Main.vi", A(), kLinkObjVI));
    ref->loadResult = mFullErr;
    EXPECT_EQ(ref->LoadRefee(nullptr), mFullErr);
    // The failed attempt counts as the one load. The second call returns mgNoErr without trying
    // again, so mgNoErr here does not mean that a refee was found; PatchStatusBad still tells the
    // difference.
    EXPECT_EQ(ref->LoadRefee(nullptr), mgNoErr);
    EXPECT_EQ(ref->loads, 1);
    EXPECT_TRUE(ref->PatchStatusBad());
    // A new name makes the old failure meaningless, so the bad patch status is cleared and one
    // more load is allowed. That load fails again and brings loads to 2.
    EXPECT_EQ(ref->UpdateNameCore(Ident("Renamed.vi", A()), 0), mgNoErr);
    EXPECT_FALSE(ref->PatchStatusBad());
    EXPECT_EQ(ref->LoadRefee(nullptr), mFullErr);
    EXPECT_EQ(ref->loads, 2);
}

TEST_F(LinkGraphTest, AMissingOrDeclinedRefeeIsNoLoadFailure) {
    TestLinkObj* refer = Make("Main.vi", A(), kLinkObjVI);
    // The elements of the braced list must share one type, hence MgErr{fnfErr}.
    for (MgErr const result : {MgErr{fnfErr}, kCancelled}) {
        TestLinkRef* ref = Waiting(Ident("Gone.vi", A()), refer);
        ref->loadResult = result;
        EXPECT_EQ(ref->LoadRefee(nullptr), mgNoErr) << result;
        EXPECT_EQ(ref->loads, 1);
        // The caller gets mgNoErr, so the patch status is the place where the absent refee still
        // shows.
        EXPECT_TRUE(ref->PatchStatusBad());
        ref->RemoveNoRecurse();
    }
}

TEST_F(LinkGraphTest, ALoadSeesOnlyTheKeptFlagsAndTheCallerGetsItsOwnBack) {
    TestLinkRef* ref = Waiting(Ident("Sub.vi", A()), Make("Main.vi", A(), kLinkObjVI));
    // All bits are set except the two that would prevent the load, so that any flag the mask lets
    // through or holds back can be noticed.
    uint32_t const allLoading = 0xFFFFFFFFu & ~(kLoadNoRefees | kLoadNoRefeesWhileLoading);
    TempLoadState temp(Ident("Main.vi", A()), static_cast<int32_t>(allLoading));
    // Read back from the state, so the comparisons rest on the flags it really holds and not on
    // those passed in.
    uint32_t const before = temp.get()->Flags();
    EXPECT_EQ(ref->LoadRefee(temp.get()), mgNoErr);
    // The load sees the caller's flags cut down by this mask. Of the lowest four bits, for
    // example, only 0x4 can pass, since the mask ends in the hex digit 4. Afterwards the caller's
    // flags must be whole again.
    EXPECT_EQ(ref->flagsSeen, before & 0x4BB6FEC4u);
    EXPECT_EQ(temp.get()->Flags(), before);
}

TEST_F(LinkGraphTest, LoadStatesThatForbidRefeesLoadNothing) {
    TestLinkObj* refer = Make("Main.vi", A(), kLinkObjVI);
    // Both flags give mgNoErr with no load. They differ in what remains: after
    // kLoadNoRefeesWhileLoading the reference is marked with kLinkRefExpectsRefee, after
    // kLoadNoRefees it is not.
    for (uint32_t const flag : {kLoadNoRefees, kLoadNoRefeesWhileLoading}) {
        TestLinkRef* ref = Waiting(Ident("Sub.vi", A()), refer);
        TempLoadState temp(Ident("Main.vi", A()), static_cast<int32_t>(flag));
        EXPECT_EQ(ref->LoadRefee(temp.get()), mgNoErr);
        EXPECT_EQ(ref->loads, 0);
        // Only the outright refusal leaves the reference free to try later.
        EXPECT_EQ((ref->Flags() & kLinkRefExpectsRefee) != 0, flag == kLoadNoRefeesWhileLoading);
        ref->RemoveNoRecurse();
    }
}

TEST_F(LinkGraphTest, CompletionLoadsWhenAskedAndReportsButSwallowsTheError) {
    TestLinkObj* refer = Make("Main.vi", A(), kLinkObjVI);
    auto* ref = new TestLinkRef(Ident("Broken.vi", A()), refer);
    ref->loadResult = mFullErr;
    CapturedReports reports;
    // The final 1 asks for the load. Its mFullErr reaches only the report, as "error 2"; the
    // completion itself returns mgNoErr, so callers cannot detect a failed load from its result.
    EXPECT_EQ(LinkRef::CompleteCreation(ref, nullptr, 1), mgNoErr);
    EXPECT_EQ(ref->loads, 1);
    EXPECT_EQ(reports.last().text, "Loading [LinkIdentity \"Broken.vi\" [ alpha] returned error 2");
    EXPECT_EQ(reports.last().level, kDPrintf);
    // A load state of its own was there for the resolution and is gone.
    EXPECT_EQ(gLoadState, nullptr);
}

// Candidates of one bucket in order; the reference's name; the index of
// the candidate it binds to, or -1.
TEST_F(LinkGraphTest, ResolveTakesTheExactMatchElseTheLastWeakOne) {
    struct Candidate {
        std::vector<std::string> names;
        bool otherContext = false;
    };
    struct Case {
        char const* what;
        std::vector<std::string> ref;
        std::vector<Candidate> candidates;
        int chosen;
    };
    // A weak match is a reference of one name against a qualified object ending in that name. In
    // the first row Sub.vi matches both libraries weakly, and the later one replaces the earlier,
    // giving index 1. An exact match wins whether it comes before or after a weak one, and it
    // ignores case, as SUB.vi shows.
    std::vector<Case> const cases = {
        {"the last of two weak matches", {"Sub.vi"}, {{{"A.lvlib", "Sub.vi"}}, {{"B.lvlib", "Sub.vi"}}}, 1},
        {"an exact match after a weak one", {"Sub.vi"}, {{{"A.lvlib", "Sub.vi"}}, {{"SUB.vi"}}}, 1},
        {"an exact match before a weak one", {"Sub.vi"}, {{{"Sub.vi"}}, {{"A.lvlib", "Sub.vi"}}}, 0},
        {"a qualified name never weakly", {"A.lvlib", "Sub.vi"}, {{{"B.lvlib", "Sub.vi"}}, {{"Sub.vi"}}}, -1},
        {"a qualified name exactly", {"A.lvlib", "Sub.vi"}, {{{"B.lvlib", "Sub.vi"}}, {{"A.lvlib", "Sub.vi"}}}, 1},
        {"no weak match in another context", {"Sub.vi"}, {{{"A.lvlib", "Sub.vi"}, true}}, -1},
    };
    for (Case const& c : cases) {
        std::vector<LinkObj*> made;
        for (Candidate const& candidate : c.candidates)
            made.push_back((new TestLinkObj(QualifiedIdent(candidate.names, candidate.otherContext ? B() : A()),
                                            kLinkObjVI))
                               ->Completed());
        TestLinkObj* refer = Make("Main.vi", A(), kLinkObjVI);
        TestLinkRef* ref = Waiting(QualifiedIdent(c.ref, A()), refer);
        EXPECT_EQ(ref->GetRefee(), c.chosen < 0 ? nullptr : made[static_cast<size_t>(c.chosen)]) << c.what;
        // Everything made for a row is removed before the next one; a leftover Sub.vi would be a
        // candidate there too.
        refer->RemoveNoRecurse();
        for (LinkObj* obj : made)
            obj->RemoveNoRecurse();
    }
}

TEST_F(LinkGraphTest, AMatchStillBeingCreatedIsPassedOver) {
    // Not completed yet, so the object can already be found by name but must not be bound to.
    auto* early = new TestLinkObj(Ident("Early.vi", A()), kLinkObjVI);
    TestLinkObj* refer = Make("Main.vi", A(), kLinkObjVI);
    CapturedReports reports;
    TestLinkRef* ref = Waiting(Ident("Early.vi", A()), refer);
    EXPECT_EQ(ref->GetRefee(), nullptr);
    EXPECT_TRUE(reports.contains("not resolving to BSVI:[LinkIdentity \"Early.vi\" [ alpha]"));
    // Completing the object is enough to make it available: the waiting reference needs no new
    // completion or patch of its own.
    early->Completed();
    EXPECT_EQ(ref->GetRefee(), early);
}

TEST_F(LinkGraphTest, AReplacementOfTheLoadMatchesAndIsReported) {
    auto [oldName, newName] = NamesOfTwoBuckets(A());
    TestLinkObj* found = Make(newName, A(), kLinkObjVI);
    TestLinkObj* refer = Make("Main.vi", A(), kLinkObjVI);
    TempLoadState temp(Ident("Main.vi", A()), 0);
    // The load state now maps the old name to the object found under the new one. The two names
    // differ, so the reference below could not match without this entry.
    temp.get()->AddReplacement(Ident(oldName, A()), found->Identity());
    auto* ref = new TestLinkRef(Ident(oldName, A()), refer);
    CapturedReports reports;
    EXPECT_EQ(LinkRef::CompleteCreation(ref, temp.get(), 0), mgNoErr);
    EXPECT_EQ(ref->GetRefee(), found);
    // The expected text stops right after the old name, so the check does not depend on how the
    // rest of the identity is printed.
    EXPECT_TRUE(reports.contains("LinkRef::LinkObjMatch: mapped [LinkIdentity \"" + oldName));
    EXPECT_FALSE(reports.contains("Load state not set"));
    // Asked without the load state while it runs: a match, with the hint.
    auto* other = new TestLinkRef(Ident(oldName, A()), refer);
    reports.clear();
    EXPECT_EQ(other->LinkObjMatch(found, nullptr), kLinkRefMatches);
    EXPECT_TRUE(reports.contains("LinkRef::LinkObjMatch: Load state not set when it should have been"));
    // Completed only now, because LinkObjMatch was to be asked on its own first.
    LinkRef::CompleteCreation(other, temp.get(), 0);
}

TEST_F(LinkGraphTest, PatchingToAnotherBucketMovesTheReferenceAndFindLinkRefFollows) {
    auto [oldName, newName] = NamesOfTwoBuckets(A());
    TestLinkRef* ref = Waiting(Ident(oldName, A()), Make("Main.vi", A(), kLinkObjVI));
    // Taken before the patch, which gives the reference the target's identity and with it another
    // hash.
    int32_t const oldHash = Ident(oldName, A()).GetHash();
    EXPECT_EQ(FindLinkRef(Ident(oldName, A()), kTestRefType, 1), ref);
    TestLinkObj* target = Make(newName, A(), kLinkObjVI);
    EXPECT_EQ(ref->Patch(target), mgNoErr);
    EXPECT_EQ(ref->GetRefee(), target);
    // The reference must leave the old bucket and enter the new one. A lookup goes by the hash of
    // the name it is given, so a reference left behind could not be found under its new name.
    EXPECT_EQ(LinkBucket(oldHash)->refs.Find(ref), -1);
    EXPECT_EQ(LinkBucket(target->Identity().GetHash())->refs.Find(ref), 0);
    EXPECT_EQ(FindLinkRef(Ident(newName, A()), kTestRefType, 1), ref);
    // kLinkObjBase accepts a reference of the more special type, whereas an unrelated type,
    // another context or the old name finds nothing.
    EXPECT_EQ(FindLinkRef(Ident(newName, A()), kLinkObjBase, 0), ref);
    EXPECT_EQ(FindLinkRef(Ident(newName, A()), FourCharCode("XXXX"), 0), nullptr);
    EXPECT_EQ(FindLinkRef(Ident(newName, B()), kTestRefType, 1), nullptr);
    EXPECT_EQ(FindLinkRef(Ident(oldName, A()), kTestRefType, 1), nullptr);
}

TEST_F(LinkGraphTest, ARenameMovesTheReferenceAndResolvesItAgain) {
    auto [oldName, newName] = NamesOfTwoBuckets(A());
    TestLinkRef* ref = Waiting(Ident(oldName, A()), Make("Main.vi", A(), kLinkObjVI));
    // The target carries the new name while the reference still waits under the old one, so
    // nothing binds until the rename. That single call both moves the reference and resolves it.
    TestLinkObj* target = Make(newName, A(), kLinkObjVI);
    EXPECT_EQ(ref->UpdateNameAndResolve(Ident(newName, A()), 1), mgNoErr);
    EXPECT_EQ(ref->GetRefee(), target);
    EXPECT_EQ(FindLinkRef(Ident(newName, A()), kTestRefType, 1), ref);
    EXPECT_EQ(LinkBucket(Ident(oldName, A()).GetHash())->refs.Find(ref), -1);
}

TEST_F(LinkGraphTest, RemoveRecursePurgesAnOrphanedRefeeAndRemoveNoRecurseKeepsIt) {
    for (bool const recurse : {true, false}) {
        TestLinkObj* refer = Make("Main.vi", A(), kLinkObjVI);
        // Declared ahead of the object and kept outside it, so the record can still be read after
        // the purge has removed the refee.
        PurgeWatch watch;
        auto* refee = new PurgeWatchingLinkObj(Ident("Orphan.vi", A()), &watch);
        refee->Completed();
        TestLinkRef* ref = Link(refer, refee);
        EXPECT_EQ(recurse ? ref->RemoveRecurse() : ref->RemoveNoRecurse(), mgNoErr);
        // In both modes the reference itself is gone from the refer's list and from its bucket.
        // Only the fate of the refee differs.
        EXPECT_EQ(refer->GetRefs().Size(), 0);
        EXPECT_EQ(LinkBucket(Ident("Orphan.vi", A()).GetHash())->refs.Size(), 0);
        // Asked to leave once nothing holds it, unprotected again: it goes.
        if (recurse) {
            ASSERT_EQ(watch.purges.size(), 1u);
            EXPECT_EQ(watch.purges[0], std::make_pair(0, 0));
            EXPECT_TRUE(watch.purgeableWhenAsked);
            EXPECT_EQ(LinkObj::FindLinkObj(Ident("Orphan.vi", A()), 0), nullptr);
        } else {
            EXPECT_TRUE(watch.purges.empty());
        }
        // Finds the refee only when it was kept. It must then have no reference left and a
        // purgeability back at 0, so that it can be purged later.
        if (LinkObj* const left = LinkObj::FindLinkObj(Ident("Orphan.vi", A()), 0)) {
            EXPECT_EQ(left->GetRefdBy().Size(), 0);
            EXPECT_EQ(left->Purgeability(), 0);
            left->RemoveNoRecurse();
        }
        refer->RemoveNoRecurse();
    }
}

TEST_F(LinkGraphTest, MergeRefRemovesTheDuplicateButKeepsItsRefee) {
    TestLinkObj* refer = Make("Main.vi", A(), kLinkObjVI);
    TestLinkObj* sub = Make("Sub.vi", A(), kLinkObjVI);
    TestLinkRef* kept = Link(refer, sub);
    TestLinkRef* duplicate = Link(refer, sub);
    // The merge destroys the duplicate, so that pointer must not be used afterwards. The refee's
    // list shrinks from two to one, and the kept reference still holds it.
    EXPECT_EQ(kept->MergeRef(duplicate), mgNoErr);
    EXPECT_EQ(refer->GetRefs().Size(), 1);
    EXPECT_EQ(sub->GetRefdBy().Size(), 1);
    EXPECT_EQ(LinkObj::FindLinkObj(sub->Identity(), 0), sub);
}

TEST_F(LinkGraphTest, TheRecalculationOpenedForTheLastMissingReferenceIsClosedOnEveryPath) {
    // The refer is bad for two reasons at once, its own error and a missing refee. The steps below
    // take these away in turn.
    auto* refer = new SelfBadLinkObj(Ident("Main.vi", A()), true);
    auto* ref = new FailingPatchRef(Ident("Sub.vi", A()), refer);
    LinkRef::CompleteCreation(ref, nullptr, 0);
    refer->Completed();
    ASSERT_TRUE(refer->ErrReport().IsBadBesides(nullptr));
    // Set before Sub.vi is made, because completing that object would otherwise bind the waiting
    // reference and leave nothing to patch by hand.
    ref->patchResult = mFullErr;
    TestLinkObj* sub = Make("Sub.vi", A(), kLinkObjVI);
    ASSERT_EQ(ref->GetRefee(), nullptr);
    EXPECT_FALSE(refer->HasDynFlags(kLinkObjRecalcPending));

    // An error from PatchCore reaches the caller, but the pending recalculation is closed and the
    // reference stays unbound.
    EXPECT_EQ(ref->Patch(sub), mFullErr);
    EXPECT_FALSE(refer->HasDynFlags(kLinkObjRecalcPending));
    EXPECT_EQ(ref->GetRefee(), nullptr);

    ref->patchResult = mgNoErr;
    ref->throws = true;
    // An exception has to undo as much as an error return does: neither the refer's pending flag
    // nor the reference's in-progress flag may remain set.
    EXPECT_THROW(ref->Patch(sub), std::runtime_error);
    EXPECT_FALSE(refer->HasDynFlags(kLinkObjRecalcPending));
    EXPECT_FALSE(ref->Flags() & kLinkRefPatchInProgress);

    ref->throws = false;
    // Cleared before the last patch, so that the recalculation it triggers finds neither an own
    // error nor a missing refee and the refer turns good.
    refer->selfBad = false;
    EXPECT_EQ(ref->Patch(sub), mgNoErr);
    EXPECT_EQ(ref->GetRefee(), sub);
    EXPECT_FALSE(refer->HasDynFlags(kLinkObjRecalcPending));
    EXPECT_FALSE(refer->IsBad(nullptr));
}

TEST_F(LinkGraphTest, APatchCoreThatDeclinesCountsAsSuccess) {
    TestLinkObj* refer = Make("Main.vi", A(), kLinkObjVI);
    auto* ref = new FailingPatchRef(Ident("Sub.vi", A()), refer);
    LinkRef::CompleteCreation(ref, nullptr, 0);
    ref->patchResult = kCancelled;
    EXPECT_EQ(ref->Patch(Make("Sub.vi", A(), kLinkObjVI)), mgNoErr);
    // Success is reported although nothing was bound; the reference still expects its refee.
    EXPECT_TRUE(ref->Flags() & kLinkRefExpectsRefee);
}

TEST_F(LinkGraphTest, ABucketIteratorVisitsEveryReferenceOnce) {
    TestLinkObj* refer = Make("Main.vi", A(), kLinkObjVI);
    std::vector<LinkRef*> made;
    // One.vi appears twice, which puts two references with equal identities into one bucket; both
    // have to be visited.
    for (std::string name : {"One.vi", "Two.vi", "Three.vi", "Four.vi", "Five.vi", "One.vi"})
        made.push_back(Waiting(Ident(name, A()), refer));
    made.push_back(Link(refer, Make("Bound.vi", B(), kLinkObjVI)));
    std::map<LinkRef*, int> visits;
    for (LinkRefIterator it(kLinkObjBase); it.NotDone(); it.Increment())
        ++visits[*it];
    // This comparison must come before the loop, since visits[ref] would add an entry for a
    // reference that was missed.
    EXPECT_EQ(visits.size(), made.size());
    for (LinkRef* ref : made)
        EXPECT_EQ(visits[ref], 1);
    int none = 0;
    for (LinkRefIterator it(FourCharCode("NONE")); !it.IsDone(); it.Increment())
        ++none;
    EXPECT_EQ(none, 0);
}

TEST_F(LinkGraphTest, AnIteratorOverAnEmptyListIsDoneAtOnce) {
    LinkRefList const empty;
    LinkRefIterator it(empty, kLinkObjBase);
    EXPECT_TRUE(it.IsDone());
    EXPECT_EQ(it.Current(), nullptr);
    TestLinkObj* refer = Make("Main.vi", A(), kLinkObjVI);
    TestLinkRef* ref = Waiting(Ident("Sub.vi", A()), refer);
    // Reset makes a finished iterator usable again, on another list.
    it.Reset(refer->GetRefs(), kLinkObjBase);
    EXPECT_EQ(it.Current(), ref);
    it.Increment();
    EXPECT_TRUE(it.IsDone());
    AllRefsIterator all(refer->GetRefs());
    EXPECT_EQ(*all, ref);
}

// A plain TEST without the fixture, because the case needs gBuckets to be null. The assertion
// checks that premise before the iterator is built.
TEST(LinkRefIteratorWithoutTable, IsDoneAtOnce) {
    ASSERT_EQ(EnsureStartUpThread(), mgNoErr);
    ASSERT_EQ(gBuckets, nullptr);
    LinkRefIterator it(kLinkObjBase);
    EXPECT_TRUE(it.IsDone());
    EXPECT_EQ(it.Current(), nullptr);
}

TEST_F(LinkGraphTest, ADestroyedContextIsToldToTheReferencesOfItsIdentities) {
    InstallLinkerServices();
    auto const hook = GetContextServices().contextBeingDestroyed;
    ASSERT_NE(hook, nullptr);
    TestLinkObj* refer = Make("Main.vi", A(), kLinkObjVI);
    // Its identity lies in B although its refer lies in A. The reference's own identity decides
    // whether it is told, so destroying B reaches this one and not the other.
    auto* inB = new ContextWatchingRef(Ident("Remote.vi", B()), refer);
    auto* inA = new ContextWatchingRef(Ident("Local.vi", A()), refer);
    LinkRef::CompleteCreation(inB, nullptr, 0);
    LinkRef::CompleteCreation(inA, nullptr, 0);
    hook(B());
    EXPECT_EQ(inB->told, std::vector<ZBContext const*>{B()});
    EXPECT_TRUE(inA->told.empty());
}

TEST_F(LinkGraphTest, NameAndPathComeFromTheRefeeOnceBound) {
    OwnedPath path = Owned(fAbsPath, {"c", "Sub.vi"});
    TestLinkObj* refer = Make("Main.vi", A(), kLinkObjVI);
    TestLinkRef* ref = Waiting(Ident("Sub.vi", A()), refer);
    EXPECT_EQ(ref->GetPath(), nullptr);
    // The same name in other letters. Matching ignores case, so this object binds, and the
    // reference then shows the refee's spelling and path in place of its own.
    TestLinkObj* sub = Make("SUB.vi", A(), kLinkObjVI, path.get());
    EXPECT_EQ(ref->GetRefee(), sub);
    EXPECT_TRUE(FPathEqual(ref->GetPath(), path.get()));
    EXPECT_EQ(Text(ref->Identity()), "SUB.vi");
    // Compares pointers, not text: a bound reference hands out the refee's own name string, not a
    // copy.
    EXPECT_EQ(ref->Name(), sub->Identity().GetQualifiedPName());
}

}  // namespace ZB_FILE_LOCAL
