// Binding VI-to-VI references: the caller and callee lists, the priority
// walk, the connector-pane checks, recursion, and unbinding while another
// reference still uses the lists.

#include <gtest/gtest.h>

#include <regex>
#include <string>

#include "linker/refs/CalleeListChecks.h"
#include "linker/refs/VICallerCallee.h"
#include "linker/refs/VIRefFixture.h"
#include "linker/refs/VIToVINamedLinkRef.h"
#include "support/CapturedReports.h"

namespace ZB_FILE_LOCAL {

using VIToVILinkRefTest = VIRefTest;

// The type code expected of a connector pane in its program-return form.
constexpr TDTypeCode kClusterTypeCode = 0x50;

// Follows one reference through binding, a repeated request, unbinding and binding again. Each
// binding must leave exactly one entry in the caller's callees and one in the subVI's callers.
TEST_F(VIToVILinkRefTest, ACallerAndItsSubVIBindOnceAndTheSubVIsPrioritiesFollow) {
    // The subVI is loaded first on purpose: the later VI stands first on the test set, so the set
    // begins with the caller in front and binding has to change the order.
    VirtualInstrument* sub = Loaded("Sub.vi", A());
    VirtualInstrument* caller = Loaded("Caller.vi", A());
    EXPECT_EQ(Order(A()), (std::vector<std::string>{"Caller.vi", "Sub.vi"}));
    VIToVILinkRef* ref = Ref(caller, sub, kVIRefeeStd);
    ASSERT_NE(ref, nullptr);
    ASSERT_EQ(ref->GetRefee(), sub->GetLinkObj());
    EXPECT_EQ(Count(caller->Callees(), sub), 1u);
    EXPECT_EQ(Count(sub->Callers(), caller), 1u);
    EXPECT_EQ(sub->ProgRetCallers().Size(), 0);
    EXPECT_TRUE(Walked(sub));
    EXPECT_EQ(Marks(caller), 0);
    // The test set follows the call: the subVI before its caller.
    EXPECT_EQ(Order(A()), (std::vector<std::string>{"Sub.vi", "Caller.vi"}));
    // The call graph is directed, so the same pair answers differently the other way round.
    EXPECT_TRUE(VILinkGraphCalls(caller, sub));
    EXPECT_FALSE(VILinkGraphCalls(sub, caller));

    // Asking again finds the reference; binding again links nothing twice.
    EXPECT_EQ(Ref(caller, sub, kVIRefeeStd), ref);
    // Patch(nullptr) unbinds but keeps the reference itself, which is why it can be bound again
    // below.
    ASSERT_EQ(ref->Patch(nullptr), mgNoErr);
    EXPECT_EQ(caller->Callees().Size(), 0);
    EXPECT_EQ(sub->Callers().Size(), 0);
    ASSERT_EQ(ref->Patch(sub->GetLinkObj()), mgNoErr);
    EXPECT_EQ(Count(caller->Callees(), sub), 1u);
    EXPECT_EQ(Count(sub->Callers(), caller), 1u);
}

// A mismatch is judged against the descriptor the reference holds now, and that descriptor is
// replaced by the callee's pane after each comparison. One change of pane therefore costs one
// mark, however often RefeeChanged is called.
TEST_F(VIToVILinkRefTest, AConnectorPaneMismatchMarksTheCallerOnceAndTheReferenceTakesTheNewPane) {
    VirtualInstrument* caller = Loaded("Caller.vi", A());
    VirtualInstrument* sub = Loaded("Sub.vi", A());
    sub->SetConPaneTD(DoubleTD());
    // Set beforehand so that its clearing can be seen: a mismatch makes the caller's earlier pane
    // check void.
    caller->SetVIFlags2(caller->GetVIFlags2() | kVIConPaneChecked);
    VIToVILinkRef* ref = Ref(caller, sub, kVIRefeeStd, Int32TD());
    ASSERT_EQ(ref->GetRefee(), sub->GetLinkObj());
    EXPECT_EQ(Marks(caller), 1);
    EXPECT_FALSE(caller->GetVIFlags2() & kVIConPaneChecked);
    EXPECT_EQ(ref->GetDescriptor(), sub->GetConPaneTD());
    // The pane has not changed since: nothing more.
    EXPECT_EQ(ref->RefeeChanged(), mgNoErr);
    EXPECT_EQ(Marks(caller), 1);
    // Int32 is the type the reference was first saved with, yet this marks again, because the
    // reference has held the double since binding. The count goes from 1 to 2.
    sub->SetConPaneTD(Int32TD());
    EXPECT_EQ(ref->RefeeChanged(), mgNoErr);
    EXPECT_EQ(Marks(caller), 2);
    // The lists are linked all the same.
    EXPECT_EQ(Count(caller->Callees(), sub), 1u);
}

// The two functions answer in opposite senses: DescriptorsEqual gives 1 for alike, ConPanesDiffer
// gives non-zero for different. A null descriptor equals only another null one, so Int32 against
// null differs in either order.
TEST_F(VIToVILinkRefTest, DescriptorsCompareEqualWhenBothAreNullOrAlike) {
    VirtualInstrument* caller = Loaded("Caller.vi", A());
    VirtualInstrument* sub = Loaded("Sub.vi", A());
    VIToVILinkRef* ref = Ref(caller, sub, kVIRefeeStd);
    struct Case {
        TDR a;
        TDR b;
        int32_t equal;
    } const cases[] = {{TDR(), TDR(), 1},
                       {Int32TD(), TDR(), 0},
                       {TDR(), Int32TD(), 0},
                       {Int32TD(), Int32TD(), 1},
                       {Int32TD(), DoubleTD(), 0}};
    for (Case const& c : cases) {
        EXPECT_EQ(ref->DescriptorsEqual(c.a, c.b), c.equal);
        // ConPanesDiffer takes one side from the subVI's pane, so the row's first type has to be
        // put there before the call.
        sub->SetConPaneTD(c.a);
        EXPECT_EQ(ConPanesDiffer(sub, caller, c.b, 0, 0) != 0, !c.equal);
    }
}

// The first reference makes Top a caller of Sub, so the second, from Sub to Top, would close a
// loop. It still gets its refee, but the caller and callee lists stay empty and Sub gets one mark.
TEST_F(VIToVILinkRefTest, ARecursiveReferenceMarksTheCallerWithoutLinking) {
    VirtualInstrument* top = Loaded("Top.vi", A());
    VirtualInstrument* sub = Loaded("Sub.vi", A());
    Ref(top, sub, kVIRefeeStd);
    ASSERT_EQ(Count(sub->Callers(), top), 1u);
    // Forgets the walks from the first binding, so that the check on Top below speaks only of the
    // recursive one.
    VIRefRecorder::PriorityWalks().clear();
    VIToVILinkRef* back = Ref(sub, top, kVIRefeeStd);
    ASSERT_EQ(back->GetRefee(), top->GetLinkObj());
    EXPECT_EQ(Marks(sub), 1);
    EXPECT_EQ(sub->Callees().Size(), 0);
    EXPECT_EQ(top->Callers().Size(), 0);
    EXPECT_FALSE(Walked(top));
    // A VI calling itself is recursive too.
    VirtualInstrument* self = Loaded("Self.vi", A());
    // The shortest loop needs no earlier reference: caller and callee are the same VI.
    Ref(self, self, kVIRefeeStd);
    EXPECT_EQ(Marks(self), 1);
    EXPECT_EQ(self->Callees().Size(), 0);
}

// Several references can stand behind one entry in the lists. Removing a reference may take the
// entry out only when no other reference needs it, so three references are removed one by one and
// the lists are read after each.
TEST_F(VIToVILinkRefTest, UnbindingWhileAnotherReferenceUsesTheListsKeepsThem) {
    VirtualInstrument* caller = Loaded("Caller.vi", A());
    VirtualInstrument* sub = Loaded("Sub.vi", A());
    VIToVILinkRef* std = Ref(caller, sub, kVIRefeeStd);
    VIToVILinkRef* progRet = Ref(caller, sub, kVIRefeeProgRet);
    ASSERT_EQ(progRet->GetRefee(), sub->GetLinkObj());
    EXPECT_EQ(Count(sub->ProgRetCallers(), caller), 1u);
    // The standard and the program-return reference lead to the same subVI and differ in kind,
    // which is what makes them siblings.
    EXPECT_TRUE(std->HasSiblingKindRef());
    // The program-return sibling leaves only the program-return list.
    ASSERT_EQ(progRet->RemoveNoRecurse(), mgNoErr);
    EXPECT_EQ(sub->ProgRetCallers().Size(), 0);
    EXPECT_EQ(Count(caller->Callees(), sub), 1u);
    EXPECT_EQ(Count(sub->Callers(), caller), 1u);

    // A named reference to the same subVI shares the lists.
    MgErr err = mgNoErr;
    VIToVINamedLinkRef* named =
        FindOrAddVIToVINamedLinkRef(&err, sub->Identity(), "entry", caller->GetLinkObj(), TDR(), kVIRefeeStd);
    ASSERT_EQ(err, mgNoErr);
    ASSERT_EQ(named->GetRefee(), sub->GetLinkObj());
    // A named reference is no sibling kind, yet it uses the callees list. Unbinding must therefore
    // ask AreOtherLinksThatUseCalleesList; the sibling question alone would empty the lists too
    // early.
    EXPECT_FALSE(std->HasSiblingKindRef());
    EXPECT_TRUE(AreOtherLinksThatUseCalleesList(std));
    // Cleared so that the walk seen below can only come from the removal. Priorities are walked
    // again even though the list entries stay.
    VIRefRecorder::PriorityWalks().clear();
    ASSERT_EQ(std->RemoveNoRecurse(), mgNoErr);
    EXPECT_EQ(Count(caller->Callees(), sub), 1u);
    EXPECT_EQ(Count(sub->Callers(), caller), 1u);
    EXPECT_TRUE(Walked(sub));
    // The last one unlinks them.
    ASSERT_EQ(named->RemoveNoRecurse(), mgNoErr);
    EXPECT_EQ(caller->Callees().Size(), 0);
    EXPECT_EQ(sub->Callers().Size(), 0);
}

// kVIBadSubVI on the caller is derived from its subVIs and worked out again when a link goes. The
// subVI is still busy at the end, so the flag clears only because the link is gone.
TEST_F(VIToVILinkRefTest, ABusySubVIMakesTheCallerBadBelowUntilTheLinkGoes) {
    VirtualInstrument* caller = Loaded("Caller.vi", A());
    VirtualInstrument* sub = Loaded("Sub.vi", A());
    sub->SetExecState(0x2);
    VIToVILinkRef* ref = Ref(caller, sub, kVIRefeeStd);
    EXPECT_TRUE(caller->GetVIFlags() & kVIBadSubVI);
    // Unlinking rechecks: the caller has no other subVI.
    ASSERT_EQ(ref->Patch(nullptr), mgNoErr);
    EXPECT_FALSE(caller->GetVIFlags() & kVIBadSubVI);
}

// The kinds share one class, so most answers are the same for all four; they differ in the code
// GetType returns and in whether a VI is admitted. With kVIRefeeCC the refee stays null, and the
// code questions are answered without one.
TEST_F(VIToVILinkRefTest, KindsAdmitTheirCalleesAndAnswerTheirCodes) {
    VirtualInstrument* caller = Loaded("Caller.vi", A());
    VirtualInstrument* sub = Loaded("Sub.vi", A());
    struct Case {
        uint32_t kind;
        bool bindsAVI;
    } const cases[] = {{kVIRefeeStd, true}, {kVIRefeeProgRet, true}, {kVIRefeePoly, true}, {kVIRefeeCC, false}};
    for (Case const& c : cases) {
        SCOPED_TRACE(c.kind);
        VIToVILinkRef* ref = Ref(caller, sub, c.kind);
        EXPECT_EQ(ref->GetRefee() != nullptr, c.bindsAVI);
        EXPECT_EQ(ref->GetType(), c.kind);
        for (uint32_t code : {c.kind, kLinkRefVIToVI, kLinkRefVIToVIBase, FourCharCode("VI2X"), FourCharCode("BASE")})
            EXPECT_TRUE(ref->InheritsFrom(code));
        EXPECT_FALSE(ref->InheritsFrom(kLinkRefStaticVI));
        // Is and InheritsFrom are not interchangeable: the base code is accepted by InheritsFrom
        // and denied by Is.
        EXPECT_TRUE(ref->Is(kLinkRefVIToVI));
        EXPECT_FALSE(ref->Is(kLinkRefVIToVIBase));
        EXPECT_TRUE(ref->DoesBadRefeeCauseBadRefer());
        // All rows use the same caller and subVI, so each reference has to go before the next kind
        // is tried.
        ref->RemoveNoRecurse();
    }
}

// A program-return reference compares the program-return form of the pane, not the pane itself.
// The subVI's pane is an Int32, while the form held and saved is a cluster. If saving or reading
// lost that form, the last binding would mark the second caller.
TEST_F(VIToVILinkRefTest, AProgramReturnReferenceHoldsTheProgramReturnFormAndReadsBackWithoutAMark) {
    VirtualInstrument* caller = Loaded("Caller.vi", A());
    VirtualInstrument* sub = Loaded("Sub.vi", A());
    sub->SetConPaneTD(Int32TD());
    VIToVILinkRef* ref = Ref(caller, sub, kVIRefeeProgRet, ProgRetConPane(sub));
    ASSERT_EQ(ref->GetRefee(), sub->GetLinkObj());
    EXPECT_EQ(Marks(caller), 0);
    TDR const form = ref->GetDescriptor();
    EXPECT_EQ(form.GetTypeCode(), kClusterTypeCode);
    EXPECT_EQ(form, ProgRetConPane(sub));

    MgErr err = mgNoErr;
    // CreateSaveInfo hands the record over to the caller, so the pointer here owns it.
    std::unique_ptr<LinkRefSaveInfo> saved(ref->CreateSaveInfo(&err, 0));
    ASSERT_EQ(err, mgNoErr);
    // Saved under the refee kind's code, as files up to this version hold it.
    RecordBytes const bytes = Flattened(*saved, kLastRefeeKindCodeVersion);
    VirtualInstrument* other = Loaded("Other.vi", A());
    EXPECT_EQ(ReadSavedRefs(bytes, other->GetLinkObj(), kLastRefeeKindCodeVersion), (std::vector<MgErr>{mgNoErr}));
    // Looking the reference up by its kind shows that the kind was restored from the saved code.
    std::vector<LinkRef*> const read = RefsOf(other->GetLinkObj(), kVIRefeeProgRet);
    ASSERT_EQ(read.size(), 1u);
    // Read records are bound when their refees load.
    ASSERT_EQ(read[0]->Patch(sub->GetLinkObj()), mgNoErr);
    EXPECT_EQ(Marks(other), 0);
    EXPECT_EQ(Count(sub->ProgRetCallers(), other), 1u);
}

// The report carries the handle and the mask, which tells a new name
// (0x10000208) from a new path only (0x10000200).
TEST_F(VIToVILinkRefTest, RenamingMarksTheCallersDocumentAndFollowsTheIdentity) {
    // Declared ahead of the table because the second row holds only the bare path pointer, which
    // must stay valid through the loop.
    OwnedPath const elsewhere = Owned(fAbsPath, {"c", "elsewhere", "Sub2.vi"});
    struct Case {
        std::string sub;
        std::string renamed;
        Path_t** path;
        char const* mask;
    } const cases[] = {
        {"Sub1.vi", "Renamed.vi", nullptr, "10000208"},
        {"Sub2.vi", "Sub2.vi", elsewhere.get(), "10000200"},
    };
    for (Case const& c : cases) {
        SCOPED_TRACE(c.mask);
        VirtualInstrument* caller = Loaded("Caller of " + c.sub, A());
        VirtualInstrument* sub = Loaded(c.sub, A());
        VIToVILinkRef* ref = Ref(caller, sub, kVIRefeeStd);
        LinkIdentity const renamed = Ident(c.renamed, A(), c.path);
        // Capturing starts after loading and binding, so the single report counted below belongs
        // to the rename.
        CapturedReports reports;
        ASSERT_EQ(ref->UpdateNameCore(renamed, 1), mgNoErr);
        ASSERT_EQ(reports.count(), 1u);
        std::string const text = reports.last().text;
        // The whole text has to match, so the mask must end the report. The VI name and the handle
        // vary from run to run or row to row and are matched only by shape.
        std::regex const form(std::string("Doc Mod in RT!!!!! vi .+  h \\S+  modMask ") + c.mask);
        EXPECT_TRUE(std::regex_match(text, form)) << text;
        // The comparison takes in the path, so the row that keeps its name still proves that the
        // identity moved.
        EXPECT_EQ(ref->Identity().CompareWithPath(renamed), 0);
    }
}

// Bound to an object of another identity, the reference marks the caller and
// asks the shell to recheck its state (the shell's own ChgVIStateIfNeeded,
// not a forced state change); bound to its own identity it asks nothing.
TEST_F(VIToVILinkRefTest, BindingToAnotherIdentityAsksTheShellToRecheckTheCaller) {
    VirtualInstrument* caller = Loaded("Caller.vi", A());
    VirtualInstrument* sub = Loaded("Sub.vi", A());
    Ref(caller, sub, kVIRefeeStd);
    EXPECT_TRUE(VIRefRecorder::IfNeeded().empty());
    MgErr err = mgNoErr;
    // No Old.vi is loaded, so this reference comes back unbound. Patching it to Sub.vi by hand
    // gives a refee whose identity differs from the one the reference holds.
    VIToVILinkRef* old = FindOrAddVIToVILinkRef(&err, Ident("Old.vi", A()), caller->GetLinkObj(), TDR(), kVIRefeeStd);
    ASSERT_NE(old, nullptr);
    ASSERT_EQ(old->Patch(sub->GetLinkObj()), mgNoErr);
    // The recorder was empty after the first, matching reference, so this one entry stems from the
    // second.
    EXPECT_EQ(VIRefRecorder::IfNeeded(), std::vector<VirtualInstrument*>{caller});
    EXPECT_EQ(Marks(caller), 1);
}

// Binding put the subVI ahead of its caller; unbinding has to undo that, or the set would keep the
// order of a call that no longer exists.
TEST_F(VIToVILinkRefTest, UnlinkingPutsTheCallerBackBeforeItsFormerSubVIOnTheTestSet) {
    VirtualInstrument* sub = Loaded("Sub.vi", A());
    VirtualInstrument* caller = Loaded("Caller.vi", A());
    VIToVILinkRef* ref = Ref(caller, sub, kVIRefeeStd);
    ASSERT_EQ(Order(A()), (std::vector<std::string>{"Sub.vi", "Caller.vi"}));
    ASSERT_EQ(ref->Patch(nullptr), mgNoErr);
    EXPECT_EQ(Order(A()), (std::vector<std::string>{"Caller.vi", "Sub.vi"}));
    // A caller off the set stays off.
    ASSERT_EQ(ref->Patch(sub->GetLinkObj()), mgNoErr);
    // Taken off while still bound, so the next unbinding meets a caller without a place on the
    // set. It must not put one there.
    ASSERT_EQ(RemoveFromTestSet(caller), 1);
    ASSERT_EQ(ref->Patch(nullptr), mgNoErr);
    EXPECT_EQ(Order(A()), (std::vector<std::string>{"Sub.vi"}));
    // Puts back the caller the test took off by hand.
    AddToTestSet(caller);
}

// Admission is not symmetric: a program-return reference takes a standard object, but a standard
// reference refuses a program-return one. Standard and poly accept each other, and kVIRefeeCC
// takes its own type but not a standard object.
TEST_F(VIToVILinkRefTest, EachKindAdmitsTheObjectTypesItCanCall) {
    uint32_t const std = kVIRefeeStd, progRet = kVIRefeeProgRet, poly = kVIRefeePoly, cc = kVIRefeeCC;
    struct Case {
        uint32_t kind;
        uint32_t candidate;
        bool admitted;
    } const cases[] = {
        {std, std, true},     {std, poly, true},        {std, progRet, false},  {std, cc, false},
        {progRet, std, true}, {progRet, progRet, true}, {progRet, poly, false}, {poly, poly, true},
        {poly, std, true},    {poly, progRet, false},   {cc, cc, true},         {cc, std, false},
    };
    VirtualInstrument* caller = Loaded("Caller.vi", A());
    int n = 0;
    for (Case const& c : cases) {
        SCOPED_TRACE(n);
        std::string const name = "Cand" + std::to_string(n++) + ".vi";
        MgErr err = mgNoErr;
        // Reference and candidate share one identity, so the name cannot be why a match fails;
        // only the object type is left to decide.
        VIToVILinkRef* ref = FindOrAddVIToVILinkRef(&err, Ident(name, A()), caller->GetLinkObj(), TDR(), c.kind);
        // Left incomplete, the candidate is only asked, never bound.
        auto* candidate = new TestLinkObj(Ident(name, A()), c.candidate);
        EXPECT_EQ(ref->LinkObjMatch(candidate, nullptr) != kLinkRefNoMatch, c.admitted);
        ref->RemoveNoRecurse();
        // The candidate was left incomplete for the question, so it is completed before it is
        // removed.
        candidate->Completed()->RemoveNoRecurse();
    }
}

}  // namespace ZB_FILE_LOCAL
