// Purge protections, the purge test, the consent broadcast of a group,
// Purge through the close operation, removal of queued objects and the
// protecting list.

#include <gtest/gtest.h>

#include <cstdlib>
#include <string>
#include <thread>
#include <vector>

#include "linker/LinkGraphFixture.h"
#include "linker/linkobj/PurgeabilityLinkObjList.h"
#include "support/CapturedReports.h"

namespace ZB_FILE_LOCAL {

// One call of Purge: the object's name, its protection count at the call
// and the two arguments.
struct PurgeCall {
    std::string name;
    uint16_t purgeability;
    int32_t closeIt;
    int32_t closeArg;
    // Lets whole sequences of calls be compared at once, so a test checks order, number and
    // arguments together.
    bool operator==(PurgeCall const&) const = default;
};

// A link object that records the purges asked of it instead of making them.
class PurgeRecordingLinkObj : public TestLinkObj {
public:
    PurgeRecordingLinkObj(LinkIdentity const& id, std::vector<PurgeCall>* calls)
        : TestLinkObj(id, kLinkObjVI), m_calls(calls) {}
    // Nothing is removed, so the object stays usable after being asked to go. The protection count
    // is read at the moment of the call, which shows whether the protection was released before
    // the purge or after it.
    int32_t Purge(int32_t closeIt, int32_t closeArg) override {
        m_calls->push_back({FromPStr(Name()), Purgeability(), closeIt, closeArg});
        return 0;
    }

private:
    std::vector<PurgeCall>* m_calls;
};

class LinkPurgeTest : public LinkGraphTest {
protected:
    PurgeRecordingLinkObj* MakeRecording(std::string const& name) {
        auto* obj = new PurgeRecordingLinkObj(Ident(name, A()), &m_calls);
        EXPECT_EQ(LinkObj::CompleteCreation(obj, nullptr), mgNoErr);
        return obj;
    }
    // The broadcast marks of a group.
    static uint64_t Marks(LinkObj const* obj) {
        // Other dynamic flags are masked out, so comparisons with an exact value do not depend on
        // marks that have nothing to do with the broadcast.
        return obj->GetDynFlags() & (kLinkObjNeedsRemove | kLinkObjRemoving | kLinkObjConsentVisited | kMark);
    }

