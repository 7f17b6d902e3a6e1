// Resolution of the references waiting for a link object, and the rename
// of a link object with its referrers.

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "linker/LinkGraphFixture.h"
#include "support/CapturedReports.h"

namespace ZB_FILE_LOCAL {

// The "not resolving ref" lines among the reports.
std::vector<std::string> NotResolving(CapturedReports const& reports) {
    // Reports with other texts are skipped, so unrelated output cannot change the line counts the
    // tests assert. The level check sits here so that each use of the helper makes it as well.
    std::vector<std::string> lines;
    for (CapturedReport const& r : reports.all())
        if (r.text.rfind("not resolving ref ", 0) == 0 || r.text.rfind("not resolving ref replacement ", 0) == 0) {
            EXPECT_EQ(r.level, kDPrintf);
            lines.push_back(r.text);
        }
    return lines;
}

// A waiting reference from a new referrer, completed (or not).
TestLinkRef* Waiting(LinkIdentity const& id, LinkObj* refer, bool complete = true) {
    // Construction alone registers the reference in the table. With complete set to false it stays
    // half made, and a later Resolve meets it, reports it and leaves it without a refee.
    auto* ref = new TestLinkRef(id, refer);
    if (complete) {
        EXPECT_EQ(LinkRef::CompleteCreation(ref, nullptr, 0), mgNoErr);
    }
    return ref;
}

TEST_F(LinkGraphTest, ResolvePatchesTheWaitingReferencesOfItsOwnBucket) {
    TestLinkObj* caller = Make("Caller.vi", A(), kLinkObjVI);
    std::vector<TestLinkRef*> refs;
    for (int i = 0; i < 3; ++i)
        refs.push_back(Waiting(Ident("Late.vi", A()), caller));
    // Both contexts give the same simple name, and so the same bucket. Resolve passes this
    // reference during its scan and has to refuse it because of the context.
    TestLinkRef* other = Waiting(Ident("Late.vi", B()), caller);
    TestLinkRef* incomplete = Waiting(Ident("Late.vi", A()), caller, false);
    CapturedReports reports;
    // Built with new and not yet completed, because completing an object resolves its waiting
    // references too. This way the explicit Resolve is what patches them.
    auto* late = new TestLinkObj(Ident("Late.vi", A()), kLinkObjVI);
    EXPECT_EQ(late->Resolve(nullptr), mgNoErr);
    for (TestLinkRef* ref : refs)
        EXPECT_EQ(ref->GetRefee(), late);
    EXPECT_EQ(other->GetRefee(), nullptr);
    EXPECT_EQ(incomplete->GetRefee(), nullptr);
    // One line is expected, for the incomplete reference. The one in the other context does not
    // match the identity, so it is passed over without a report.
    std::vector<std::string> const lines = NotResolving(reports);
    ASSERT_EQ(lines.size(), 1u);
    EXPECT_EQ(lines[0].rfind("not resolving ref [", 0), 0u) << lines[0];
    EXPECT_NE(lines[0].find("Late.vi"), std::string::npos);
    EXPECT_FALSE(late->HasDynFlags(kLinkObjRenameMark));
    late->Completed();
    // A reference skipped by Resolve is not lost. When its own completion comes later it looks for
    // the object itself, which by then is registered and complete.
    EXPECT_EQ(LinkRef::CompleteCreation(incomplete, nullptr, 0), mgNoErr);
    EXPECT_EQ(incomplete->GetRefee(), late);
}

TEST_F(LinkGraphTest, ResolvePatchesTheReferencesOfTheIdentitiesItWasFoundFor) {
    LinkIdentity const asked = Ident("Asked.vi", A());
    LinkIdentity const found = Ident("Found.vi", A());
    LinkIdentity const elsewhere = Ident("Elsewhere.vi", A());
    // With equal hashes the references to Asked.vi would sit in the bucket of the object's own
    // identity, and the test could not show that the replacement pairs lead Resolve to a second
    // bucket.
    ASSERT_NE(asked.GetHash(), found.GetHash());
    TestLinkObj* caller = Make("Caller.vi", A(), kLinkObjVI);
    std::vector<TestLinkRef*> replaced;
    for (int i = 0; i < 4; ++i)
        replaced.push_back(Waiting(asked, caller));
    TestLinkRef* incomplete = Waiting(asked, caller, false);
    TestLinkRef* unlisted = Waiting(elsewhere, caller);
    LoadState ls(0);
    ls.AddReplacement(asked, found);
    ls.AddReplacement(asked, found);  // a bucket is scanned once
    // The second half of this pair is not the identity of the object resolved below, so the pair
    // must be ignored and the reference to Elsewhere.vi keeps waiting.
    ls.AddReplacement(elsewhere, Ident("Another.vi", A()));
    CapturedReports reports;
    auto* obj = new TestLinkObj(found, kLinkObjVI);
    EXPECT_EQ(obj->Resolve(&ls), mgNoErr);
    for (TestLinkRef* ref : replaced) {
        EXPECT_EQ(ref->GetRefee(), obj);
        // Patching also gives the reference the identity of its refee, so the name it was created
        // with, Asked.vi, is replaced.
        EXPECT_EQ(FromPStr(ref->SimpleName()), "Found.vi");
    }
    EXPECT_EQ(incomplete->GetRefee(), nullptr);
    EXPECT_EQ(unlisted->GetRefee(), nullptr);
    std::vector<std::string> const lines = NotResolving(reports);
    // The incomplete reference yields one line for each scan of its bucket. Two lines here would
    // mean that the repeated pair caused a second scan.
    ASSERT_EQ(lines.size(), 1u);
    EXPECT_EQ(lines[0].rfind("not resolving ref replacement ", 0), 0u);
    EXPECT_NE(lines[0].find("Asked.vi"), std::string::npos);
    obj->Completed();
    EXPECT_EQ(LinkRef::CompleteCreation(incomplete, nullptr, 0), mgNoErr);
}

TEST_F(LinkGraphTest, ResolveSetsTheRenameMarkOnlyOutsideThePreflight) {
    TestLinkObj* obj = Make("Marked.vi", A(), kLinkObjVI);
    struct Case {
        uint8_t renaming, preflight;
        bool marked;
    } const cases[] = {{0, 0, false}, {1, 0, true}, {1, 1, false}, {0, 1, false}};
    // The mark is expected for the pair 1, 0 alone: a rename is running and its preflight is over.
    // The pair 0, 1 shows that the preflight flag by itself does nothing.
    for (Case const& c : cases) {
        // One object serves all the rows, so the mark set by the row 1, 0 could otherwise still be
        // there when the row 1, 1 expects it to be absent.
        obj->ClearDynFlags(kLinkObjRenameMark);
        LinkObj::m_gUpdateNameInProgress = c.renaming;
        LinkObj::m_gUpdateNamePreflightInProgress = c.preflight;
        obj->Resolve(nullptr);
        EXPECT_EQ(obj->HasDynFlags(kLinkObjRenameMark), c.marked) << int(c.renaming) << int(c.preflight);
    }
    // Both flags are static and outlive the test. Left set, they would make a Resolve in a later
    // test behave as if a rename were running.
    LinkObj::m_gUpdateNameInProgress = 0;
    LinkObj::m_gUpdateNamePreflightInProgress = 0;
}

// A referrer that sees how it is asked to follow a rename, and may rename
// another object from inside.
class FollowingRef : public TestLinkRef {
public:
    using TestLinkRef::TestLinkRef;
    MgErr UpdateNamePreflightRef(LoadState* ls) override {
        ++preflights;
        preflightState = ls;
        return mgNoErr;
    }
    // The nested rename runs before the base call, so it happens while this reference still has
    // its old name and the outer rename is in the middle of its work.
    MgErr UpdateNameCore(LinkIdentity const& newIdent, int32_t follow) override {
        follows.push_back(follow);
        if (nested) {
            // Read before the nested rename, whereas the next two fields are read after it. Those
            // two therefore show whether the end of the inner rename disturbed the state of the
            // outer one.
            closeOpDuringNested = LinkObj::CloseOpInProgress();
            nested->UpdateName(nestedIdent, LinkObj::kFollowRefers);
            stillRenaming = LinkObj::m_gUpdateNameInProgress != 0;
            markKept = (Flags() & kLinkRefPreflightMark) != 0;
        }
        return TestLinkRef::UpdateNameCore(newIdent, follow);
    }
    int preflights = 0;
    LoadState* preflightState = nullptr;
    std::vector<int32_t> follows;
    LinkObj* nested = nullptr;
    LinkIdentity nestedIdent;
    bool closeOpDuringNested = false;
    bool stillRenaming = false;
    bool markKept = false;
};

FollowingRef* Follower(LinkObj* refer, LinkObj* refee) {
    // The reference takes the identity of the refee itself, so completion can find the object
    // without loading. The refee must therefore be in the table before this is called.
    auto* ref = new FollowingRef(refee->Identity(), refer);
    EXPECT_EQ(LinkRef::CompleteCreation(ref, nullptr, 0), mgNoErr);
    EXPECT_EQ(ref->GetRefee(), refee);
    return ref;
}

TEST_F(LinkGraphTest, RenamingWithDetachLeavesTheReferrersWaitingForTheOldName) {
    TestLinkObj* obj = Make("Old.vi", A(), kLinkObjVI);
    FollowingRef* ref = Follower(Make("Caller.vi", A(), kLinkObjVI), obj);
    EXPECT_EQ(obj->UpdateName(Ident("New.vi", A()), LinkObj::kDetachRefers), mgNoErr);
    EXPECT_EQ(ref->GetRefee(), nullptr);
    EXPECT_EQ(FromPStr(ref->SimpleName()), "Old.vi");
    // Detaching does not ask the referrers: neither override runs. The reference simply loses its
    // refee and keeps the old name, so it waits for an object called Old.vi.
    EXPECT_EQ(ref->preflights, 0);
    EXPECT_TRUE(ref->follows.empty());
    EXPECT_EQ(FromPStr(obj->Identity().GetSimpleName()), "New.vi");
    EXPECT_FALSE(LinkObj::CloseOpInProgress());
    EXPECT_EQ(LinkObj::m_gUpdateNameInProgress, 0);
}

TEST_F(LinkGraphTest, RenamingWithFollowTakesTheReferrersAlong) {
    TestLinkObj* obj = Make("Old.vi", A(), kLinkObjVI);
    FollowingRef* ref = Follower(Make("Caller.vi", A(), kLinkObjVI), obj);
    EXPECT_EQ(obj->UpdateName(Ident("New.vi", A()), LinkObj::kFollowRefers), mgNoErr);
    EXPECT_EQ(ref->GetRefee(), obj);
    EXPECT_EQ(FromPStr(ref->SimpleName()), "New.vi");
    // One entry means the reference was asked once, and its value 1 is the flag passed for
    // kFollowRefers. The test after this one gets 0 for another action.
    EXPECT_EQ(ref->follows, std::vector<int32_t>{1});
    // The preflight ran once under the rename's own load state, and its
    // marks are gone at the end.
    EXPECT_EQ(ref->preflights, 1);
    EXPECT_NE(ref->preflightState, nullptr);
    EXPECT_FALSE(ref->Flags() & kLinkRefPreflightMark);
    EXPECT_FALSE(obj->HasDynFlags(kLinkObjRenameMark));
    EXPECT_FALSE(LinkObj::CloseOpInProgress());
}

TEST_F(LinkGraphTest, AnotherActionMakesTheReferrersFollowWithAClearFlag) {
    TestLinkObj* obj = Make("Old.vi", A(), kLinkObjVI);
    FollowingRef* ref = Follower(Make("Caller.vi", A(), kLinkObjVI), obj);
    // The value 2 is neither of the two actions used elsewhere here. It differs from detaching
    // because preflight and update both run, and from following because the flag handed on is 0.
    EXPECT_EQ(obj->UpdateName(Ident("New.vi", A()), LinkObj::ReferAction(2)), mgNoErr);
    EXPECT_EQ(ref->follows, std::vector<int32_t>{0});
    EXPECT_EQ(ref->preflights, 1);
}

TEST_F(LinkGraphTest, RenamingToTheSameIdentityDoesNothing) {
    // The same path goes into both identities, so names, context and path all agree. A differing
    // path alone would already make the rename replace the identity.
    OwnedPath path = Owned(fAbsPath, {"c", "Same.vi"});
    TestLinkObj* obj = Make("Same.vi", A(), kLinkObjVI, path.get());
    FollowingRef* ref = Follower(Make("Caller.vi", A(), kLinkObjVI), obj);
    CapturedReports reports;
    EXPECT_EQ(obj->UpdateName(Ident("Same.vi", A(), path.get()), LinkObj::kFollowRefers), mgNoErr);
    EXPECT_EQ(ref->preflights, 0);
    EXPECT_TRUE(ref->follows.empty());
    EXPECT_EQ(reports.count(), 0u);
}

TEST_F(LinkGraphTest, ANestedRenameOpensNoSecondCloseOperationAndKeepsTheMarks) {
    TestLinkObj* outer = Make("Outer.vi", A(), kLinkObjVI);
    TestLinkObj* inner = Make("Inner.vi", A(), kLinkObjVI);
    FollowingRef* outerRef = Follower(Make("Caller.vi", A(), kLinkObjVI), outer);
    FollowingRef* innerRef = Follower(Make("Other.vi", A(), kLinkObjVI), inner);
    // The nested target and its new name must be in place before the outer rename starts, because
    // the inner rename is launched from within the referrer's UpdateNameCore.
    outerRef->nested = inner;
    outerRef->nestedIdent = Ident("Inner2.vi", A());
    CapturedReports reports;
    EXPECT_EQ(outer->UpdateName(Ident("Outer2.vi", A()), LinkObj::kFollowRefers), mgNoErr);
    EXPECT_TRUE(outerRef->closeOpDuringNested);
    EXPECT_TRUE(outerRef->stillRenaming);
    // The inner rename finishes first and must not clear marks that belong to the outer one. That
    // the marks do go in the end is checked on the inner reference below.
    EXPECT_TRUE(outerRef->markKept);
    // The nested rename ran its preflight without a load state of its own.
    EXPECT_EQ(innerRef->preflights, 1);
    EXPECT_EQ(innerRef->preflightState, nullptr);
    EXPECT_EQ(FromPStr(innerRef->SimpleName()), "Inner2.vi");
    EXPECT_EQ(FromPStr(outerRef->SimpleName()), "Outer2.vi");
    EXPECT_FALSE(reports.contains("called when save state machine is not idle"));
    EXPECT_FALSE(LinkObj::CloseOpInProgress());
    EXPECT_EQ(LinkObj::m_gUpdateNameInProgress, 0);
    EXPECT_FALSE(innerRef->Flags() & kLinkRefPreflightMark);
}

TEST_F(LinkGraphTest, ARenameInsideAnOpenCloseOperationLeavesItOpen) {
    TestLinkObj* obj = Make("Old.vi", A(), kLinkObjVI);
    ASSERT_EQ(LinkObj::StartCloseOp(1, 0, 0), mgNoErr);
    EXPECT_EQ(obj->UpdateName(Ident("New.vi", A()), LinkObj::kFollowRefers), mgNoErr);
    // The rename found an operation already open and must leave it so. It closes an operation only
    // if it started that operation itself, as the earlier tests show.
    EXPECT_TRUE(LinkObj::CloseOpInProgress());
    // The test opened the operation, so the test ends it. The state is static and would otherwise
    // reach the tests that follow.
    EXPECT_EQ(LinkObj::FinishCloseOp(0), mgNoErr);
}

TEST_F(LinkGraphTest, TheSameNamesWithAnotherPathReplaceOnlyTheIdentity) {
    OwnedPath before = Owned(fAbsPath, {"c", "Moved.vi"});
    OwnedPath after = Owned(fAbsPath, {"d", "Moved.vi"});
    TestLinkObj* obj = Make("Moved.vi", A(), kLinkObjVI, before.get());
    FollowingRef* ref = Follower(Make("Caller.vi", A(), kLinkObjVI), obj);
    // Saved before the rename, since UpdateName replaces the identity the hash is read from.
    int32_t const bucket = obj->Identity().GetHash();
    EXPECT_EQ(obj->UpdateName(Ident("Moved.vi", A(), after.get()), LinkObj::kDetachRefers), mgNoErr);
    EXPECT_TRUE(FPathEqual(obj->GetPath(), after.get()));
    // Even with kDetachRefers the referrer stays attached. Its names still match, so a change of
    // path alone gives no reason to detach it.
    EXPECT_EQ(ref->GetRefee(), obj);
    EXPECT_EQ(obj->Identity().GetHash(), bucket);
    // Find answers an index, or -1 when the entry is missing, so zero or more means that the
    // object is still registered in its old bucket.
    EXPECT_GE(LinkBucket(bucket)->objects.Find(obj), 0);
}

}  // namespace ZB_FILE_LOCAL
