// Property and invoke nodes as posted procedures, against a fake VI server
// answering at once, with an error, or later (55): the class picks the
// server's operation, references of all ones are the caller's own, the
// completion fills the block, an aborted caller's completion only releases
// the record, and a block no longer its caller's is never written.
#include <gtest/gtest.h>

#include <string>

#include "context/app/TargetRefRequests.h"
#include "diagram/calls/CallsTestSupport.h"
#include "diagram/calls/PropMethNodes.h"
#include "exec/entry/EntryPointRefs.h"

namespace ZB_FILE_LOCAL {

using namespace calls_test;

// Indices into m_words, the words of the block under test. Words 8 to 11 mean the same for both
// nodes, but from 12 on the two layouts overlap: word 14 is kFailed in a property block and kArgs
// in a method block, and word 16 is kOption or kCallId. Use a name only with the procedure it
// belongs to.
enum Word {
    kClass = 8,
    kRef = 9,
    kCaller = 10,
    kUID = 11,
    kCount = 12,
    kProps = 13,
    kFailed = 14,
    kFailIndex = 15,
    kOption = 16,
    kMethod = 12,
    kArgCount = 13,
    kArgs = 14,
    kCallKind = 15,
    kCallId = 16
};

// A test sets answer; the fakes fill in the rest with what the last call passed them. SetUp clears
// it between tests, but nothing clears it between two calls within one test.
struct Server {
    MgErr answer = 0;
    std::string op;
    int32_t classId = 0;
    uint32_t ref = 0;
    uint32_t options = 0;
    uint32_t n = 0;
    DSHeader* callerDS = nullptr;
    ZBMethCallRec call;
    ExecPostedProcRec* record = nullptr;
    // The implicit control reference asked for.
    std::string implicit;
} gServer;

// Stands for a pending operation. Its address serves as the token and its value is never read.
int gAsync = 0;

// Shared ending of both kinds of fake. On 0 neither out parameter is touched, on 55 the token is
// handed out, and on any other code the error text is written as a length byte and three
// characters, with no terminating zero. The literal is split because b, a and d are hex digits and
// would otherwise be read as part of the \x escape.
MgErr Answer(unsigned char* errText, void** async) {
    if (gServer.answer == 55)
        *async = &gAsync;
    else if (gServer.answer)
        std::memcpy(errText, "\x03" "bad", 4);
    return gServer.answer;
}

// The letter makes a separate function for each hook slot, so gServer.op tells which slot the node
// called. The record is kept so that a test can later hand it to the completion callback.
template <char kOp>
MgErr FakeAttr(int32_t classId, uint32_t ref, uint32_t n, ZBObjParamRec*, PropMethOptions const& options,
               DSHeader* callerDS, int32_t* failed, uint32_t* failIndex, unsigned char* errText, void** async,
               ExecPostedProcRec* record) {
    gServer.op = std::string(1, kOp);
    gServer.classId = classId;
    gServer.ref = ref;
    gServer.n = n;
    gServer.options = options.Get();
    gServer.callerDS = callerDS;
    gServer.record = record;
    // The failure words are written only for an error given at once. With 55 they are left alone,
    // since the completion brings its own.
    if (gServer.answer && gServer.answer != 55) {
        *failed = 1;
        *failIndex = 2;
    }
    return Answer(errText, async);
}

template <char kOp>
MgErr FakeMeth(int32_t classId, uint32_t ref, ZBMethCallRec* call, PropMethOptions const& options, DSHeader* callerDS,
               unsigned char* errText, void** async, ExecPostedProcRec* record) {
    gServer.op = std::string(1, kOp);
    gServer.classId = classId;
    gServer.ref = ref;
    // Copied by value, so the tests can inspect it after the node's procedure has returned,
    // however long the caller's record lives.
    gServer.call = *call;
    gServer.options = options.Get();
    gServer.callerDS = callerDS;
    gServer.record = record;
    return Answer(errText, async);
}

// Writes its arguments as one string, so a single comparison checks all four. The 4444 it hands
// out is what the object case expects to reach the server.
MgErr FakeImplicit(VirtualInstrument*, int32_t uid, int32_t classId, int32_t index, int32_t subKind, uint32_t* out) {
    gServer.implicit = std::to_string(uid) + "," + std::to_string(classId) + "," + std::to_string(index) + "," +
                       std::to_string(subKind);
    *out = 4444;
    return mgNoErr;
}

class PropMethNodesTest : public PostedNodeTest {
protected:
    void SetUp() override {
        PostedNodeTest::SetUp();
        gServer = Server{};
        gVIRefAttr.store(FakeAttr<'V'>);
        gZBTargetRefAttr.store(FakeAttr<'T'>);
        gAppRefAttr.store(FakeAttr<'A'>);
        gZBObjRefAttr.store(FakeAttr<'O'>);
        gVIRefMeth.store(FakeMeth<'V'>);
        gZBTargetRefMeth.store(FakeMeth<'T'>);
        gAppRefMeth.store(FakeMeth<'A'>);
        gZBObjRefMeth.store(FakeMeth<'O'>);
        gZBObjUIDGetImplicitControlRef.store(FakeImplicit);
        // Makes 200 the one class id taken for a project item in these tests.
        gIsProjRefClass.store([](int32_t classId) { return classId == 200; });
        // The failing index counts from one: a completion naming property 2 means m_props[1], so
        // this selector is the one expected in the text "<b>1234</b>".
        m_props[1].sel.selector = 1234;
    }
    // The reference is taken off m_vi and the hooks are put back before the base fixture tears
    // down what it owns.
    void TearDown() override {
        m_vi->SetThisVIRef(nullptr);
        m_saved.Restore();
        PostedNodeTest::TearDown();
    }
    // Fills a block for either procedure. Tests change single words afterwards, so such changes
    // must come after this call.
    ExecPostedProcPB* Node(ExecPostedProc proc, int32_t classId, uint32_t ref) {
        ExecPostedProcPB* const pb = Block(proc);
        m_words[kClass] = static_cast<uintptr_t>(classId);
        m_words[kRef] = ref;
        m_words[kCaller] = reinterpret_cast<uintptr_t>(m_vi);
        m_words[kUID] = 31;
        // From word 12 on the layout depends on the procedure, so the same indices are filled with
        // different things.
        if (proc == ZBObjAttrEventProc) {
            m_words[kCount] = 2;
            m_words[kProps] = reinterpret_cast<uintptr_t>(m_props);
        } else {
            m_words[kMethod] = 77;
            m_words[kArgCount] = 2;
            m_words[kArgs] = reinterpret_cast<uintptr_t>(m_props);
            m_words[kCallKind] = 4;
            m_words[kCallId] = 0x1234;
        }
        return pb;
    }

