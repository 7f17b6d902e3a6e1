// Open Application Reference as a posted procedure, against a fake VI
// server answering at once, with an error, or later (55): the completion
// fills the block, an aborted caller's completion only releases the record,
// and a block no longer its caller's is never written.
#include <gtest/gtest.h>

#include <array>
#include <cstring>
#include <string>

#include "context/app/AppRefCore.h"
#include "context/app/ZBContext.h"
#include "data/support/DataServicesScope.h"
#include "diagram/calls/AppRefNode.h"
#include "diagram/calls/CallsTestSupport.h"
#include "exec/sync/PostedProc.h"
#include "support/CapturedReports.h"

namespace ZB_FILE_LOCAL {

using namespace calls_test;

// Indices into the block seen as pointer-sized words, which is how the tests fill in inputs and
// read results.
enum Word { kPending = 4, kResult = 6, kErrSource = 7, kName = 8, kPort = 9, kOut = 11 };

// A test sets answer before the call; the other fields keep what the fake was last called with, so
// that a test can run the completion itself later.
struct Server {
    MgErr answer = 0;
    uint16_t port = 0;
    std::string name;
    AppRefCompletionFn done = nullptr;
    ExecPostedProcRec* record = nullptr;
} gServer;

// Only its address is used, as the mark of a pending request.
int gAsync = 0;

// Answer 0 gives reference 77 at once, 55 hands back a pending request, and any other answer is an
// error with a text. The text is length-prefixed, so five bytes are copied for its four
// characters.
MgErr FakeOpen(ZBContext*, unsigned char const* name, uint16_t port, uintptr_t, uint32_t* out, unsigned char* errText,
               void** async, AppRefCompletionFn done, ExecPostedProcRec* record) {
    // The first byte is the length. The name is copied, so it can be checked after the caller's
    // buffer is gone.
    gServer.name.assign(reinterpret_cast<char const*>(name + 1), name[0]);
    gServer.port = port;
    gServer.done = done;
    gServer.record = record;
    if (gServer.answer == 0)
        *out = 77;
    else if (gServer.answer == 55)
        *async = &gAsync;
    else
        std::memcpy(errText, "\x04gone", 5);
    return gServer.answer;
}

class AppRefNodeTest : public testing::Test {
protected:
    void SetUp() override {
        ASSERT_EQ(InitPEHCache(), mgNoErr);
        m_header.vi = m_owner.VI();
        m_element.ds = &m_header;
        // Kept for TearDown, as the hook is global and would otherwise still point to the fake in
        // later tests.
        m_saved = gOpenRemoteAppRef.load();
        gOpenRemoteAppRef.store(FakeOpen);
        gServer = Server{};
    }
    void TearDown() override {
        // Texts are freed here, while m_services still exists; members are destroyed only after
        // TearDown.
        for (uintptr_t h : m_texts)
            DSDisposeHandle(reinterpret_cast<UHandle>(h));
        gOpenRemoteAppRef.store(m_saved);
        DisposePEHCache();
    }
    // A posted block asking for the name (none: null), with its record.
    ExecPostedProcPB* Block(std::string const* name) {
        // Every block lies in the same m_words, so a new one replaces the last. Starting from zero
        // lets a test tell that a word was never written.
        m_words = {};
        auto* const pb = reinterpret_cast<ExecPostedProcPB*>(m_words.data());
        pb->element = &m_element;
        pb->record = AcquirePB(pb, GetZBAppRefEventProc, 0, nullptr);
        EXPECT_NE(pb->record, nullptr);
        if (name)
            Keep(m_words[kName] = reinterpret_cast<uintptr_t>(NewText(*name)));
        // Wider than a port: the server is to see the low 16 bits only, 0x5678.
        m_words[kPort] = 0x12345678;
        return pb;
    }
    void Keep(uintptr_t handle) { m_texts.push_back(handle); }
    // Takes the handle over for disposal in TearDown, so call it once for a block; a second call
    // would list the same handle twice.
    std::string ErrorText() {
        if (m_words[kErrSource])
            Keep(m_words[kErrSource]);
        return Text(reinterpret_cast<LStrHandle>(m_words[kErrSource]));
    }

