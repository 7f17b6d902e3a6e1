/*
 * Exercises the test set, the ordered list of VIs that each context keeps, and the lookups built
 * around it. Adding a VI places it behind its callees and ahead of its callers, moving callers
 * when necessary, so the order depends on the call links that exist at that moment. The fixture's
 * Loaded VIs are already on the set, while its Linked ones have a link object and join only when
 * added. Later tests cover validity, clones, lookups by identity and the removal of a link object.
 */
#include <gtest/gtest.h>

#include "linker/linkclass/VILinkObj.h"
#include "linker/vihooks/VITestSet.h"
#include "linker/vilife/VILifeFixture.h"
#include "support/CapturedReports.h"
#include "vi/VILookup.h"

namespace ZB_FILE_LOCAL {

using Names = std::vector<std::string>;

TEST_F(VILifeTest, CalleesComeBeforeTheirCallersWhateverTheOrderOfAdding) {
    VirtualInstrument* a = Linked("A.vi", A());
    VirtualInstrument* b = Linked("B.vi", A());
    VirtualInstrument* c = Linked("C.vi", A());
    // The links must exist before the adds, since AddToTestSet takes a VI's place from them.
    Calls(a, b);
    Calls(b, c);
    AddToTestSet(a);
    EXPECT_EQ(Order(A()), (Names{"A.vi"}));
    // The callee goes to the head, its caller already being behind it.
    AddToTestSet(b);
    EXPECT_EQ(Order(A()), (Names{"B.vi", "A.vi"}));
    AddToTestSet(c);
    EXPECT_EQ(Order(A()), (Names{"C.vi", "B.vi", "A.vi"}));
}

TEST_F(VILifeTest, ACalleeAddedAfterItsCallerMovesTheCallerBehindIt) {
    VirtualInstrument* x = Loaded("X.vi", A());
    VirtualInstrument* a = Linked("A.vi", A());
    VirtualInstrument* b = Linked("B.vi", A());
    VirtualInstrument* c = Linked("C.vi", A());
    Calls(a, b);
    Calls(a, c);
    // Without callees on the set a VI goes to the head.
    AddToTestSet(a);
    // A has no callee on the set yet and goes ahead of X. B then goes to the head, which already
    // puts it before its caller A.
    AddToTestSet(b);
    EXPECT_EQ(Order(A()), (Names{"B.vi", "A.vi", "X.vi"}));
    // X is a callee of C: C goes behind X, after A, which calls C and so
    // moves behind it.
    Calls(c, x);
    // The set is B, A, X. C must follow its callee X, giving B, A, X, C; A calls C and moves
    // behind it, giving B, X, C, A.
    AddToTestSet(c);
    EXPECT_EQ(Order(A()), (Names{"B.vi", "X.vi", "C.vi", "A.vi"}));
    // Walking from the tail meets every caller before its callees.
    EXPECT_EQ(TestSetTail(A()), a);
}

TEST_F(VILifeTest, AVIIsAddedOnceAndRemovedOnce) {
    VirtualInstrument* a = Loaded("A.vi", A());
    VirtualInstrument* b = Loaded("B.vi", A());
    CapturedReports reports;
    // Loaded has already put both VIs on the set, so each add is a duplicate: it is reported and
    // leaves the order alone.
    AddToTestSet(a);
    AddToTestSet(b);
    EXPECT_EQ(reports.count(kDWarnInternal), 2u);
    EXPECT_TRUE(reports.contains(" already on TestSet"));
    EXPECT_EQ(Order(A()), (Names{"B.vi", "A.vi"}));
    EXPECT_EQ(RemoveFromTestSet(b), 1);
    // The result tells whether the VI was on the set, so a second removal is harmless and gives 0.
    EXPECT_EQ(RemoveFromTestSet(b), 0);
    EXPECT_EQ(Order(A()), (Names{"A.vi"}));
    EXPECT_EQ(RemoveFromTestSet(a), 1);
    EXPECT_EQ(RemoveFromTestSet(a), 0);
    EXPECT_EQ(TestSetHead(A()), nullptr);
    EXPECT_EQ(TestSetTail(A()), nullptr);
    EXPECT_EQ(A()->FirstVI(), nullptr);
    // Both go back on, leaving the set as Loaded had made it.
    AddToTestSet(a);
    AddToTestSet(b);
}

TEST_F(VILifeTest, ProbesAndVIsWithoutAContextStayOff) {
    VirtualInstrument* probe = Linked("Probe", A(), VirtualInstrument::kProbeVI);
    AddToTestSet(probe);
    EXPECT_EQ(TestSetCount(A()), 0);
    VirtualInstrument* loose = Bare("Loose.vi", nullptr);
    {
        CapturedReports reports;
        AddToTestSet(loose);
        EXPECT_TRUE(reports.contains("VI doesn't have zbContext field set properly"));
        EXPECT_EQ(reports.last().level, kDWarnInternal);
    }
    EXPECT_EQ(RemoveFromTestSet(loose), 0);
    // This VI has no context and is on no set, so the test disposes it itself.
    DisposeVIAndLinkObj(loose, 0);
}

TEST_F(VILifeTest, ContextsKeepSeparateSetsAndKnowTheirVIs) {
    VirtualInstrument* a = Loaded("A.vi", A());
    VirtualInstrument* b = Loaded("A.vi", B());
    EXPECT_EQ(Order(A()), (Names{"A.vi"}));
    EXPECT_EQ(Order(B()), (Names{"A.vi"}));
    InstallLinkerServices();
    EXPECT_TRUE(A()->ContainsVI(a));
    // Both VIs are named A.vi, so the name cannot decide; each context answers for its own VI.
    EXPECT_FALSE(A()->ContainsVI(b));
    EXPECT_TRUE(B()->ContainsVI(b));
}

TEST_F(VILifeTest, ValidVIsAreThoseOnATestSetAndTheirClones) {
    VirtualInstrument* a = Loaded("A.vi", A());
    VirtualInstrument* off = Bare("Off.vi", A());
    EXPECT_EQ(IsValidVI(a), 1);
    EXPECT_EQ(IsValidVI(off), 0);
    EXPECT_EQ(IsValidVI(nullptr), 0);
    // A clone hangs off its source, not on the set.
    auto* clones = new VIList;
    clones->Insert(off, VIList::kEnd);
    a->SetClones(clones);
    EXPECT_EQ(IsValidVI(off), 1);
    // The VI leaves the clone list before it is disposed, so the list does not keep a pointer to a
    // freed VI.
    clones->Delete(0);
    EXPECT_EQ(IsValidVI(off), 0);
    DisposeVIAndLinkObj(off, 0);
}

TEST_F(VILifeTest, LookupsGoThroughTheVILinkObjectAndACloneAnswersWithItsSource) {
    InstallLinkerServices();
    VirtualInstrument* source = Loaded("Source.vi", A());
    VirtualInstrument* clone = Linked("Source.vi:1", A());
    clone->SetVIFlags3(clone->GetVIFlags3() | VirtualInstrument::kCloneFlag);
    clone->SetCloneSource(source);
    EXPECT_EQ(FindVIByIdentity(source->Identity()), source);
    EXPECT_EQ(FindVIByIdentity(clone->Identity()), clone);
    // The plain lookup returns the clone itself; the "real" one follows the clone to its source.
    EXPECT_EQ(FindRealVIByLinkIdentity(clone->Identity()), source);
    VIIdentityRef const ref{clone->Identity().GetSimpleName(), A(), nullptr, LinkIdentity::kArchiveUnknown};
    EXPECT_EQ(GetContextServices().findRealVIByIdentity(&ref), source);
    EXPECT_EQ(FindVIByIdentity(Ident("Source.vi", B())), nullptr);
    VILinkObj* obj = FindVILinkObj(source->Identity());
    ASSERT_NE(obj, nullptr);
    EXPECT_EQ(obj->GetType(), kVIFileKind);
    EXPECT_TRUE(obj->InheritsFrom(kLinkObjVI));
    EXPECT_TRUE(obj->InheritsFrom(kVIFileKind));
    EXPECT_TRUE(obj->InheritsFrom(kLinkObjDownLoadable));
    EXPECT_FALSE(obj->InheritsFrom(kControlFileKind));
    // A second link object of the identity and kind is refused.
    MgErr err = mgNoErr;
    EXPECT_EQ(NewVILinkObj(&err, nullptr, source, kVIFileKind, source->Identity()), nullptr);
    // The refusal gives both a null result and error 1, and the source keeps its first link
    // object.
    EXPECT_EQ(err, 1);
    EXPECT_EQ(source->GetLinkObj(), obj);
    // The clone flag and the clone link are cleared before the disposal, so it is disposed as a
    // plain VI.
    clone->SetVIFlags3(clone->GetVIFlags3() & ~VirtualInstrument::kCloneFlag);
    clone->SetClones(nullptr);
    DisposeVI(clone);
}

TEST_F(VILifeTest, RemovingTheLinkObjectDisposesTheVI) {
    VirtualInstrument* a = Loaded("A.vi", A());
    Loaded("B.vi", A());
    ASSERT_NE(a->GetLinkObj(), nullptr);
    // The VI goes with its link object, so the checks below search by identity and do not use the
    // pointer again. B shows that other VIs stay.
    a->GetLinkObj()->RemoveRecurse();
    EXPECT_EQ(FindVILinkObj(Ident("A.vi", A())), nullptr);
    EXPECT_EQ(Order(A()), (Names{"B.vi"}));
}

}  // namespace ZB_FILE_LOCAL
