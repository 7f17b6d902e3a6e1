// A property call on an object of a panel a client shows, over loopback:
// sent as kFPServerDDOPropOrMethCall with the vector and the object's
// record; the controlling client's answer finishes it with its error and
// maps the client's references, a viewer's call finishes when it goes, and
// a call that cannot name its VI is not sent.
#include <cstring>
#include <mutex>
#include <vector>

#include "manager/memory/MemoryManager.h"
#include "manager/numeric/ByteOrder.h"
#include "server/base/AsyncRef.h"
#include "server/base/TestCallRef.h"
#include "server/panel/FPObserver.h"
#include "server/panel/FPObserverList.h"
#include "server/panel/RZBObjectReferenceMapping.h"
#include "server/remote/frontpanel/FPReferencedVITest.h"

namespace ZB_FILE_LOCAL {

using wire::Bytes;
using wire::FPPClient;
using wire::FPPFrame;

constexpr VIReference_t kRef = 0x100D00;
constexpr ZBObjReference_t kLocal = 0x4711;
constexpr uint32_t kTwin = 0x5150;
constexpr int32_t kNotFinished = -1;

Bytes BigEndianWords(std::vector<uint32_t> const& words) {
    Bytes out(4 * words.size());
    for (size_t i = 0; i < words.size(); ++i)
        SetALong(out.data() + 4 * i, static_cast<int32_t>(words[i]));
    return out;
}

class FPCallAnswersTest : public FPReferencedVITest {
protected:
    FPCallAnswersTest() : FPReferencedVITest("\x07" "call.vi", kRef) {}
    void SetUp() override {
        FPReferencedVITest::SetUp();
        if (HasFatalFailure())
            return;
        ASSERT_EQ(m_conn->AddVIRef(kRef, nullptr, 0), mgNoErr);
        ASSERT_EQ(AddRemoteFPObserver(m_t.vi.get(), m_conn, static_cast<int32_t>(kRef), static_cast<int32_t>(kRef), 0),
                  mgNoErr);
        Status(kFPObsControl);
        ZBObjReferenceInfo info{};
        info.local = kLocal;
        info.dataSpace = m_t.ds.get();
        info.words[0] = 11;
        info.words[1] = 12;
        info.words[2] = 13;
        info.kind = 22;
        ASSERT_EQ(m_conn->ObjRefMapping().Add(info), 0);
    }
    void TearDown() override {
        if (m_t.vi)
            RemoveAllFPObservers(m_t.vi.get());
        FPReferencedVITest::TearDown();
    }
    void Status(int32_t status) { FindRemoteFPObserver(m_t.vi.get(), m_conn)->SetFPObserverStatus(status); }
    // A call of the mapped object with a four-byte vector, through the
    // mapping's record as a sender finds it.
    int32_t Call(AsyncRef* ref, int32_t viRefS = static_cast<int32_t>(kRef)) {
        ZBObjReferenceInfo record{};
        ZBObjReference_t* twin = nullptr;
        EXPECT_EQ(m_conn->FindRemoteZBObjRefOrRecepe(RefWord<ZBObjReference_t>(kLocal), &twin, &record), 0);
        auto* const flat = static_cast<unsigned char*>(DSNewPtr(4));
        std::memcpy(flat, "ABCD", 4);
        return m_conn->SendAttrVector(m_t.ds.get(), flat, 4, &record, ref, 1, viRefS);
    }
    // The next call the client receives.
    FPPFrame AwaitCall() {
        FPPFrame call;
        Step(m_client, [&](FPPClient& c) {
            auto const next = [&](FPPFrame const& f) {
                return f.OpCode() == kFPServerDDOPropOrMethCall && (!m_calls || f.SeqNo() > m_lastCall);
            };
            if (FPPFrame const* f = c.Await(next, kFPWaitMs))
                call = *f;
        });
        m_lastCall = call.SeqNo();
        ++m_calls;
        return call;
    }
    // The client answers the call; the server has performed it on return.
    void Answer(FPPFrame const& call, int32_t error, std::vector<uint32_t> const& args, Bytes const& tail = {}) {
        size_t const before = m_conn->receivedMsgs.size();
        Step(m_client, [&](FPPClient& c) {
            c.Send(kFPClientDDOPropOrMethCallDone, args, tail, call.SeqNo(), kRef, error);
        });
        EXPECT_TRUE(FPPump([&] { return m_conn->receivedMsgs.size() > before; }));
    }