    // Built with the fixture, hence before SetUp stores the fakes.
    HookSlotValues m_saved;
    ZBObjParamRec m_props[2];
};

// Class ids: 2 VI, 200 a project item (here), 91 target, 1 application,
// any other an object.
TEST_F(PropMethNodesTest, TheClassPicksTheServersOperation) {
    struct Case {
        int32_t classId;
        char const* op;
    } const cases[] = {{2, "V"}, {91, "T"}, {1, "A"}, {3, "O"}, {1000, "O"}};
    for (ExecPostedProc proc : {ZBObjAttrEventProc, ZBObjMethEventProc})
        for (Case const& c : cases) {
            // Without this, a node that asked no server could pass on the letter left by the
            // previous case.
            gServer.op.clear();
            ExecPostedProcPB* const pb = Node(proc, c.classId, 12);
            EXPECT_EQ(proc(pb), 0);
            EXPECT_EQ(gServer.op, c.op) << c.classId;
            EXPECT_EQ(gServer.classId, c.classId);
            EXPECT_EQ(gServer.ref, 12u);
            EXPECT_EQ(gServer.callerDS, &m_header);
            EXPECT_EQ(m_words[kResult], 0u);
            ExecPostedProcRec::ReleasePB(pb->record);
        }
}

TEST_F(PropMethNodesTest, AProjectItemIsRefusedWithoutAskingTheServer) {
    for (ExecPostedProc proc : {ZBObjAttrEventProc, ZBObjMethEventProc}) {
        ExecPostedProcPB* const pb = Node(proc, 200, 12);
        // The procedure returns 0 because the node is finished; the refusal itself shows in the
        // result word.
        EXPECT_EQ(proc(pb), 0);
        EXPECT_EQ(m_words[kResult], 1u);
        EXPECT_TRUE(gServer.op.empty());
        ExecPostedProcRec::ReleasePB(pb->record);
    }
}

TEST_F(PropMethNodesTest, AReferenceOfAllOnesIsTheCallersOwn) {
    m_vi->SetThisVIRef(reinterpret_cast<void*>(uintptr_t{3333}));
    // Own references come from three places: the VI's stored 3333, the application's SelfRef, and
    // the implicit control hook for an object. A target has no such substitute here, so all ones
    // go through to the server.
    struct Case {
        int32_t classId;
        uint32_t ref;
    } const cases[] = {{2, 3333}, {1, m_context->App().SelfRef()}, {3, 4444}, {91, 0xFFFFFFFFu}};
    for (Case const& c : cases) {
        ExecPostedProcPB* const pb = Node(ZBObjAttrEventProc, c.classId, 0xFFFFFFFFu);
        EXPECT_EQ(ZBObjAttrEventProc(pb), 0);
        EXPECT_EQ(gServer.ref, c.ref) << c.classId;
        EXPECT_EQ(m_words[kRef], 0xFFFFFFFFu) << "the block keeps all ones";
        ExecPostedProcRec::ReleasePB(pb->record);
    }
    // The 31 is the block's kUID word. The class id passed on is 0, not the 3 in the block.
    EXPECT_EQ(gServer.implicit, "31,0,-1,0");
}

TEST_F(PropMethNodesTest, AVIWithoutItsOwnReferenceThatCannotOpenOneEndsTheNode) {
    // The table of services outlives the test, so the old entry is put back at the end. The checks
    // between are EXPECTs, which do not leave the function on failure, so that line is reached.
    auto const saved = GetEntryPointRefServices().openVIRef;
    GetEntryPointRefServices().openVIRef = nullptr;
    ExecPostedProcPB* const pb = Node(ZBObjMethEventProc, 2, 0xFFFFFFFFu);
    EXPECT_EQ(ZBObjMethEventProc(pb), 0);
    EXPECT_EQ(m_words[kResult], 1026u);
    EXPECT_TRUE(gServer.op.empty());
    ExecPostedProcRec::ReleasePB(pb->record);
    GetEntryPointRefServices().openVIRef = saved;
}

TEST_F(PropMethNodesTest, TheOptionWordsAndTheMethodCallRecord) {
    // The flag adds one bit to the fixed 0x200: 0 gives 0x200 and 1 gives 0x1200.
    for (uintptr_t flag : {0u, 1u}) {
        ExecPostedProcPB* const pb = Node(ZBObjAttrEventProc, 3, 12);
        m_words[kOption] = flag;
        EXPECT_EQ(ZBObjAttrEventProc(pb), 0);
        EXPECT_EQ(gServer.options, flag ? 0x1200u : 0x200u);
        EXPECT_EQ(gServer.n, 2u);
        ExecPostedProcRec::ReleasePB(pb->record);
    }
    ExecPostedProcPB* const pb = Node(ZBObjMethEventProc, 3, 12);
    EXPECT_EQ(ZBObjMethEventProc(pb), 0);
    // Word 16 is the call id in a method block, so its 0x1234 must not leak into the options.
    EXPECT_EQ(gServer.options, 0x200u);
    EXPECT_EQ(gServer.call.kind, 4u);
    EXPECT_EQ(gServer.call.selector, 77);
    EXPECT_EQ(gServer.call.methodId, 0x1234u);
    EXPECT_EQ(gServer.call.paramCount, 2u);
    EXPECT_EQ(gServer.call.params, m_props);
    ExecPostedProcRec::ReleasePB(pb->record);
}

TEST_F(PropMethNodesTest, AnErrorAtOnceFinishesTheBlockWithTheServersText) {
    gServer.answer = 66;
    ExecPostedProcPB* pb = Node(ZBObjAttrEventProc, 3, 12);
    EXPECT_EQ(ZBObjAttrEventProc(pb), 0);
    EXPECT_EQ(m_words[kResult], 66u);
    EXPECT_EQ(m_words[kFailed], 1u);
    EXPECT_EQ(m_words[kFailIndex], 2u);
    EXPECT_EQ(ErrorText(), "bad");
    ExecPostedProcRec::ReleasePB(pb->record);

    pb = Node(ZBObjMethEventProc, 3, 12);
    // Cleared so that the text checked below has to come from the method node, not from the
    // property node before it.
    m_words[kErrSource] = 0;
    EXPECT_EQ(ZBObjMethEventProc(pb), 0);
    EXPECT_EQ(m_words[kResult], 66u);
    EXPECT_EQ(ErrorText(), "bad");
    ExecPostedProcRec::ReleasePB(pb->record);
}

// An empty hook slot ends the node with 53 in the result word instead of being called.
TEST_F(PropMethNodesTest, WithoutTheServerTheOperationIsNotServed) {
    gZBObjRefAttr.store(nullptr);
    gZBObjRefMeth.store(nullptr);
    for (ExecPostedProc proc : {ZBObjAttrEventProc, ZBObjMethEventProc}) {
        ExecPostedProcPB* const pb = Node(proc, 3, 12);
        EXPECT_EQ(proc(pb), 0);
        EXPECT_EQ(m_words[kResult], 53u);
        ExecPostedProcRec::ReleasePB(pb->record);
    }
}

TEST_F(PropMethNodesTest, ALaterPropertyCompletionFillsTheBlock) {
    // A text sent with the completion is used as it is. With none, the text is built from the
    // failing property's selector: index 2 leads to m_props[1], hence 1234.
    struct Case {
        unsigned char const* text;
        char const* expected;
    } const cases[] = {
        {reinterpret_cast<unsigned char const*>("\x04late"), "late"},
        {nullptr, "<b>1234</b>"},
    };
    gServer.answer = 55;
    for (Case const& c : cases) {
        ExecPostedProcPB* const pb = Node(ZBObjAttrEventProc, 3, 12);
        // A return of 1 means the node is still pending; the word checked next holds the token
        // that the completion has to match.
        EXPECT_EQ(ZBObjAttrEventProc(pb), 1);
        EXPECT_EQ(m_words[kPending], reinterpret_cast<uintptr_t>(&gAsync));
        ASSERT_EQ(gServer.record, pb->record);
        VIServerCompletion const result{&gAsync, 66, c.text, {0, 2, 1}};
        ZBObjAttrCallback(&result, gServer.record);
        EXPECT_EQ(m_words[kPending], 0u);
        EXPECT_EQ(m_words[kResult], 66u);
        EXPECT_EQ(m_words[kFailIndex], 2u);
        EXPECT_EQ(m_words[kFailed], 1u);
        EXPECT_EQ(ErrorText(), c.expected);
        m_words[kErrSource] = 0;
    }
    EXPECT_EQ(m_reports.count(kDAbort), 0u);
}

TEST_F(PropMethNodesTest, ALaterMethodCompletionFillsTheBlockWithTheMethodsText) {
    gServer.answer = 55;
    ExecPostedProcPB* const pb = Node(ZBObjMethEventProc, 3, 12);
    EXPECT_EQ(ZBObjMethEventProc(pb), 1);
    // A token different from the one handed out, to show that the method callback accepts it. The
    // text is then built from the block's method selector, 77.
    int other = 0;
    VIServerCompletion const result{&other, 66, nullptr, {0, 0, 0}};
    ZBObjMethCallback(&result, gServer.record);
    EXPECT_EQ(m_reports.count(kDAbort), 0u) << "a method's completion is not matched";
    EXPECT_EQ(m_words[kPending], 0u);
    EXPECT_EQ(m_words[kResult], 66u);
    EXPECT_EQ(ErrorText(), "<b>77</b>");
}

TEST_F(PropMethNodesTest, APropertyCompletionOfAnotherPendingOperationIsReported) {
    gServer.answer = 55;
    ExecPostedProcPB* const pb = Node(ZBObjAttrEventProc, 3, 12);
    EXPECT_EQ(ZBObjAttrEventProc(pb), 1);
    int other = 0;
    VIServerCompletion const result{&other, 0, nullptr, {0, 0, 0}};
    ZBObjAttrCallback(&result, gServer.record);
    // Unlike a method's completion, a property's is compared with the pending token. The mismatch
    // is reported, yet the pending word is still cleared.
    ASSERT_EQ(m_reports.count(kDAbort), 1u);
    EXPECT_TRUE(m_reports.contains("ZBObjAttrCallback : async ref mismatch"));
    EXPECT_EQ(m_words[kPending], 0u);
}

TEST_F(PropMethNodesTest, AnAbortedCallersCompletionOnlyReleasesTheRecord) {
    gServer.answer = 55;
    for (ExecPostedProc proc : {ZBObjAttrEventProc, ZBObjMethEventProc}) {
        ExecPostedProcPB* const pb = Node(proc, 3, 12);
        EXPECT_EQ(proc(pb), 1);
        // The abort comes after the procedure has returned 1, so the block was valid when the
        // operation started and is not when it completes.
        AbortCaller();
        // Carries a nonzero error, index and failed flag, so any write into the block would show
        // in the checks below.
        VIServerCompletion const result{&gAsync, 66, nullptr, {0, 2, 1}};
        (proc == ZBObjAttrEventProc ? ZBObjAttrCallback : ZBObjMethCallback)(&result, gServer.record);
        EXPECT_EQ(m_words[kPending], reinterpret_cast<uintptr_t>(&gAsync));
        EXPECT_EQ(m_words[kResult], 55u) << "as the pending call left it";
        EXPECT_EQ(m_words[kErrSource], 0u);
        // In a method block this word is kArgs and holds the address of m_props, so a zero is
        // expected only for the property node.
        if (proc == ZBObjAttrEventProc) {
            EXPECT_EQ(m_words[kFailed], 0u);
        }
    }
}

TEST_F(PropMethNodesTest, ABlockNoLongerValidIsNeverWritten) {
    gServer.answer = 66;
    for (ExecPostedProc proc : {ZBObjAttrEventProc, ZBObjMethEventProc}) {
        // Covers two ways to an error result: class 3 would get the server's 66 and class 200 the
        // refusal's 1. Neither may reach the block.
        for (int32_t classId : {3, 200}) {
            ExecPostedProcPB* const pb = Node(proc, classId, 12);
            // Here the abort precedes the procedure, so the server is not even asked and the
            // result stays 0.
            AbortCaller();
            EXPECT_EQ(proc(pb), 0);
            EXPECT_EQ(m_words[kResult], 0u);
            EXPECT_EQ(m_words[kErrSource], 0u);
            EXPECT_TRUE(gServer.op.empty());
            ExecPostedProcRec::ReleasePB(pb->record);
        }
    }
}

}  // namespace ZB_FILE_LOCAL
