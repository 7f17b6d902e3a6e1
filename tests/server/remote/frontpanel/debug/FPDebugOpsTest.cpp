// What a remote-debugging client is told of a VI it holds: a stop at a
// breakpoint object is its debugging state and then the object's words, a
// multi-step the stored values of its nodes' probes and its 56-byte record;
// a VI the client holds no reference of,
// and an op-code of neither kind, tell it nothing. Its node flag table goes
// both ways, the client's only when it has the VI's number of entries, and
// a single-stepping release needs its whole record. A probe's value goes
// flattened, an array's as its sizes, a missing probe's answer with error 1.
#include <memory>

#include "context/support/ContextChain.h"
#include "diagram/calls/ProbeServices.h"
#include "data/flatten/ZBDataWriter.h"
#include "data/support/DataServicesScope.h"
#include "exec/code/VIDebugHooks.h"
#include "exec/code/VIRunSteps.h"
#include "exec/dataspace/DataSpace.h"
#include "exec/sched/ExecProbeSupport.h"
#include "exec/sched/ExecQueue.h"
#include "exec/support/DataSpaceTestSupport.h"
#include "linker/vihooks/VITestSet.h"
#include "manager/app/ZBCodeABI.h"
#include "manager/memory/OutputBuf.h"
#include "manager/numeric/ByteOrder.h"
#include "server/panel/PanelHooks.h"
#include "server/remote/frontpanel/debug/FPDebugOps.h"
#include "server/remote/frontpanel/debug/FPDebugRequests.h"
#include "server/remote/frontpanel/FPReferencedVITest.h"
#include "server/remote/frontpanel/FPTestVI.h"
#include "server/remote/messages/RTBuildHooks.h"
#include "support/HookSlotsRestored.h"
#include "support/VITestSupport.h"
#include "typedesc/builtin/TDTable.h"
#include "typedesc/support/EngineTDServices.h"
#include "typedesc/support/FlatTestSupport.h"
#include "vi/VirtualInstrument.h"

