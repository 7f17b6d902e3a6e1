// A chart's updates to panel clients over loopback: the VI's image gives
// the client's reference its prev-x record, after which each update of the
// chart carries only the points that client was not sent yet, every client
// counting its own; a cleared chart history starts its client's count again.
#include <cstring>
#include <filesystem>
#include <fstream>
#include <mutex>
#include <vector>

#include "manager/app/ZBCodeABI.h"
#include "platform/HostRootSandbox.h"
#include "server/panel/FPObserverList.h"
#include "server/panel/PanelHooks.h"
#include "server/remote/RTPanelFixture.h"
#include "server/remote/frontpanel/FPLoopbackSupport.h"
#include "server/remote/frontpanel/packet/FPMsgLayout.h"
#include "server/remote/frontpanel/packet/FPPacket.h"
#include "support/CapturedReports.h"
#include "support/PathTestSupport.h"
#include "wire/WireBytes.h"

namespace ZB_FILE_LOCAL {

using rtpanel::kChart;
using wire::Bytes;
using wire::FPPClient;
using wire::FPPFrame;

// Sends chart updates over loopback to two clients and compares the frame a client reads with the
// record the server connection keeps for its reference. SetUp opens the connections and installs a
// resolver that maps both references to one VI, so the clients share a chart history but hold
// separate records. A typical test calls SendImage to make the record, adds points, calls Update,
// and checks the tail against UpdateTail and the record through RecordWords. The last two tests
// make the record directly with MakePrevXRecord. Reads rely on m_lastSeq, which holds the sequence
// number last read from a client.
constexpr VIReference_t kRef = 0x100C00;
constexpr int kClients = 2;
constexpr int32_t kChartValue = 9;

// The tail of the chart's update: the display object's entry {block length,
// points, columns}, the value, then the block: the count of points written,
// the points sent and the points.
Bytes UpdateTail(int32_t written, std::vector<int32_t> const& points) {
    wire::Writer w;
    // The block length counts the two count words of the block plus 4 bytes a point. With points
    // {4, 5} and written 5 the words are 16, 2, 1, then 9, 5, 2, 4, 5; with no points the length
    // is 8.
    w.I32(static_cast<int32_t>(8 + 4 * points.size())).I32(static_cast<int32_t>(points.size())).I32(1);
    w.I32(kChartValue).I32(written).I32(static_cast<int32_t>(points.size()));
    for (int32_t p : points)
        w.I32(p);
    return w.bytes();
}

class FPPrevXTest : public FPLoopbackTest {
protected:
    void SetUp() override {
        FPLoopbackTest::SetUp();
        m_panel.Make();
        // A fatal failure inside Make returns from Make alone, so it has to be checked here before
        // the panel's VI is used.
        if (HasFatalFailure())
            return;
        m_path = Owned(0, {"c", "chart.vi"});
        std::filesystem::create_directories(m_box.Host("/c"));
        // The bytes are a placeholder: the tests check the op-code and order of the image frame,
        // not its content.
        std::ofstream(m_box.Host("/c/chart.vi"), std::ios::binary) << "RSRC image";
        m_panel.VI()->SetVIPath(m_path.get());
        m_panel.Value(kChart) = kChartValue;
        // The resolver is a plain function pointer, so its lambda can capture nothing and reaches
        // the VI through this static. It is set before the resolver is installed.
        s_vi = m_panel.VI();
        // The hook outlives the fixture, so its former value is kept for TearDown to put back.
        m_saved = GetPanelHooks().resolveVIRef.load();
        GetPanelHooks().resolveVIRef.store([](VIReference_t ref) -> VirtualInstrument* {
            // References 0x100C00 and 0x100C01 give the same VI; 0x100C02 already gives null.
            return ref >= kRef && ref < kRef + kClients ? s_vi : nullptr;
        });
        for (int i = 0; i < kClients; ++i) {
            m_conns[i] = ConnectOpened(m_clients[i]);
            ASSERT_NE(m_conns[i], nullptr);
            // Connection i is given reference Ref(i) alone, so the other client's reference is
            // unknown to it.
            ASSERT_EQ(m_conns[i]->AddVIRef(Ref(i), nullptr, 0), mgNoErr);
        }
    }
    // The base class is torn down first, while the resolver and the panel are still in place. The
    // VI's path is cleared before Drop, and before m_path, whose raw pointer the VI was given, is
    // destroyed with the fixture.
    void TearDown() override {
        FPLoopbackTest::TearDown();
        GetPanelHooks().resolveVIRef.store(m_saved);
        s_vi = nullptr;
        m_panel.VI()->SetVIPath(nullptr);
        m_panel.Drop();
    }