    DataServicesScope m_services;
    CapturedReports m_reports;
    ContextVI m_owner;
    ZBContext* const m_context = m_owner.Context();
    DSHeader m_header{};
    QElement m_element{};
    std::array<uintptr_t, 28> m_words{};
    std::vector<uintptr_t> m_texts;
    OpenRemoteAppRefFn m_saved = nullptr;
};

TEST_F(AppRefNodeTest, WithoutANameTheCallersOwnApplicationIsOpened) {
    // The reference is made in this jar, so the jar must exist before the procedure runs and is
    // disposed only after the reference has been removed.
    ASSERT_EQ(gAppRefJar.Create(), mgNoErr);  // the VI server's, which this binary does not start
    ExecPostedProcPB* const pb = Block(nullptr);
    EXPECT_EQ(GetZBAppRefEventProc(pb), 0);
    EXPECT_EQ(m_words[kResult], 0u);
    AppRefCore* const app = ResolveZBAppRef(static_cast<uint32_t>(m_words[kOut]));
    EXPECT_EQ(app, &m_context->App());
    EXPECT_TRUE(m_context->App().RemoveOpenAppRef(static_cast<uint32_t>(m_words[kOut])));
    gAppRefJar.Dispose();
    ExecPostedProcRec::ReleasePB(pb->record);
}

TEST_F(AppRefNodeTest, AnEmptyNameGivesAllOnesAndNoError) {
    std::string const empty;
    ExecPostedProcPB* const pb = Block(&empty);
    EXPECT_EQ(GetZBAppRefEventProc(pb), 0);
    EXPECT_EQ(m_words[kResult], 0u);
    // All ones in 32 bits; on a 64-bit target the upper half of the word stays zero.
    EXPECT_EQ(m_words[kOut], 0xFFFFFFFFu);
    EXPECT_TRUE(gServer.name.empty()) << "the server is not asked";
    ExecPostedProcRec::ReleasePB(pb->record);
}

TEST_F(AppRefNodeTest, AServerAnsweringAtOnceOrWithAnErrorFinishesTheBlock) {
    struct Case {
        MgErr answer;
        uintptr_t out;
        char const* text;
    } const cases[] = {{0, 77, "<none>"}, {66, 0, "gone"}};
    std::string const name = "rig";
    for (Case const& c : cases) {
        gServer.answer = c.answer;
        ExecPostedProcPB* const pb = Block(&name);
        EXPECT_EQ(GetZBAppRefEventProc(pb), 0);
        EXPECT_EQ(gServer.name, "rig");
        EXPECT_EQ(gServer.port, 0x5678);
        EXPECT_EQ(m_words[kResult], static_cast<uintptr_t>(c.answer));
        EXPECT_EQ(m_words[kOut], c.out);
        EXPECT_EQ(m_words[kPending], 0u);
        EXPECT_EQ(ErrorText(), c.text);
        ExecPostedProcRec::ReleasePB(pb->record);
    }
}

TEST_F(AppRefNodeTest, WithoutTheServerARemoteApplicationIsNotReachable) {
    // TearDown puts the saved hook back, so the null does not outlast this test.
    gOpenRemoteAppRef.store(nullptr);
    std::string const name = "rig";
    ExecPostedProcPB* const pb = Block(&name);
    EXPECT_EQ(GetZBAppRefEventProc(pb), 0);
    EXPECT_EQ(m_words[kResult], 53u);
    ExecPostedProcRec::ReleasePB(pb->record);
}

TEST_F(AppRefNodeTest, ALaterCompletionFillsTheBlock) {
    gServer.answer = 55;
    std::string const name = "rig";
    ExecPostedProcPB* const pb = Block(&name);
    // 1 means that the block is still waiting, where the finished cases return 0.
    EXPECT_EQ(GetZBAppRefEventProc(pb), 1);
    EXPECT_EQ(m_words[kPending], reinterpret_cast<uintptr_t>(&gAsync));
    ASSERT_EQ(gServer.record, pb->record);
    AppRefCompletion const result{66, reinterpret_cast<unsigned char const*>("\x04late"), 88};
    // The test plays the server here. The completion also releases the record, which is why no
    // ReleasePB follows.
    gServer.done(&result, gServer.record);
    EXPECT_EQ(m_words[kPending], 0u);
    EXPECT_EQ(m_words[kResult], 66u);
    EXPECT_EQ(m_words[kOut], 88u);
    EXPECT_EQ(ErrorText(), "late");
}

TEST_F(AppRefNodeTest, AnAbortedCallersCompletionOnlyReleasesTheRecord) {
    gServer.answer = 55;
    std::string const name = "rig";
    ExecPostedProcPB* const pb = Block(&name);
    EXPECT_EQ(GetZBAppRefEventProc(pb), 1);
    // A record without its procedure marks the block as no longer its caller's.
    pb->record->proc = nullptr;  // the caller's instance ended
    AppRefCompletion const result{0, nullptr, 88};
    gServer.done(&result, gServer.record);
    // Even the pending mark stays, which shows that the completion left the block alone.
    EXPECT_EQ(m_words[kPending], reinterpret_cast<uintptr_t>(&gAsync));
    EXPECT_EQ(m_words[kOut], 0u);
    EXPECT_EQ(m_words[kResult], 0u);
}

TEST_F(AppRefNodeTest, ABlockNoLongerValidIsNeverWritten) {
    std::string const empty;
    ExecPostedProcPB* const pb = Block(&empty);
    pb->record->proc = nullptr;
    EXPECT_EQ(GetZBAppRefEventProc(pb), 0);
    // A valid block with an empty name would hold all ones here, so 0 proves that nothing was
    // written.
    EXPECT_EQ(m_words[kOut], 0u);
    ExecPostedProcRec::ReleasePB(pb->record);
}

}  // namespace ZB_FILE_LOCAL