namespace ZB_FILE_LOCAL {

using wire::FPPClient;
using wire::FPPFrame;

constexpr VIReference_t kRef = 0x100A00;

class FPDebugOpsTest : public FPReferencedVITest {
protected:
    FPDebugOpsTest() : FPReferencedVITest("\x08" "debug.vi", kRef) {}
    FPPFrame Await(uint32_t op) {
        FPPFrame frame;
        Step(m_client, [&](FPPClient& c) {
            if (FPPFrame const* f = c.AwaitOp(op, kFPWaitMs))
                frame = *f;
        });
        return frame;
    }
    // The first frame of the op-code after sequence number after.
    FPPFrame AwaitAfter(uint32_t op, uint32_t after) {
        FPPFrame frame;
        Step(m_client, [&](FPPClient& c) {
            if (FPPFrame const* f = c.Await(
                    [&](FPPFrame const& g) { return g.OpCode() == op && g.SeqNo() > after; }, kFPWaitMs))
                frame = *f;
        });
        return frame;
    }

};

TEST_F(FPDebugOpsTest, BreakpointStopSendsTheDebugStateThenTheObjectsWords) {
    ASSERT_EQ(m_conn->AddVIRef(kRef, nullptr, 0), mgNoErr);
    EXPECT_TRUE(FPServerSendDebugOp(m_conn, 76, m_t.ds.get(), 11, 12, 13, 0, 0));
    FPPFrame const state = Await(kFPServerDbgVIState);
    FPPFrame const stop = Await(76);
    EXPECT_EQ(state.ViRef(), kRef);
    EXPECT_EQ(state.words[12], 304u);
    EXPECT_EQ(stop.ViRef(), kRef);
    EXPECT_GT(stop.SeqNo(), state.SeqNo());
    EXPECT_EQ(stop.Arg(0), 11u);
    EXPECT_EQ(stop.Arg(1), 12u);
    EXPECT_EQ(stop.Arg(2), 13u);
}

TEST_F(FPDebugOpsTest, MultiStepSendsItsRecord) {
    ASSERT_EQ(m_conn->AddVIRef(kRef, nullptr, 0), mgNoErr);
    QElement element{};
    element.ds = m_t.ds->Header();
    element.index = 1;
    EXPECT_TRUE(FPServerSendDebugOp(m_conn, 68, m_t.ds.get(), 0, 0, reinterpret_cast<intptr_t>(&element), 5, 6));
    FPPFrame const f = Await(68);
    ASSERT_EQ(f.tail.size(), 56u);
    wire::Reader r(f.tail);
    uint32_t words[14];
    for (uint32_t& w : words)
        w = r.U32();
    EXPECT_EQ(words[2], 5u);
    EXPECT_EQ(words[3], 6u);
    EXPECT_EQ(words[5], 1u);
    EXPECT_EQ(words[0] | words[1] | words[4], 0u);
}

// Every probe of nodes 1 .. 4 holds a 32-bit integer: eleven times its number.
struct StepProbes {
    static inline int32_t values[5] = {};
    static inline TDR type;
    static bool Find(DSHeader*, int32_t probe, bool, void** data, TDR* out) {
        if (probe < 1 || probe > 4)
            return false;
        values[probe] = 11 * probe;
        *data = &values[probe];
        *out = type;
        return true;
    }
};

// With probes hooked and the panel attached, a multi-step whose first flag
// is set sends the stored value of the probe of each node that ran, then
// its record; probes past the last node are never asked for. Without the
// flag, or with the panel detached, only the record goes.
TEST_F(FPDebugOpsTest, MultiStepSendsTheProbeValuesOfItsNodesThenItsRecord) {
    ASSERT_EQ(m_conn->AddVIRef(kRef, nullptr, 0), mgNoErr);
    auto const saved = GetRTBuildHooks().findProbeValue;
    StepProbes::type = FromFlat(flat::I32());
    GetRTBuildHooks().findProbeValue = StepProbes::Find;
    DSHeader* const h = m_t.ds->Header();
    uint32_t nodes[5] = {};
    h->tableA = nodes;
    h->tableACount = 5;
    // A header the probe list takes.
    uint32_t const verifier = h->verifier;
    h->verifier = kDataSpaceTag;
    std::unique_ptr<VirtualInstrument> probe = NewTestVI(reinterpret_cast<unsigned char const*>("\x05" "probe"));
    probe->SetVIType(VirtualInstrument::kProbeVI);
    EXPECT_EQ(HookProbe(probe.get(), h, 2, 0), mgNoErr);
    QElement element{};
    element.ds = h;
    element.index = 1;
    // The op-codes and first words of what one step sent.
    auto const step = [&](intptr_t first, intptr_t count, intptr_t flag) {
        size_t const mark = m_client.frames().size();
        FPServerSendDebugOp(m_conn, 68, m_t.ds.get(), first, count, reinterpret_cast<intptr_t>(&element), flag, 6);
        Step(m_client, [&](FPPClient& c) {
            c.Await([&](FPPFrame const& f) { return &f >= c.frames().data() + mark && f.OpCode() == 68; },
                    kFPWaitMs);
        });
        std::vector<std::pair<uint32_t, uint32_t>> sent;
        for (size_t i = mark; i < m_client.frames().size(); ++i)
            if (FPPFrame const& f = m_client.frames()[i]; f.OpCode() != wire::kFPPOpAckWindow) {
                sent.emplace_back(f.OpCode(), f.OpCode() == 74 ? wire::Reader(f.tail).U32() : f.Arg(0));
                if (f.OpCode() == 74) {
                    EXPECT_EQ(f.ViRef(), kRef);
                    EXPECT_EQ(f.Arg(0), sent.back().second / 11);
                }
            }
        return sent;
    };
    using Sent = std::vector<std::pair<uint32_t, uint32_t>>;
    h->panelActive = 1;
    EXPECT_EQ(step(1, 3, 5), (Sent{{74, 11}, {74, 22}, {74, 33}, {68, 0}}));
    EXPECT_EQ(step(4, 100, 5), (Sent{{74, 44}, {68, 0}}));
    EXPECT_EQ(step(1, 3, 0), (Sent{{68, 0}}));
    EXPECT_EQ(step(0, 3, 5), (Sent{{68, 0}}));
    h->panelActive = 0;
    EXPECT_EQ(step(1, 3, 5), (Sent{{68, 0}}));
    UnhookProbeVI(probe.get());
    h->verifier = verifier;
    h->tableA = nullptr;
    h->tableACount = 0;
    GetRTBuildHooks().findProbeValue = saved;
    StepProbes::type = TDR();
}

TEST_F(FPDebugOpsTest, AVIWithoutTheClientsReferenceOrAnotherOpTellsNothing) {
    EXPECT_FALSE(FPServerSendDebugOp(m_conn, 76, m_t.ds.get(), 1, 2, 3, 0, 0));
    ASSERT_EQ(m_conn->AddVIRef(kRef, nullptr, 0), mgNoErr);
    EXPECT_FALSE(FPServerSendDebugOp(m_conn, 67, m_t.ds.get(), 1, 2, 3, 0, 0));
    Step(m_client, [](FPPClient& c) { c.Drain(100); });
    for (FPPFrame const& f : m_client.frames())
        EXPECT_TRUE(f.OpCode() == wire::kFPPOpServerOpenReply || f.OpCode() == wire::kFPPOpAckWindow) << f.OpCode();
}

FPPacketHeader Request(uint32_t op, uint32_t seqNo, uint32_t tailSize) {
    FPPacketHeader h{};
    h.w[kFPWordViRef] = kRef;
    h.w[kFPWordSeqNo] = seqNo;
    h.w[kFPWordOpCode] = op;
    h.w[kFPWordTailLength] = tailSize;
    return h;
}

wire::Bytes Words(std::initializer_list<uint32_t> words) {
    wire::Bytes b;
    for (uint32_t w : words)
        b.insert(b.end(), {uint8_t(w >> 24), uint8_t(w >> 16), uint8_t(w >> 8), uint8_t(w)});
    return b;
}

TEST_F(FPDebugOpsTest, NodeFlagTablesGoBothWaysWithTheVIsNumberOfEntriesOnly) {
    ASSERT_EQ(m_conn->AddVIRef(kRef, nullptr, 0), mgNoErr);
    uint32_t table[3] = {0x10, 0x20, 0x30};
    DSHeader* const h = m_t.ds->Header();
    h->tableA = table;
    h->tableACount = 3;
    ASSERT_TRUE(FPPDebugRequest(m_conn, Request(66, 1, 0), nullptr, 0));
    FPPFrame const flags = Await(67);
    EXPECT_EQ(flags.ViRef(), kRef);
    EXPECT_EQ(flags.tail, Words({0x10, 0x20, 0x30}));
    struct Row {
        wire::Bytes tail;
        int32_t result;
    } const rows[] = {
        {Words({1, 2, 3, 4}), 42},  // one entry too many
        {Words({1, 2}), 42},
        {wire::Bytes(11, 1), 42},
        {Words({7, 8, 9}), 0},
    };
    uint32_t seq = 10;
    for (Row const& row : rows) {
        auto const size = static_cast<uint32_t>(row.tail.size());
        ASSERT_TRUE(FPPDebugRequest(m_conn, Request(67, ++seq, size), row.tail.data(), size));
        FPPFrame f;
        Step(m_client, [&](FPPClient& c) {
            if (FPPFrame const* g = c.AwaitRefSeq(seq, kFPWaitMs))
                f = *g;
        });
        EXPECT_EQ(f.OpCode(), 95u);
        EXPECT_EQ(f.Error(), row.result) << row.tail.size();
        if (row.result != 0) {
            EXPECT_EQ(table[0], 0x10u);
        }
    }
    EXPECT_EQ(table[0], 7u);
    EXPECT_EQ(table[2], 9u);
    // The panel flags follow the table taken: byte 3 of node 1's entry asks
    // for the panel's service.
    h->panelService = 0;
    wire::Bytes const service = Words({0, 1, 0});
    ASSERT_TRUE(FPPDebugRequest(m_conn, Request(67, ++seq, 12), service.data(), 12));
    EXPECT_EQ(h->panelService & 0x01, 0x01);
    h->tableA = nullptr;
    h->tableACount = 0;
}

TEST_F(FPDebugOpsTest, HighlightListIsEmptiedAndAnElementIsTakenOffOnlyByAWholeIndexWord) {
    ASSERT_EQ(m_conn->AddVIRef(kRef, nullptr, 0), mgNoErr);
    DSHeader* const h = m_t.ds->Header();
    QElement element{};
    element.ds = h;
    element.index = 1;
    {
        DSRightsHold rights(h);
        ASSERT_NE(HiliteAdd(h, &element), nullptr);
    }
    wire::Bytes cut(22, 0);
    ASSERT_TRUE(FPPDebugRequest(m_conn, Request(70, 31, 22), cut.data(), 22));
    ASSERT_TRUE(FPPDebugRequest(m_conn, Request(71, 32, 0), nullptr, 0));
    FPPFrame del;
    FPPFrame empty;
    Step(m_client, [&](FPPClient& c) {
        if (FPPFrame const* f = c.AwaitRefSeq(31, kFPWaitMs))
            del = *f;
        if (FPPFrame const* f = c.AwaitRefSeq(32, kFPWaitMs))
            empty = *f;
    });
    EXPECT_EQ(del.OpCode(), 98u);
    EXPECT_EQ(del.Error(), 1);
    EXPECT_EQ(empty.OpCode(), 99u);
    EXPECT_EQ(empty.Error(), 0);
    EXPECT_EQ(h->highlightTable, nullptr);
}

// Probe 1 holds a 32-bit integer, probe 2 a one-dimensional array of
// three; no other probe exists.
struct Probes {
    static inline int32_t value = 0x01020304;
    static inline DSHandle array = nullptr;
    static inline TDR scalarType;
    static inline TDR arrayType;
    static bool Find(DSHeader*, int32_t probe, bool, void** data, TDR* type) {
        if (probe == 1) {
            *data = &value;
            *type = scalarType;
            return true;
        }
        if (probe == 2) {
            *data = &array;
            *type = arrayType;
            return true;
        }
        return false;
    }
};

TEST_F(FPDebugOpsTest, ProbeValuesGoFlattenedOrAsTheArraysSizesAndAMissingProbeAnswersWithError1) {
    ASSERT_EQ(m_conn->AddVIRef(kRef, nullptr, 0), mgNoErr);
    auto const saved = GetRTBuildHooks().findProbeValue;
    Probes::scalarType = FromFlat(flat::I32());
    Probes::arrayType = FromFlat(flat::Array({-1}, flat::I32()));
    Probes::array = DSNewHClr(4 + 3 * 4);
    reinterpret_cast<int32_t*>(*Probes::array)[0] = 3;
    GetRTBuildHooks().findProbeValue = Probes::Find;
    struct Row {
        uint32_t probe;
        int32_t error;
        wire::Bytes tail;
    } const rows[] = {
        {1, 0, {1, 2, 3, 4}},
        {2, 0, {0, 0, 0, 1, 0, 0, 0, 3}},
        {3, 1, {}},
    };
    uint32_t seq = 50;
    for (Row const& row : rows) {
        FPPacketHeader request = Request(79, ++seq, 0);
        request.w[kFPWordArg0] = row.probe;
        ASSERT_TRUE(FPPDebugRequest(m_conn, request, nullptr, 0));
        FPPFrame f;
        Step(m_client, [&](FPPClient& c) {
            if (FPPFrame const* g = c.AwaitRefSeq(seq, kFPWaitMs))
                f = *g;
        });
        EXPECT_EQ(f.OpCode(), uint32_t{kFPServerProbeValue});
        EXPECT_EQ(f.Error(), row.error) << row.probe;
        EXPECT_EQ(f.Arg(0), row.probe);
        EXPECT_EQ(f.Arg(1), row.tail.size());
        EXPECT_EQ(f.Arg(2), 0u);
        EXPECT_EQ(f.tail, row.tail) << row.probe;
    }
    // The automatic value of a missing probe is not sent at all.
    FPMsgInfo automatic;
    m_conn->InitMsgInfo(&automatic, 74, 0, kRef);
    automatic.params[0] = 3;
    m_conn->SendPacket(&automatic, 0);
    FPMsgInfo marker;
    m_conn->InitMsgInfo(&marker, kFPServerVIIdle, 0, 0);
    m_conn->SendPacket(&marker, 0);
    Await(kFPServerVIIdle);
    for (FPPFrame const& g : m_client.frames())
        EXPECT_NE(g.OpCode(), 74u);
    GetRTBuildHooks().findProbeValue = saved;
    DSDisposeHandle(Probes::array);
    Probes::array = nullptr;
    Probes::scalarType = TDR();
    Probes::arrayType = TDR();
}

TEST_F(FPDebugOpsTest, SingleSteppingReleaseNeedsItsWholeRecordAndAQueue) {
    wire::Bytes record(56, 0);
    record[23] = 1;  // element index 1
    // A cut record is refused with 1; a whole one without a queue with 42.
    ASSERT_TRUE(FPPDebugRequest(m_conn, Request(75, 21, 24), record.data(), 24));
    ASSERT_TRUE(FPPDebugRequest(m_conn, Request(75, 22, 56), record.data(), 56));
    FPPFrame cut;
    FPPFrame whole;
    Step(m_client, [&](FPPClient& c) {
        if (FPPFrame const* f = c.AwaitRefSeq(21, kFPWaitMs))
            cut = *f;
        if (FPPFrame const* f = c.AwaitRefSeq(22, kFPWaitMs))
            whole = *f;
    });
    EXPECT_EQ(cut.OpCode(), 103u);
    EXPECT_EQ(cut.Error(), 1);
    EXPECT_EQ(whole.OpCode(), 103u);
    EXPECT_EQ(whole.Error(), 42);
}

// The full debugging state: the short state's 296 bytes, the node flag
// table with its count, then the elements waiting on the data space (for a
// VI with flags 0xC0) with their count, three words each.
TEST_F(FPDebugOpsTest, FullDebugStateCarriesTheNodeFlagsAndTheWaitingElements) {
    ASSERT_EQ(m_conn->AddVIRef(kRef, nullptr, 0), mgNoErr);
    DSHeader* const h = m_t.ds->Header();
    uint32_t table[2] = {0x11, 0x22};
    h->tableA = table;
    h->tableACount = 2;
    ExecQ* queue = nullptr;
    ASSERT_EQ(NewExecQ(&queue, 1), mgNoErr);
    QElement waiting{};
    waiting.ds = h;
    waiting.index = 1;
    execq::Append(queue->level[0], &waiting);
    execq::AddCount(queue, 1);
    ExecQ* const savedQueue = h->waitQueue;
    h->waitQueue = queue;
    uint32_t const flags = m_t.vi->GetVIFlags();
    struct Row {
        uint32_t viFlags;
        uint32_t op;
        wire::Bytes after;  // the bytes from offset 296 on
    } const rows[] = {
        {0, 85, Words({0, 0})},
        {0, 84, Words({2, 0x11, 0x22, 0})},
        {0x40, 84, Words({2, 0x11, 0x22, 1, 1, 0, 0})},
    };
    uint32_t last = 0;
    for (Row const& row : rows) {
        SCOPED_TRACE(row.op);
        m_t.vi->SetVIFlags(row.viFlags);
        FPMsgInfo msg;
        m_conn->InitMsgInfo(&msg, row.op, 0, kRef);
        m_conn->SendPacket(&msg, 0);
        FPPFrame const f = AwaitAfter(row.op, last);
        last = f.SeqNo();
        EXPECT_EQ(f.Error(), 0);
        ASSERT_EQ(f.tail.size(), 296 + row.after.size());
        EXPECT_EQ(wire::Bytes(f.tail.begin() + 296, f.tail.end()), row.after);
        EXPECT_EQ(wire::Reader(f.tail).U32(), row.viFlags);
    }
    m_t.vi->SetVIFlags(flags);
    h->waitQueue = savedQueue;
    DisposeExecQ(queue);
    h->tableA = nullptr;
    h->tableACount = 0;
}

// The clone notice carries the VI's identity flattened big-endian in the
// debugging clients' version; a reference without a live VI answers 1.
TEST_F(FPDebugOpsTest, CloneNoticeCarriesTheFlattenedIdentity) {
    HandleOutputBuf buffer(4096);
    {
        ZBDataWriter writer(&buffer, 0x08208002, 0, kBigEndianizer);
        ASSERT_EQ(m_t.vi->Identity().Flatten(&writer, nullptr), mgNoErr);
    }
    DSHandle const expected = buffer.GetHandle(false);
    ASSERT_NE(expected, nullptr);
    auto const* const bytes = reinterpret_cast<uint8_t const*>(*expected);
    FPMsgInfo msg;
    m_conn->InitMsgInfo(&msg, 88, 0, kRef);
    m_conn->SendPacket(&msg, 0);
    FPPFrame const f = Await(88);
    EXPECT_EQ(f.Error(), 0);
    EXPECT_GT(f.tail.size(), 0u);
    EXPECT_EQ(f.tail, wire::Bytes(bytes, bytes + buffer.GetBytesWritten()));
    FPMsgInfo gone;
    m_conn->InitMsgInfo(&gone, 88, 0, kRef + 1);
    m_conn->SendPacket(&gone, 0);
    FPPFrame const g = AwaitAfter(88, f.SeqNo());
    EXPECT_EQ(g.Error(), 1);
    EXPECT_TRUE(g.tail.empty());
}

// A library cookie the connection does not hold answers 1 with no record.
TEST_F(FPDebugOpsTest, LibraryRecordOfAnUnknownCookieAnswers1) {
    FPMsgInfo msg;
    m_conn->InitMsgInfo(&msg, 89, 0, 0x77);
    m_conn->SendPacket(&msg, 0);
    FPPFrame const f = Await(89);
    EXPECT_EQ(f.ViRef(), 0x77u);
    EXPECT_EQ(f.Error(), 1);
    EXPECT_TRUE(f.tail.empty());
}

// A debugging client reaches only the VIs it was given: a request for a VI
// of a reference it was not given is answered as for a gone VI.
TEST_F(FPDebugOpsTest, ARequestForAVINotGivenIsAnsweredAsForAGoneOne) {
    HookSlotsRestored const hooks;
    static int s_enabled = 0;
    s_enabled = 0;
    gExecProbeHooks.enableAfterProbes.store([](VirtualInstrument*) -> MgErr {
        ++s_enabled;
        return mgNoErr;
    });
    FPPacketHeader request = Request(78, 90, 0);
    request.w[kFPWordViRef] = kRef;
    request.w[kFPWordArg0] = 1;
    ASSERT_TRUE(FPPDebugRequest(m_conn, request, nullptr, 0));
    FPPFrame f;
    Step(m_client, [&](FPPClient& c) {
        if (FPPFrame const* g = c.AwaitRefSeq(90, kFPWaitMs))
            f = *g;
    });
    EXPECT_EQ(f.OpCode(), 106u);
    EXPECT_EQ(f.Error(), 1);
    EXPECT_EQ(s_enabled, 0);
}

// The answers that carry what they tell of (the node flag table, a probe's
// value, the debugging state) tell it only of a VI the client holds: any
// reference a request named got them of a VI the client was never given.
TEST_F(FPDebugOpsTest, AnswersTellNothingOfAVINotGiven) {
    // The table and the probes the VI has, taken back however the test ends.
    struct Held {
        DSHeader* h;
        uint32_t table[2] = {0x10, 0x20};
        decltype(GetRTBuildHooks().findProbeValue) saved = GetRTBuildHooks().findProbeValue;
        explicit Held(DSHeader* ds) : h(ds) {
            h->tableA = table;
            h->tableACount = 2;
            Probes::scalarType = FromFlat(flat::I32());
            GetRTBuildHooks().findProbeValue = Probes::Find;
        }
        ~Held() {
            GetRTBuildHooks().findProbeValue = saved;
            Probes::scalarType = TDR();
            h->tableA = nullptr;
            h->tableACount = 0;
        }
    } const held(m_t.ds->Header());
    FPPacketHeader probe = Request(79, 2, 0);
    probe.w[kFPWordArg0] = 1;
    ASSERT_TRUE(FPPDebugRequest(m_conn, Request(66, 1, 0), nullptr, 0));
    ASSERT_TRUE(FPPDebugRequest(m_conn, probe, nullptr, 0));
    ASSERT_TRUE(FPPDebugRequest(m_conn, Request(104, 3, 0), nullptr, 0));
    FPPFrame const flags = Await(67);
    FPPFrame const value = Await(kFPServerProbeValue);
    FPPFrame const state = Await(kFPServerDbgVIState);
    EXPECT_EQ(flags.ViRef(), kRef);
    EXPECT_TRUE(flags.tail.empty());
    EXPECT_EQ(value.ViRef(), kRef);
    EXPECT_EQ(value.Error(), 1);
    EXPECT_TRUE(value.tail.empty());
    EXPECT_EQ(state.ViRef(), kRef);
    EXPECT_EQ(state.Error(), 1);
    EXPECT_TRUE(state.tail.empty());
}

// Bit 0 of the after-probes request enables the VI's after-probe copies,
// whose result is the answer, and clear disables them; a gone VI answers 1.
TEST_F(FPDebugOpsTest, AfterProbesStateFollowsBitZeroOfTheRequest) {
    ASSERT_EQ(m_conn->AddVIRef(kRef, nullptr, 0), mgNoErr);
    HookSlotsRestored const hooks;
    static int s_enabled = 0;
    s_enabled = 0;
    gExecProbeHooks.enableAfterProbes.store([](VirtualInstrument*) -> MgErr {
        ++s_enabled;
        return 2;
    });
    struct Row {
        uint32_t viRef;
        uint32_t state;
        int32_t result;
        int enabled;
    } const rows[] = {
        {kRef, 1, 2, 1},
        {kRef, 0x10, 0, 1},
        {kRef + 1, 1, 1, 1},
    };
    // Disabling checks the data space's tag.
    DSHeader* const h = m_t.ds->Header();
    uint32_t const verifier = h->verifier;
    h->verifier = kDataSpaceTag;
    uint32_t seq = 60;
    for (Row const& row : rows) {
        FPPacketHeader request = Request(78, ++seq, 0);
        request.w[kFPWordViRef] = row.viRef;
        request.w[kFPWordArg0] = row.state;
        ASSERT_TRUE(FPPDebugRequest(m_conn, request, nullptr, 0));
        FPPFrame f;
        Step(m_client, [&](FPPClient& c) {
            if (FPPFrame const* g = c.AwaitRefSeq(seq, kFPWaitMs))
                f = *g;
        });
        EXPECT_EQ(f.OpCode(), 106u);
        EXPECT_EQ(f.ViRef(), row.viRef);
        EXPECT_EQ(f.Error(), row.result) << row.state;
        EXPECT_EQ(s_enabled, row.enabled);
    }
    h->verifier = verifier;
}

// The caller for a step out: the element of the caller that holds the VI,
// its call site's node in P1 and the client's reference of the caller VI
// in P3; a VI nobody calls, or one gone, answers both 0.
TEST_F(FPDebugOpsTest, CallerForStepOutNamesTheCallersReferenceAndNode) {
    constexpr VIReference_t kCallerRef = kRef + 0x10;
    // Of no context: the context's first VI stays the one debugged.
    FPTestVI caller;
    caller.Make("\x09" "caller.vi", nullptr);
    ASSERT_FALSE(HasFatalFailure());
    static VirtualInstrument* s_caller = nullptr;
    s_caller = caller.vi.get();
    GetPanelHooks().resolveVIRef.store([](VIReference_t ref) -> VirtualInstrument* {
        return ref == kRef ? s_vi : ref == kCallerRef ? s_caller : nullptr;
    });
    ASSERT_EQ(m_conn->AddVIRef(kRef, nullptr, 0), mgNoErr);
    ASSERT_EQ(m_conn->AddVIRef(kCallerRef, nullptr, 0), mgNoErr);
    VICallSite site{};
    site.node = 7;
    QElement call{};
    call.ds = caller.ds->Header();
    call.callSite = &site;
    DSHeader* const h = m_t.ds->Header();
    struct Row {
        uint32_t viRef;
        QElement* owner;
        int16_t callerType;
        uint32_t node;
        uint32_t callerRef;
    } const rows[] = {
        {kRef, &call, VirtualInstrument::kStandardVI, 7, kCallerRef},
        {kRef, &call, VirtualInstrument::kPxCallerVI, 0, 0},
        {kRef, nullptr, VirtualInstrument::kStandardVI, 0, 0},
        {kRef, &h->topElement, VirtualInstrument::kStandardVI, 0, 0},
        {kRef + 1, &call, VirtualInstrument::kStandardVI, 0, 0},
    };
    uint32_t seq = 80;
    for (Row const& row : rows) {
        h->viEntry.owner = row.owner;
        caller.vi->SetVIType(row.callerType);
        FPPacketHeader request = Request(94, ++seq, 0);
        request.w[kFPWordViRef] = row.viRef;
        ASSERT_TRUE(FPPDebugRequest(m_conn, request, nullptr, 0));
        FPPFrame f;
        Step(m_client, [&](FPPClient& c) {
            if (FPPFrame const* g = c.AwaitRefSeq(seq, kFPWaitMs))
                f = *g;
        });
        EXPECT_EQ(f.OpCode(), 115u);
        EXPECT_EQ(f.ViRef(), row.viRef);
        EXPECT_EQ(f.Arg(1), row.node);
        EXPECT_EQ(f.Arg(3), row.callerRef);
    }
    h->viEntry.owner = nullptr;
    caller.vi->SetVIType(VirtualInstrument::kStandardVI);
    caller.Drop();
    s_caller = nullptr;
}

// A node's flags by its id: no node list by id is kept, so the request is
// answered with 53 and changes no node flag.
TEST_F(FPDebugOpsTest, NodeFlagsByIdAreAnsweredNotSupported) {
    ASSERT_EQ(m_conn->AddVIRef(kRef, nullptr, 0), mgNoErr);
    FPPacketHeader request = Request(86, 70, 0);
    request.w[kFPWordViRef] = kRef;
    request.w[kFPWordArg0] = 0x4;
    request.w[kFPWordArg0 + 1] = 1;
    ASSERT_TRUE(FPPDebugRequest(m_conn, request, nullptr, 0));
    FPPFrame f;
    Step(m_client, [&](FPPClient& c) {
        if (FPPFrame const* g = c.AwaitRefSeq(70, kFPWaitMs))
            f = *g;
    });
    EXPECT_EQ(f.OpCode(), 110u);
    EXPECT_EQ(f.ViRef(), kRef);
    EXPECT_EQ(f.Error(), 53);
}

}  // namespace ZB_FILE_LOCAL