    static VIReference_t Ref(int i) { return kRef + static_cast<VIReference_t>(i); }
    // Queues the message to client i and returns its frame of the op-code.
    FPPFrame SendAndRead(int i, uint32_t opCode, std::vector<uintptr_t> const& params = {}) {
        // A frame has to come after this number to match, so an earlier frame with the same
        // op-code is not mistaken for the answer to this message.
        uint32_t const after = m_lastSeq[i];
        EXPECT_EQ(Send(m_conns[i], opCode, params, Ref(i)), mgNoErr);
        // Stays default-constructed if no match comes within kFPWaitMs; the helper does not fail
        // by itself then, so the caller's checks on the frame have to show it.
        FPPFrame frame;
        Step(m_clients[i], [&](FPPClient& c) {
            if (FPPFrame const* f = c.Await(
                    [&](FPPFrame const& g) { return g.OpCode() == opCode && FPSeqAfter(g.SeqNo(), after); },
                    kFPWaitMs))
                frame = *f;
        });
        m_lastSeq[i] = frame.SeqNo();
        return frame;
    }
    // The client's image of the VI, which makes its prev-x record.
    void SendImage(int i) {
        FPMsgInfo msg;
        m_conns[i]->InitMsgInfo(&msg, kFPDownloadVI, 0, Ref(i));
        // The text starts with its length, 8 for "chart.vi". The literal is split because the hex
        // escape would otherwise take the following c as a digit.
        FPMsgSetText(msg, 0, 0, reinterpret_cast<unsigned char const*>("\x08" "chart.vi"));
        ASSERT_EQ(m_conns[i]->SendPacket(&msg, 0), mgNoErr);
        uint32_t const after = m_lastSeq[i];
        FPPFrame image;
        Step(m_clients[i], [&](FPPClient& c) {
            if (FPPFrame const* f = c.Await(
                    [&](FPPFrame const& g) { return g.OpCode() == kFPDownloadVI && FPSeqAfter(g.SeqNo(), after); },
                    kFPWaitMs))
                image = *f;
        });
        // Checked before the number is stored, so a frame that fails here leaves m_lastSeq as it
        // was. The assertion leaves SendImage, not the test that called it.
        ASSERT_EQ(image.OpCode(), uint32_t{kFPDownloadVI});
        m_lastSeq[i] = image.SeqNo();
    }
    FPPFrame Update(int i) { return SendAndRead(i, kFPServerDCOUpdate, {static_cast<uintptr_t>(kChart)}); }
    // The client's record: its entries' words, native.
    std::vector<int32_t> RecordWords(int i) {
        // Held over the whole read, because the record and the block behind its handle are used in
        // place rather than copied first.
        std::lock_guard<std::recursive_mutex> const hold(ObserversListRights());
        FPVIRefRec const* const rec = m_conns[i]->VIRefRecAt(m_conns[i]->FindVIRefRecListEntryIdx(Ref(i)));
        std::vector<int32_t> words;
        // No record gives an empty vector, which differs from a record with nothing sent yet: that
        // one gives {1, kChart, 1, 0}.
        if (!rec || !rec->extra)
            return words;
        words.push_back(rec->extraCount);
        // An entry starts with two 16-bit words, the object and its number of display objects. The
        // 32-bit counts follow from byte 4, so count 1 is at byte 8. Just the first entry is read,
        // even when extraCount is larger.
        int16_t head[2];
        std::memcpy(head, *rec->extra, sizeof head);
        words.insert(words.end(), {head[0], head[1]});
        for (int32_t v = 0; v < head[1]; ++v) {
            int32_t word;
            std::memcpy(&word, *rec->extra + 4 + 4 * v, sizeof word);
            words.push_back(word);
        }
        return words;
    }