    // Stands for the extra mark a caller may hand to the broadcast. It is kept apart from the
    // linker's own marks so that the test can see it travel through the group.
    static constexpr uint64_t kMark = uint64_t{1} << 40;
    std::vector<PurgeCall> m_calls;
};

TEST_F(LinkPurgeTest, AProtectedObjectIsNeitherRemovableAloneNorPurgeable) {
    TestLinkObj* obj = Make("Held.vi", A(), kLinkObjVI);
    EXPECT_TRUE(obj->CanBeRemovedAlone());
    // The argument 0 adds one protection and 1 takes one away. Protections are counted, so two
    // holders need two releases: after the first release the count is 1 and the object still may
    // not be purged.
    obj->SetPurgeability(0);
    obj->SetPurgeability(0);
    EXPECT_EQ(obj->Purgeability(), 2);
    EXPECT_FALSE(obj->CanBeRemovedAlone());
    EXPECT_FALSE(obj->CanBePurged());
    obj->SetPurgeability(1);
    EXPECT_FALSE(obj->CanBePurged());
    obj->SetPurgeability(1);
    EXPECT_TRUE(obj->CanBeRemovedAlone());
    EXPECT_TRUE(obj->CanBePurged());
}

TEST_F(LinkPurgeTest, ReleasingAnUnprotectedObjectReportsAndKeepsTheCountAtZero) {
    TestLinkObj* obj = Make("Free.vi", A(), kLinkObjVI);
    CapturedReports reports;
    // The count is an unsigned 16-bit number, so going below zero would wrap to 65535 and protect
    // the object practically forever. It stays at 0 instead, and the next protection gives 1 as
    // usual.
    obj->SetPurgeability(1);
    ASSERT_EQ(reports.count(), 1u);
    EXPECT_EQ(reports.last().text, "Someone tried to take LinkObj purgeability count negative!");
    EXPECT_EQ(reports.last().level, kDWarn);
    EXPECT_EQ(obj->Purgeability(), 0);
    obj->SetPurgeability(0);
    EXPECT_EQ(obj->Purgeability(), 1);
}

TEST_F(LinkPurgeTest, AnIncompleteObjectIsNotRemovableAlone) {
    // Built without CompleteCreation, the object still counts as incomplete. It has no protection
    // and no referrers, so that state alone keeps it from being purged until Completed is called.
    auto* obj = new TestLinkObj(Ident("Loading.vi", A()), kLinkObjVI);
    EXPECT_FALSE(obj->CanBeRemovedAlone());
    EXPECT_FALSE(obj->CanBePurged());
    obj->Completed();
    EXPECT_TRUE(obj->CanBePurged());
}

TEST_F(LinkPurgeTest, TwoMutuallyReferringObjectsArePurgeableTogetherAndNeitherOnceOneIsProtected) {
    TestLinkObj* a = Make("A.vi", A(), kLinkObjVI);
    TestLinkObj* b = Make("B.vi", A(), kLinkObjVI);
    // Each object is held only by the other. Were a referrer always a reason to stay, neither
    // could ever go, so the test has to follow the referrers and treat one it has already met as
    // no obstacle.
    Link(a, b);
    Link(b, a);
    // The cycle ends at the object met again.
    EXPECT_TRUE(a->CanBePurged());
    EXPECT_TRUE(b->CanBePurged());
    a->SetPurgeability(0);
    // One protection holds both: a is protected itself, and b is referred to by a, which is
    // staying.
    EXPECT_FALSE(a->CanBePurged());
    EXPECT_FALSE(b->CanBePurged());
    // Each test starts afresh: the release is seen at once.
    a->SetPurgeability(1);
    EXPECT_TRUE(b->CanBePurged());
    EXPECT_TRUE(a->CanBePurged());
}

TEST_F(LinkPurgeTest, AProtectedReferrerKeepsItsRefeesDownTheChain) {
    TestLinkObj* top = Make("Top.vi", A(), kLinkObjVI);
    TestLinkObj* middle = Make("Middle.vi", A(), kLinkObjVI);
    TestLinkObj* bottom = Make("Bottom.vi", A(), kLinkObjVI);
    Link(top, middle);
    Link(middle, bottom);
    top->SetPurgeability(0);
    // The protection is two references away. The test climbs from bottom over middle to top, so it
    // is not enough to look at direct referrers.
    EXPECT_FALSE(bottom->CanBePurged());
    EXPECT_FALSE(middle->CanBePurged());
    // The test asks the referrers, not the refees.
    top->SetPurgeability(1);
    bottom->SetPurgeability(0);
    EXPECT_TRUE(top->CanBePurged());
    EXPECT_TRUE(middle->CanBePurged());
    EXPECT_FALSE(bottom->CanBePurged());
}

TEST_F(LinkPurgeTest, AReferenceThatConsentsDoesNotKeepItsRefee) {
    TestLinkObj* holder = Make("Holder.vi", A(), kLinkObjVI);
    TestLinkObj* held = Make("Held.vi", A(), kLinkObjVI);
    TestLinkRef* ref = Link(holder, held);
    // The holder is protected for the whole test, so the changes in the answers below come from
    // the reference and the marks, not from the holder being free to go.
    holder->SetPurgeability(0);
    EXPECT_FALSE(held->CanBePurged());
    ref->consents = true;
    EXPECT_TRUE(held->CanBePurged());
    EXPECT_TRUE(held->HasConsentToPurge());
    ref->consents = false;
    EXPECT_FALSE(held->HasConsentToPurge());
    // A referrer marked to leave with the group consents.
    holder->SetDynFlags(kLinkObjNeedsRemove);
    EXPECT_TRUE(held->HasConsentToPurge());
}

TEST_F(LinkPurgeTest, AConsentBroadcastOverAGroupOfThree) {
    // a holds b, b holds c; what happens to the marks when one member may
    // not go, and what a consenting reference keeps out of the group.
    struct Case {
        char const* what;
        bool protectB;
        bool outsiderHoldsC;
        bool bToCConsents;
        bool marked[3];  // needs-remove mark of a, b, c after the test
    };
    Case const cases[] = {
        {"all may go", false, false, false, {true, true, true}},
        {"b is protected", true, false, false, {true, false, false}},
        {"c is held from outside", false, true, false, {true, true, false}},
        {"b consents to c's purge", false, false, true, {true, true, false}},
    };
    // A member that cannot go loses its mark, and so does what it holds: with b protected, c stays
    // because b stays. The effect does not run upward, so a keeps its mark. An outsider holding c
    // likewise costs only c its mark.
    for (Case const& c : cases) {
        SCOPED_TRACE(c.what);
        TestLinkObj* a = Make("GroupA.vi", A(), kLinkObjVI);
        TestLinkObj* b = Make("GroupB.vi", A(), kLinkObjVI);
        TestLinkObj* cc = Make("GroupC.vi", A(), kLinkObjVI);
        TestLinkObj* outsider = Make("Outsider.vi", A(), kLinkObjVI);
        Link(a, b);
        // The consent must be set before the marking, since it decides whether c is drawn into the
        // group at all.
        Link(b, cc)->consents = c.bToCConsents;
        if (c.outsiderHoldsC)
            Link(outsider, cc);
        if (c.protectB)
            b->SetPurgeability(0);

        // The answer 0 means the object was newly marked, and 1 that it already had been. The
        // early answer also ends the broadcast at objects it meets a second time.
        EXPECT_EQ(a->BroadcastNeedsRemoveMark(kMark), 0);
        EXPECT_EQ(a->BroadcastNeedsRemoveMark(kMark), 1);
        uint64_t const all = kLinkObjNeedsRemove | kLinkObjRemoving | kMark;
        EXPECT_EQ(Marks(a), all);
        EXPECT_EQ(Marks(b), all);
        // A refee held with consent is not drawn into the group.
        EXPECT_EQ(Marks(cc), c.bToCConsents ? 0 : all);
        EXPECT_EQ(Marks(outsider), 0u);

        // The test goes through the marked group again and takes the mark from members that have
        // to stay. A second call answers 1 and must not change the outcome, which is compared with
        // the table only after it.
        EXPECT_EQ(a->BroadcastNeedsRemoveTestClear(), 0);
        EXPECT_EQ(a->BroadcastNeedsRemoveTestClear(), 1);
        TestLinkObj const* members[] = {a, b, cc};
        for (int i = 0; i < 3; ++i) {
            EXPECT_EQ(members[i]->HasDynFlags(kLinkObjNeedsRemove), c.marked[i]) << i;
            // The leave mark set by the marking stays.
            if (i < 2 || !c.bToCConsents) {
                EXPECT_TRUE(members[i]->HasDynFlags(kLinkObjRemoving)) << i;
            }
        }
        EXPECT_EQ(Marks(outsider), 0u);

        if (c.protectB)
            b->SetPurgeability(1);
        // The leave mark and the test's own mark survive the broadcast, so they are cleared by
        // hand before the removal. The next case then makes objects with the same names again.
        for (TestLinkObj* obj : {a, b, cc, outsider}) {
            obj->ClearDynFlags(kLinkObjTransientMarks | kMark);
            obj->RemoveNoRecurse();
        }
    }
}

TEST_F(LinkPurgeTest, ClearingAnUnmarkedObjectAnswersOne) {
    TestLinkObj* a = Make("Clear.vi", A(), kLinkObjVI);
    EXPECT_EQ(a->BroadcastNeedsRemoveClear(), 1);
    EXPECT_EQ(a->BroadcastNeedsRemoveTestClear(), 1);
    // The extra mark is optional: 0 adds none, and the needs-remove mark is set all the same. This
    // plain clear answers 0 because there was a mark to take away.
    a->BroadcastNeedsRemoveMark(0);
    EXPECT_EQ(a->BroadcastNeedsRemoveClear(), 0);
    EXPECT_FALSE(a->HasDynFlags(kLinkObjNeedsRemove));
    // Clearing the group takes back only the needs-remove mark, so the others set by the marking
    // are removed here.
    a->ClearDynFlags(kLinkObjTransientMarks);
}

TEST_F(LinkPurgeTest, PurgeOpensAndFinishesItsOwnCloseOperation) {
    for (int32_t closeIt : {0, 1}) {
        SCOPED_TRACE(closeIt);
        TestLinkObj* held = Make("Held.vi", A(), kLinkObjVI);
        held->SetPurgeability(0);
        // The pointer is not kept, because the object is gone after its purge. The test finds it
        // by identity, before and after.
        Make("Purged.vi", A(), kLinkObjVI);
        ASSERT_FALSE(LinkObj::CloseOpInProgress());
        // A protected object stays and leaves the lists again.
        EXPECT_EQ(held->Purge(closeIt, closeIt), 0);
        EXPECT_FALSE(LinkObj::CloseOpInProgress());
        EXPECT_FALSE(held->HasDynFlags(kLinkObjOnCloseList | kLinkObjOnPurgeList));
        EXPECT_EQ(LinkObj::FindLinkObj(Ident("Held.vi", A()), 0), held);
        // The answer is 1 when no object of the identity is left and 0 when one remains, as for
        // the protected object above.
        EXPECT_EQ(LinkObj::FindLinkObj(Ident("Purged.vi", A()), 0)->Purge(closeIt, closeIt), 1);
        EXPECT_EQ(LinkObj::FindLinkObj(Ident("Purged.vi", A()), 0), nullptr);
        held->SetPurgeability(1);
        held->RemoveNoRecurse();
    }
}

TEST_F(LinkPurgeTest, InsideACloseOperationPurgeOnlyQueuesTheObject) {
    struct Case {
        int32_t kind;  // of the outer operation: 0 close, 1 purge
        int32_t closeIt;
        uint64_t list;
    };
    Case const cases[] = {
        {0, 1, kLinkObjOnCloseList},
        {0, 0, kLinkObjOnPurgeList},
        {1, 1, kLinkObjOnPurgeList},
        {1, 0, kLinkObjOnPurgeList},
    };
    // Protected, it stays through every case.
    TestLinkObj* obj = Make("Queued.vi", A(), kLinkObjVI);
    obj->SetPurgeability(0);
    // Only a closing request inside a close operation reaches the close list; the other three
    // combinations end on the purge list. The second Purge with the opposite closeIt must not move
    // the object, so the first request decides.
    for (Case const& c : cases) {
        SCOPED_TRACE(testing::Message() << "kind " << c.kind << " closeIt " << c.closeIt);
        ASSERT_EQ(LinkObj::StartCloseOp(c.kind, 0, 0), mgNoErr);
        EXPECT_EQ(obj->Purge(c.closeIt, 0), 0);
        EXPECT_EQ(obj->GetDynFlags() & (kLinkObjOnCloseList | kLinkObjOnPurgeList), c.list);
        // Already queued: queued once.
        EXPECT_EQ(obj->Purge(1 - c.closeIt, 0), 0);
        EXPECT_EQ(obj->GetDynFlags() & (kLinkObjOnCloseList | kLinkObjOnPurgeList), c.list);
        EXPECT_TRUE(LinkObj::CloseOpInProgress());
        // The queued work happens here. The object is protected and survives, but it has to leave
        // both lists, or the next case would find it queued already.
        LinkObj::FinishCloseOp(0);
        EXPECT_FALSE(obj->HasDynFlags(kLinkObjOnCloseList | kLinkObjOnPurgeList));
    }
    obj->SetPurgeability(1);
}

TEST_F(LinkPurgeTest, AnObjectBeingRemovedIsNotQueued) {
    TestLinkObj* obj = Make("Leaving.vi", A(), kLinkObjVI);
    ASSERT_EQ(LinkObj::StartCloseOp(0, 0, 0), mgNoErr);
    // Set after the operation has started and before the purge: an object on its way out must not
    // enter a list that would still point to it later.
    obj->SetDynFlags(kLinkObjRemoving);
    EXPECT_EQ(obj->Purge(1, 0), 0);
    EXPECT_FALSE(obj->HasDynFlags(kLinkObjOnCloseList | kLinkObjOnPurgeList));
    LinkObj::FinishCloseOp(0);
    obj->ClearDynFlags(kLinkObjRemoving);
}

TEST_F(LinkPurgeTest, PurgeAnswersWhetherAnObjectOfTheIdentityIsLeft) {
    // Protected, so that the close operation keeps it.
    TestLinkObj* gone = Make("Gone.vi", A(), kLinkObjVI);
    gone->SetPurgeability(0);
    // Out of the table the object still exists but can no longer be found by its identity, and
    // that lookup is what the answer of Purge reflects.
    gone->Unregister();
    EXPECT_EQ(gone->Purge(0, 0), 1);
    // Another object of the identity still counts.
    TestLinkObj* other = Make("Gone.vi", A(), kLinkObjVI);
    EXPECT_EQ(gone->Purge(0, 0), 0);
    other->RemoveNoRecurse();
    // The object goes back into the table only after the other one has left it, so the two never
    // stand there under one identity together.
    ASSERT_EQ(gone->Register(), mgNoErr);
    gone->SetPurgeability(1);
}

TEST_F(LinkPurgeTest, RemovingAnObjectTheCloseOperationHoldsIsTheFatalReport) {
    struct Case {
        char const* what;
        bool queued;          // in the removal queue
        bool onList;          // asked to close
        bool approved;        // carries the leave mark
        bool reported;
    };
    Case const cases[] = {
        {"on the close list", false, true, false, true},
        {"in the removal queue", true, false, false, true},
        {"in the removal queue with the mark", true, false, true, true},
        {"on the close list with the mark", false, true, true, false},
        {"on no list", false, false, false, false},
    };
    // The leave mark excuses an object on the close list, but not one in the removal queue, which
    // is reported with or without it.
    for (Case const& c : cases) {
        SCOPED_TRACE(c.what);
        TestLinkObj* obj = Make("Doomed.vi", A(), kLinkObjVI);
        ASSERT_EQ(LinkObj::StartCloseOp(0, 0, 0), mgNoErr);
        if (c.onList)
            obj->Purge(1, 0);
        if (c.queued)
            obj->SetCloseOpQueued(1);
        if (c.approved)
            obj->SetDynFlags(kLinkObjRemoving);
        // Opened after the set-up, so the count covers the removal and not the steps that brought
        // the object into its state.
        CapturedReports reports;
        // The recording handler returns, so the removal goes on; the object
        // leaves the close operation's lists with it.
        EXPECT_EQ(obj->RemoveNoRecurse(), mgNoErr);
        EXPECT_EQ(reports.count(kDAbort), c.reported ? 1u : 0u);
        if (c.reported) {
            EXPECT_EQ(reports.last().text, "Attempting to remove [LinkIdentity \"Doomed.vi\" [ alpha] already on the "
                                           "close lists that close operation DID NOT APPROVE. There is no safe way "
                                           "to recover.");
        }
        LinkObj::FinishCloseOp(0);
        EXPECT_EQ(LinkObj::FindLinkObj(Ident("Doomed.vi", A()), 0), nullptr);
    }
}

TEST_F(LinkPurgeTest, RecursiveRemovalPurgesEachRefeeAfterReleasingIt) {
    TestLinkObj* top = Make("Top.vi", A(), kLinkObjVI);
    PurgeRecordingLinkObj* first = MakeRecording("First.vi");
    PurgeRecordingLinkObj* second = MakeRecording("Second.vi");
    Link(top, first);
    Link(top, second);
    EXPECT_EQ(top->RemoveRecurse(), mgNoErr);
    // Both refees are asked in the order of their links, with no protection and with both
    // arguments 0. The empty referrer list below shows that the link itself was released too.
    std::vector<PurgeCall> const expected = {{"First.vi", 0, 0, 0}, {"Second.vi", 0, 0, 0}};
    EXPECT_EQ(m_calls, expected);
    EXPECT_EQ(first->GetRefdBy().Size(), 0);

    TestLinkObj* again = Make("Again.vi", A(), kLinkObjVI);
    // The first refee can be used again, since its Purge only records. Removal without recursion
    // drops the reference in the same way but asks nothing of the refee.
    Link(again, first);
    m_calls.clear();
    EXPECT_EQ(again->RemoveNoRecurse(), mgNoErr);
    EXPECT_TRUE(m_calls.empty());
}

TEST_F(LinkPurgeTest, TheProtectingListHoldsItsMembersAndPurgesThemInListOrder) {
    PurgeRecordingLinkObj* a = MakeRecording("ListA.vi");
    PurgeRecordingLinkObj* b = MakeRecording("ListB.vi");
    PurgeRecordingLinkObj* c = MakeRecording("ListC.vi");
    {
        PurgeabilityLinkObjList list(1, 1, 7);
        // The position 0x7FFFFFFF appends and 0 puts an entry in front. The list grows from [a] to
        // [b, a], then [b, a, c] and [b, a, c, a]. Duplicates are allowed, and each entry holds a
        // protection of its own, so a is counted twice.
        EXPECT_EQ(list.Insert(a, 0x7FFFFFFF), 0);
        EXPECT_EQ(list.Insert(b, 0), 0);
        EXPECT_EQ(list.Insert(c, 0x7FFFFFFF), 0);
        EXPECT_EQ(list.Insert(a, 0x7FFFFFFF), 0);
        ASSERT_EQ(list.Size(), 4);
        EXPECT_EQ(list[0], b);
        EXPECT_EQ(a->Purgeability(), 2);
        EXPECT_FALSE(a->CanBePurged());
        // Index 3 is the second entry of a. Deleting it releases one protection and leaves the
        // other, and no purge is asked for: that waits for the end of the list.
        EXPECT_EQ(list.Delete(3), 1);
        EXPECT_EQ(a->Purgeability(), 1);
        {
            // Out of range: nothing released.
            CapturedReports reports;
            // Three entries are left, so index 3 is now past the end. Delete answers 0 when it did
            // nothing, while Insert answers 1 when it failed, so the two results must not be read
            // alike. A refused insertion must not leave a protection behind.
            EXPECT_EQ(list.Delete(3), 0);
            EXPECT_EQ(list.Insert(a, 5), 1);
            EXPECT_EQ(list.Insert(nullptr, 0), 1);
        }
        EXPECT_EQ(a->Purgeability(), 1);
        EXPECT_EQ(b->Purgeability(), 1);
        EXPECT_TRUE(m_calls.empty());
    }
    // Each member is released before its own purge, in list order.
    std::vector<PurgeCall> const expected = {{"ListB.vi", 0, 1, 7}, {"ListA.vi", 0, 1, 7}, {"ListC.vi", 0, 1, 7}};
    EXPECT_EQ(m_calls, expected);
    EXPECT_EQ(c->Purgeability(), 0);
}

TEST_F(LinkPurgeTest, WithoutPurgeOnDestroyTheListOnlyReleases) {
    PurgeRecordingLinkObj* a = MakeRecording("Kept.vi");
    {
        // Built without arguments, the list only protects. Its end gives the protection back and
        // does not call Purge.
        PurgeabilityLinkObjList list;
        list.Insert(a, 0x7FFFFFFF);
        EXPECT_EQ(a->Purgeability(), 1);
    }
    EXPECT_EQ(a->Purgeability(), 0);
    EXPECT_TRUE(m_calls.empty());
}

#ifndef NDEBUG
// The thread check ends the process only in builds without NDEBUG, so these tests exist only
// there. GoogleTest runs suites whose names end in DeathTest before the others.
class LinkPurgeDeathTest : public LinkPurgeTest {
protected:
    void SetUp() override {
        // The style must be chosen before the first death test statement. The threadsafe style
        // starts the test program again for the child, while fast only forks and is used when
        // ZB_EMULATED is set.
        GTEST_FLAG_SET(death_test_style, std::getenv("ZB_EMULATED") ? "fast" : "threadsafe");
        LinkPurgeTest::SetUp();
    }
};

TEST_F(LinkPurgeDeathTest, ProtectionsAreUserInterfaceThreadOnly) {
    TestLinkObj* obj = Make("Threaded.vi", A(), kLinkObjVI);
    // The thread is started inside the statement, so that it runs in the child process. Joining it
    // there keeps the statement from finishing before the check has ended the process.
    EXPECT_DEATH(std::thread([obj] { obj->SetPurgeability(0); }).join(),
                 "the link graph is used off the user-interface thread");
    EXPECT_DEATH(std::thread([obj] { obj->Purge(0, 0); }).join(),
                 "the link graph is used off the user-interface thread");
}
#endif

}  // namespace ZB_FILE_LOCAL