    int32_t m_finished = kNotFinished;
    int m_deleted = 0;
    uint32_t m_lastCall = 0;
    int m_calls = 0;
};

TEST_F(FPCallAnswersTest, ACallGoesWithItsVectorAndTheObjectsRecord) {
    ASSERT_EQ(Call(new TestCall(&m_finished, &m_deleted)), kAsyncInProgress);
    FPPFrame const call = AwaitCall();
    ASSERT_EQ(call.OpCode(), uint32_t{kFPServerDDOPropOrMethCall});
    EXPECT_EQ(call.ViRef(), kRef);
    EXPECT_EQ(call.Arg(0), 4u) << "the vector's size";
    EXPECT_EQ(call.Arg(1), 0u) << "the client holds no twin yet";
    EXPECT_EQ(call.Arg(2), 1u);
    Bytes expected{'A', 'B', 'C', 'D'};
    Bytes const words = BigEndianWords({11, kRef, 13, 0, 22, 0});
    expected.insert(expected.end(), words.begin(), words.end());
    EXPECT_EQ(call.tail, expected) << "the VI named by its reference where the client has no twin";
    EXPECT_EQ(m_finished, kNotFinished) << "waits for the controlling client's answer";
    Answer(call, 0, {0, kTwin});
    EXPECT_EQ(m_finished, 0);
    EXPECT_EQ(m_deleted, 1);
    uint32_t remote = 0;
    EXPECT_EQ(m_conn->ObjRefMapping().GetRemoteRefOrRecipe(kLocal, &remote, nullptr), 0);
    EXPECT_EQ(remote, kTwin) << "the client's reference of the object";
    EXPECT_EQ(m_conn->CallRefs().Count(), 0);
}

TEST_F(FPCallAnswersTest, TheClientsErrorFinishesTheCall) {
    ASSERT_EQ(Call(new TestCall(&m_finished, &m_deleted)), kAsyncInProgress);
    FPPFrame const call = AwaitCall();
    ASSERT_EQ(call.OpCode(), uint32_t{kFPServerDDOPropOrMethCall});
    Answer(call, 1055, {0, 0});
    EXPECT_EQ(m_finished, 1055);
    EXPECT_EQ(m_deleted, 1);
}

// The client's twin of an object the mapping no longer holds cannot be
// recorded: the call still finishes, with the failure, and is not left
// waiting.
TEST_F(FPCallAnswersTest, ATwinThatCannotBeRecordedFinishesTheCallWithTheFailure) {
    ASSERT_EQ(Call(new TestCall(&m_finished, &m_deleted)), kAsyncInProgress);
    FPPFrame const call = AwaitCall();
    ASSERT_EQ(call.OpCode(), uint32_t{kFPServerDDOPropOrMethCall});
    ASSERT_EQ(m_conn->ObjRefMapping().Delete(kLocal), 0);
    Answer(call, 0, {0, kTwin});
    EXPECT_EQ(m_finished, mgArgErr);
    EXPECT_EQ(m_deleted, 1);
}

// An answer with values before its reference list: the values are not read
// back, so the call ends with 53 rather than with values it never got; the
// listed reference joins the mapping.
TEST_F(FPCallAnswersTest, AnAnswerWithValuesEndsNotSupportedAndMapsItsListedReferences) {
    ASSERT_EQ(Call(new TestCall(&m_finished, &m_deleted)), kAsyncInProgress);
    FPPFrame const call = AwaitCall();
    ASSERT_EQ(call.OpCode(), uint32_t{kFPServerDDOPropOrMethCall});
    constexpr uint32_t kListed = 0x6000;
    // Two words of values, then one record (fields in wire order 0, 1, 4, 5, 3, 7, 6, 2).
    Bytes const tail = BigEndianWords({7, 7, 1, 0x4712, kListed, 0, 0, 0, 0, 0, 0});
    Answer(call, 0, {8, 0}, tail);
    EXPECT_EQ(m_finished, mgNotSupported);
    EXPECT_EQ(m_conn->ObjRefMapping().GetByRemote(kListed, nullptr), 0);
}

TEST_F(FPCallAnswersTest, AListThatDoesNotFitItsTailAddsNothing) {
    int32_t const before = m_conn->ObjRefMapping().NElts();
    std::vector<uint32_t> const tails[] = {{3, 1, 2}, {0x7FFFFFFF}, {0xFFFFFFFF}, {1, 0x4712, kTwin}};
    for (std::vector<uint32_t> const& tail : tails) {
        m_finished = kNotFinished;
        ASSERT_EQ(Call(new TestCall(&m_finished, &m_deleted)), kAsyncInProgress);
        FPPFrame const call = AwaitCall();
        ASSERT_EQ(call.OpCode(), uint32_t{kFPServerDDOPropOrMethCall});
        Answer(call, 0, {0, 0}, BigEndianWords(tail));
        EXPECT_EQ(m_finished, 0) << tail[0];
    }
    EXPECT_EQ(m_conn->ObjRefMapping().NElts(), before);
}

TEST_F(FPCallAnswersTest, AViewersCallIsFinishedWithoutAResultWhenItGoes) {
    Status(kFPObsNoControl);
    ASSERT_EQ(Call(new TestCall(&m_finished, &m_deleted)), kAsyncInProgress);
    FPPFrame const call = AwaitCall();
    ASSERT_EQ(call.OpCode(), uint32_t{kFPServerDDOPropOrMethCall});
    EXPECT_TRUE(FPPump([&] { return m_deleted == 1; }));
    EXPECT_EQ(m_finished, 0);
    EXPECT_EQ(m_conn->CallRefs().Count(), 0);
}

TEST_F(FPCallAnswersTest, AnAnswerToNoWaitingCallFinishesNothing) {
    ASSERT_EQ(Call(new TestCall(&m_finished, &m_deleted)), kAsyncInProgress);
    FPPFrame call = AwaitCall();
    ASSERT_EQ(call.OpCode(), uint32_t{kFPServerDDOPropOrMethCall});
    FPPFrame other = call;
    other.words[1] = call.SeqNo() + 100;
    Answer(other, 0, {0, 0});
    EXPECT_EQ(m_finished, kNotFinished);
    Answer(call, 0, {0, 0});
    EXPECT_EQ(m_finished, 0);
}

// Without the client's twin and without a reference to name the VI by, the
// call is not sent; its reference stays the caller's.
TEST_F(FPCallAnswersTest, ACallThatCannotNameItsVIIsNotSent) {
    TestCall call(&m_finished, &m_deleted);
    EXPECT_EQ(Call(&call, 0), 64);
    EXPECT_EQ(m_finished, kNotFinished);
    EXPECT_EQ(m_deleted, 0);
}

}  // namespace ZB_FILE_LOCAL