    rtpanel::ChartPanelVI m_panel;
    HostRootSandbox m_box;
    OwnedPath m_path;
    FPPClient m_clients[kClients];
    FPServerConnection* m_conns[kClients] = {};
    uint32_t m_lastSeq[kClients] = {};
    static inline VirtualInstrument* s_vi = nullptr;
    VirtualInstrument* (*m_saved)(VIReference_t) = nullptr;
};

TEST_F(FPPrevXTest, TheImageGivesTheReferenceARecordOfItsChartsFromZero) {
    EXPECT_TRUE(RecordWords(0).empty());
    SendImage(0);
    // One chart entry: the chart's object, one display object, 0 sent.
    EXPECT_EQ(RecordWords(0), (std::vector<int32_t>{1, kChart, 1, 0}));
    m_panel.AddPoints({1, 2});
    Update(0);
    // A second image finds the record already there and must keep its count of 2; starting again
    // from 0 would send points 1 and 2 twice.
    SendImage(0);
    EXPECT_EQ(RecordWords(0), (std::vector<int32_t>{1, kChart, 1, 2})) << "made once";
}

TEST_F(FPPrevXTest, AnUpdateAfterTheFirstSendsOnlyWhatIsNew) {
    SendImage(0);
    // Added before the table runs, so the first step adds nothing and still sends three points.
    m_panel.AddPoints({1, 2, 3});
    struct Step {
        std::vector<int32_t> added;
        int32_t written;
        std::vector<int32_t> sent;
    } const steps[] = {
        {{}, 3, {1, 2, 3}},
        {{4, 5}, 5, {4, 5}},
        {{}, 5, {}},
        {{6}, 6, {6}},
    };
    // The steps share one record, so their order matters: each expects the count the step before
    // it left. The third adds no points, and an update still goes out, with the total 5 and an
    // empty block.
    for (Step const& s : steps) {
        m_panel.AddPoints(s.added);
        FPPFrame const f = Update(0);
        ASSERT_EQ(f.OpCode(), uint32_t{kFPServerDCOUpdate});
        EXPECT_EQ(f.Arg(0), static_cast<uint32_t>(kChart));
        EXPECT_EQ(f.Arg(1), 4u) << "the value's flattened size";
        EXPECT_EQ(f.Arg(2), 1u) << "one chart record";
        EXPECT_EQ(f.tail, UpdateTail(s.written, s.sent)) << s.written;
        // The chart has one display object here, so the last word is its count.
        EXPECT_EQ(RecordWords(0).back(), s.written);
    }
    EXPECT_EQ(m_panel.Rec()->history.total, 6) << "the history stays for the other clients";
}

TEST_F(FPPrevXTest, EachClientIsSentThePointsItWasNotSentYet) {
    SendImage(0);
    SendImage(1);
    m_panel.AddPoints({1, 2});
    EXPECT_EQ(Update(0).tail, UpdateTail(2, {1, 2}));
    m_panel.AddPoints({3});
    // Client 1 gets all three points although client 0 took two of them before. The written word
    // is the chart's total, 3 for both clients, not the number of points in the frame.
    EXPECT_EQ(Update(1).tail, UpdateTail(3, {1, 2, 3}));
    EXPECT_EQ(Update(0).tail, UpdateTail(3, {3}));
    EXPECT_EQ(Update(1).tail, UpdateTail(3, {}));
}

// A reference the client was not sent the image of has no record: the
// update hands the whole history over, and it is gone for everyone after.
TEST_F(FPPrevXTest, WithoutARecordTheWholeHistoryGoesAndIsCleared) {
    m_panel.AddPoints({1, 2, 3});
    // Created before the update so that it catches the report made while the update is built.
    CapturedReports reports;
    FPPFrame const f = Update(0);
    EXPECT_EQ(f.tail, UpdateTail(3, {1, 2, 3}));
    EXPECT_TRUE(reports.contains("FPGetPrevXValues: could not find the chart in the dco info table"));
    EXPECT_EQ(m_panel.Rec()->history.total, 0);
}

TEST_F(FPPrevXTest, AClearedChartStartsItsClientFromTheFirstPointHeld) {
    SendImage(0);
    SendImage(1);
    m_panel.AddPoints({1, 2, 3});
    Update(0);
    Update(1);
    // The clear goes to client 0 for display object 0. It sets that client's count to 0 but leaves
    // the panel's history alone, which is why the next update carries points 1 to 3 again along
    // with 4.
    FPPFrame const cleared = SendAndRead(0, kFPClearChartHistory, {static_cast<uintptr_t>(kChart), 0});
    EXPECT_EQ(cleared.Arg(0), static_cast<uint32_t>(kChart));
    EXPECT_EQ(cleared.Arg(1), 0u);
    EXPECT_TRUE(cleared.tail.empty());
    EXPECT_EQ(RecordWords(0).back(), 0);
    EXPECT_EQ(RecordWords(1).back(), 3) << "another client's count stays";
    m_panel.AddPoints({4});
    EXPECT_EQ(Update(0).tail, UpdateTail(4, {1, 2, 3, 4}));
    EXPECT_EQ(Update(1).tail, UpdateTail(4, {4}));
}

// The record of a chart with three display objects: a cleared history
// resets the count of the display object it names, and only that one.
TEST_F(FPPrevXTest, AClearedHistoryResetsTheCountOfItsOwnDisplayObject) {
    // The chart's entry comes second, behind one with a single count, so a lookup has to step over
    // an entry of another size to reach it.
    ExtraDCOEntry const charts[] = {{2, 1}, {static_cast<int16_t>(kChart), 3}};
    ASSERT_EQ(m_conns[0]->MakePrevXRecord(Ref(0), charts), mgNoErr);
    struct {
        uintptr_t object;
        uintptr_t index;
        std::vector<uint32_t> after;
    } const cases[] = {
        {static_cast<uintptr_t>(kChart), 1, {7, 0, 7}},
        {static_cast<uintptr_t>(kChart), 2, {7, 7, 0}},
        {static_cast<uintptr_t>(kChart), 3, {7, 7, 7}},
        {static_cast<uintptr_t>(kChart), static_cast<uintptr_t>(-1), {7, 7, 7}},
        {2, 0, {7, 7, 7}},
        {5, 0, {7, 7, 7}},
    };
    for (auto const& c : cases) {
        std::vector<uint32_t> taken;
        ASSERT_TRUE(m_conns[0]->GetPrevXValues(Ref(0), kChart, &taken));
        // Brings the counts back to 7, 7, 7 before each clear, so a case does not depend on what
        // the one before it reset. The values just taken have to be passed along, since a count
        // that no longer matches them is not overwritten.
        m_conns[0]->PutPrevXValues(Ref(0), kChart, taken, {7, 7, 7});
        SendAndRead(0, kFPClearChartHistory, {c.object, c.index});
        std::vector<uint32_t> values;
        ASSERT_TRUE(m_conns[0]->GetPrevXValues(Ref(0), kChart, &values));
        EXPECT_EQ(values, c.after) << c.object << " " << static_cast<intptr_t>(c.index);
    }
}

TEST_F(FPPrevXTest, ACountResetWhileAnUpdateWasBuiltStaysReset) {
    ExtraDCOEntry const charts[] = {{static_cast<int16_t>(kChart), 2}};
    ASSERT_EQ(m_conns[0]->MakePrevXRecord(Ref(0), charts), mgNoErr);
    std::vector<uint32_t> taken;
    ASSERT_TRUE(m_conns[0]->GetPrevXValues(Ref(0), kChart, &taken));
    EXPECT_EQ(taken, (std::vector<uint32_t>{0, 0}));
    m_conns[0]->PutPrevXValues(Ref(0), kChart, taken, {4, 4});
    ASSERT_TRUE(m_conns[0]->GetPrevXValues(Ref(0), kChart, &taken));
    // Falls between taking the counts and putting the new ones, as a clear would while an update
    // is being built. Count 0 still equals the 4 that was taken and becomes 6; count 1 is now 0,
    // differs from the taken 4, and stays 0. Storing 6 there would undo the reset, and the client
    // would miss points.
    m_conns[0]->ResetPrevXValue(Ref(0), kChart, 1);
    m_conns[0]->PutPrevXValues(Ref(0), kChart, taken, {6, 6});
    std::vector<uint32_t> values;
    ASSERT_TRUE(m_conns[0]->GetPrevXValues(Ref(0), kChart, &values));
    EXPECT_EQ(values, (std::vector<uint32_t>{6, 0}));
    CapturedReports reports;
    // Connection 0 was never given Ref(1), so the lookup fails by returning false.
    EXPECT_FALSE(m_conns[0]->GetPrevXValues(Ref(1), kChart, &values)) << "another reference's";
    EXPECT_FALSE(m_conns[0]->GetPrevXValues(Ref(0), 2, &values)) << "another object";
    EXPECT_TRUE(reports.contains("FPGetPrevXValues: could not find the chart in the dco info table"));
}

}  // namespace ZB_FILE_LOCAL
