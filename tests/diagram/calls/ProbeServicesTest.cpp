// Probes on a data space: hooking and unhooking with the node flags, the
// probe points' values, after-probes, and the custom probe runs a caller
// waits for.
#include "diagram/calls/ProbeServices.h"

#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <thread>
#include <vector>

#include "data/support/DataServicesScope.h"
#include "exec/dataspace/DCOAccess.h"
#include "exec/support/DataSpaceTestSupport.h"
#include "exec/dataspace/DataSpace.h"
#include "exec/sched/RunQueue.h"
#include "manager/report/LStr.h"
#include "manager/report/ThMutex.h"
#include "manager/text/SubStringRec.h"
#include "support/VITestSupport.h"
#include "typedesc/core/dstm/DSTM.h"
#include "typedesc/numeric/TDIntegerHandles.h"
#include "vi/VirtualInstrument.h"

namespace ZB_FILE_LOCAL {

constexpr int32_t kNodes = 4;

// A data space header with a node table, a probe-point table and a type map
// of int32 values at the offsets given.
class ProbeFixture : public testing::Test {
protected:
    void SetUp() override {
        ASSERT_EQ(ThMutexCreate(&m_h.viEntry.dsRights, "probe test"), mgNoErr);
        m_h.verifier = kDataSpaceTag;
        m_h.tableA = m_nodes;
        m_h.tableACount = kNodes;
        m_h.typeMap = &m_map;
        ASSERT_EQ(m_map.AppendEntry(DSTMEntry(TDRInt32(), 0)), mgNoErr);
    }
    void TearDown() override {
        DisposeAfterProbeFields(&m_h);
        ThMutexDestroy(m_h.viEntry.dsRights);
    }
    void Points(std::vector<ProbePointEntry> const& points) {
        m_points = points;
        m_h.tableD = m_points.data();
        m_h.tableDCount = static_cast<int32_t>(m_points.size());
    }
    // The VI's data space over the fixture's node and probe-point tables.
    DSHeader* OwnDataSpace(VirtualInstrument* vi, DSTM* map) {
        MgErr err = mgNoErr;
        DataSpace* const ds = DataSpace::CreateDefault(&err, vi, 8, 0, map);
        if (!ds)
            return nullptr;
        DSHeader* const h = ds->Header();
        h->verifier = kDataSpaceTag;
        h->tableA = m_nodes;
        h->tableACount = kNodes;
        h->tableD = m_points.data();
        h->tableDCount = static_cast<int32_t>(m_points.size());
        vi->SetDataBlock(ds);
        return h;
    }
    static void FreeOwnDataSpace(VirtualInstrument* vi) {
        DataSpace* const ds = vi->GetDataBlock();
        vi->SetDataBlock(nullptr);
        ds->Header()->tableA = nullptr;
        ds->Header()->tableD = nullptr;
        DataSpace::Free(ds);
    }
    uint8_t ProbeFlags(int32_t node) const { return WordByte(m_nodes[node], 2); }

    DataServicesScope m_services;
    DSHeader m_h{};
    uint32_t m_nodes[kNodes] = {};
    DSTM m_map;
    std::vector<ProbePointEntry> m_points;
};

std::unique_ptr<VirtualInstrument> Probe(int16_t type = VirtualInstrument::kProbeVI) {
    auto vi = NewTestVI(reinterpret_cast<unsigned char const*>("\5probe"));
    vi->SetVIType(type);
    return vi;
}

TEST_F(ProbeFixture, UnhookingOneOfTwoProbesOnANodeKeepsItsProbeFlag) {
    auto a = Probe();
    auto b = Probe();
    ASSERT_EQ(HookProbe(a.get(), &m_h, 2, 7), mgNoErr);
    ASSERT_EQ(HookProbe(b.get(), &m_h, 2, 8), mgNoErr);
    EXPECT_TRUE(ProbeHookedOn(&m_h));
    EXPECT_EQ(b->NextProbe(), a.get());
    UnhookProbeVI(a.get());
    EXPECT_EQ(ProbeFlags(2), kNodeProbeHooked);
    EXPECT_EQ(a->GetProbedDS(), nullptr);
    UnhookProbeVI(b.get());
    EXPECT_EQ(ProbeFlags(2), 0);
    EXPECT_FALSE(ProbeHookedOn(&m_h));
}

TEST_F(ProbeFixture, AHostIndexOutsideTheNodesIsRefused) {
    auto a = Probe();
    for (int32_t index : {0, -1, kNodes}) {
        SCOPED_TRACE(index);
        EXPECT_EQ(HookProbe(a.get(), &m_h, index, 0), mgArgErr);
        EXPECT_EQ(a->GetProbedDS(), nullptr);
    }
    EXPECT_FALSE(ProbeHookedOn(&m_h));
    for (uint32_t const node : m_nodes)
        EXPECT_EQ(node, 0u);
}

TEST_F(ProbeFixture, AnIndirectPointFollowsThePointerInTheDataSpace) {
    static int32_t s_value = 41;
    uintptr_t const offset = offsetof(DSHeader, runCounter);
    Points({{0, -1}, {offset, 0}, {kProbePointIndirect | offsetof(DSHeader, paramTable), 0}, {0, 0}});
    m_h.runCounter = 5;
    m_h.paramTable = &s_value;
    TDR type;
    EXPECT_EQ(GetProbePointData(1, &m_h, &type), &m_h.runCounter);
    EXPECT_FALSE(type.IsEmpty());
    EXPECT_EQ(GetProbePointData(2, &m_h, &type), &s_value);
    EXPECT_EQ(GetProbePointData(3, &m_h, &type), nullptr);
    EXPECT_EQ(GetProbePointData(4, &m_h, &type), nullptr);
    EXPECT_EQ(GetProbePointData(0, &m_h, &type), nullptr);
    m_h.paramTable = nullptr;
}

TEST_F(ProbeFixture, AfterProbesWithOnePointMakeAnEmptyBlockAndMarkEveryNode) {
    Points({{0, -1}});
    auto vi = Probe(VirtualInstrument::kStandardVI);
    std::unique_ptr<DSTM> const map = MapOf({{TDRInt32(), 0}});
    DSHeader* const h = OwnDataSpace(vi.get(), map.get());
    ASSERT_NE(h, nullptr);
    EXPECT_EQ(EnableVIAfterProbes(vi.get()), mgNoErr);
    ASSERT_NE(h->afterProbeData, nullptr);
    EXPECT_EQ(DSGetHandleSize(static_cast<UHandle>(h->afterProbeData)), 0);
    for (int32_t i = 1; i < kNodes; ++i)
        EXPECT_EQ(WordByte(m_nodes[i], 2), kNodeAfterProbes) << i;
    EXPECT_EQ(WordByte(m_nodes[0], 2), 0);
    EXPECT_EQ(DisableAfterProbes(vi.get()), mgNoErr);
    EXPECT_EQ(h->afterProbeData, nullptr);
    EXPECT_EQ(WordByte(m_nodes[1], 2), 0);
    FreeOwnDataSpace(vi.get());
}

TEST_F(ProbeFixture, ASavedValueIsFoundOnlyOnceSaved) {
    // Entry 0 of the map is the data-space header; the point's int32 is entry 1.
    Points({{0, -1}, {offsetof(DSHeader, runCounter), 1}});
    auto vi = Probe(VirtualInstrument::kStandardVI);
    std::unique_ptr<DSTM> const map = MapOf({{TDRInt32(), 0}});
    DSHeader* const h = OwnDataSpace(vi.get(), map.get());
    ASSERT_NE(h, nullptr);
    ASSERT_EQ(EnableVIAfterProbes(vi.get()), mgNoErr);
    EXPECT_EQ(GetAfterProbeData(1, h), nullptr);
    h->runCounter = 0;
    EXPECT_EQ(RunProbesForNodes(1, 1, h, nullptr, 2), 0);
    h->runCounter = 9;
    ASSERT_NE(GetAfterProbeData(1, h), nullptr);
    int32_t saved = -1;
    std::memcpy(&saved, GetAfterProbeData(1, h), sizeof saved);
    EXPECT_EQ(saved, 0);
    EXPECT_EQ(GetAfterProbeData(0, h), nullptr);
    EXPECT_EQ(GetAfterProbeData(2, h), nullptr);
    EXPECT_EQ(DisableAfterProbes(vi.get()), mgNoErr);
    FreeOwnDataSpace(vi.get());
}

TEST_F(ProbeFixture, ACustomProbeThatFailsToStartLeavesNoCallerWaiting) {
    Points({{0, -1}, {offsetof(DSHeader, runCounter), 0}});
    auto custom = Probe(VirtualInstrument::kStandardVI);
    ASSERT_EQ(HookProbe(custom.get(), &m_h, 1, 0), mgNoErr);
    PrEQ rq;
    ASSERT_EQ(InitPrEQ(&rq, 0), mgNoErr);
    ExecContext owner{};
    owner.runQueue = &rq;
    QElement caller{};
    caller.owner = &owner;
    EXPECT_EQ(RunProbesForNodes(1, 1, &m_h, &caller, 0), 1);
    EXPECT_EQ(caller.shortCount, 0);
    EXPECT_EQ(rq.runQ->count, 1);
    UnhookProbeVI(custom.get());
    RemExecQ(&rq, &caller);
    DisposePrEQ(&rq);
}

TEST_F(ProbeFixture, AFailedEnableLeavesNoOffsetsBehind) {
    // Point 2 names a type the map does not have.
    Points({{0, -1}, {offsetof(DSHeader, runCounter), 1}, {offsetof(DSHeader, runCounter), 9}});
    auto vi = Probe(VirtualInstrument::kStandardVI);
    std::unique_ptr<DSTM> const map = MapOf({{TDRInt32(), 0}});
    DSHeader* const h = OwnDataSpace(vi.get(), map.get());
    ASSERT_NE(h, nullptr);
    for (int round = 0; round < 2; ++round) {
        EXPECT_EQ(EnableVIAfterProbes(vi.get()), mgArgErr);
        EXPECT_EQ(h->afterProbes, nullptr);
        EXPECT_EQ(h->afterProbeData, nullptr);
    }
    FreeOwnDataSpace(vi.get());
}

TEST_F(ProbeFixture, ASavedSubstringIsAStringOfTheFullType) {
    TDR const sub = FromFlat(flat::Desc(0x3F, flat::U32(0xFFFFFFFF)));
    ASSERT_TRUE(sub.IsSubStringOnly());
    static unsigned char const s_text[] = "wire";
    static SubStringRec s_value{s_text, 4, 1};
    Points({{0, -1}, {kProbePointIndirect | offsetof(DSHeader, paramTable), 1}});
    auto vi = Probe(VirtualInstrument::kStandardVI);
    std::unique_ptr<DSTM> const map = MapOf({{sub, 0}});
    DSHeader* const h = OwnDataSpace(vi.get(), map.get());
    ASSERT_NE(h, nullptr);
    h->paramTable = &s_value;
    ASSERT_EQ(EnableVIAfterProbes(vi.get()), mgNoErr);
    ASSERT_EQ(SaveAfterProbeValue(1, h), mgNoErr);
    TDR saved;
    void* const value = GetAfterProbeData(1, h, &saved);
    ASSERT_NE(value, nullptr);
    EXPECT_TRUE(saved.IsString()) << "the saved value is read as the string it is, not as a substring";
    LStrHandle const copy = *static_cast<LStrHandle*>(value);
    ASSERT_NE(copy, nullptr);
    EXPECT_EQ(std::string(reinterpret_cast<char const*>((*copy)->str), static_cast<size_t>((*copy)->cnt)), "wire");
    EXPECT_EQ(DisableAfterProbes(vi.get()), mgNoErr);
    h->paramTable = nullptr;
    FreeOwnDataSpace(vi.get());
}

TEST_F(ProbeFixture, ACustomProbeWithACallerWaitingKeepsThatCaller) {
    Points({{0, -1}, {offsetof(DSHeader, runCounter), 0}});
    auto custom = Probe(VirtualInstrument::kStandardVI);
    // The probe's own data space: a one-terminal table and its control.
    std::unique_ptr<DSTM> const map =
        MapOf({{SizedBlock(static_cast<uint32_t>(ParamTableSize(1))), 0}, {TDRInt32(), 0}});
    DSHeader* const own = OwnDataSpace(custom.get(), map.get());
    ASSERT_NE(own, nullptr);
    auto* const bytes = reinterpret_cast<uint8_t*>(own);
    own->paramTable = bytes + map->GetEntry(1).GetDataOffset();
    ParamTableTerminal* const control = ParamTerminal(own, 0);
    ASSERT_NE(control, nullptr);
    control->value = bytes + map->GetEntry(2).GetDataOffset();
    ASSERT_EQ(HookProbe(custom.get(), &m_h, 1, 0), mgNoErr);
    QElement first{}, second{};
    for (int32_t state : {0, 1}) {
        SCOPED_TRACE(state);
        own->topElement.state = state;
        own->runEndWaiter = &first;
        EXPECT_EQ(RunCustomProbe(1, custom.get(), &m_h, &second, 0), 1);
        EXPECT_EQ(own->runEndWaiter, &first);
    }
    own->topElement.state = 0;
    own->runEndWaiter = nullptr;
    UnhookProbeVI(custom.get());
    own->paramTable = nullptr;
    FreeOwnDataSpace(custom.get());
}

TEST_F(ProbeFixture, ASubstringBecomesAStringInTheCopy) {
    TDR const sub = FromFlat(flat::Desc(0x3F, flat::U32(0xFFFFFFFF)));
    ASSERT_TRUE(sub.IsSubStringOnly());
    unsigned char const text[] = "wire";
    SubStringRec const value{text, 4, 1};
    LStrHandle copy = nullptr;
    TDR out;
    ASSERT_EQ(CopyProbeData(sub, &out, &value, &copy, true, true), mgNoErr);
    EXPECT_TRUE(out.IsString());
    ASSERT_NE(copy, nullptr);
    EXPECT_EQ(std::string(reinterpret_cast<char const*>((*copy)->str), static_cast<size_t>((*copy)->cnt)), "wire");
    out.DeflateData(&copy, 0);
    TDR same;
    SubStringRec view{};
    EXPECT_EQ(CopyProbeData(sub, &same, &value, &view, true, false), mgNoErr);
    EXPECT_EQ(same, sub);
}

TEST(ProbeRunTest, TwoProbeRunsRequeueTheCallerOnceAfterBoth) {
    ASSERT_EQ(EnsureProcessZone(), mgNoErr);
    for (int round = 0; round < 50; ++round) {
        PrEQ rq;
        ASSERT_EQ(InitPrEQ(&rq, 0), mgNoErr);
        ExecContext owner{};
        owner.runQueue = &rq;
        QElement caller{};
        caller.owner = &owner;
        ProbeCallerWaitFor(&caller, 2);
        int32_t requeued[2] = {};
        std::thread a([&] { requeued[0] = ProbeFinished(&caller); });
        std::thread b([&] { requeued[1] = ProbeFinished(&caller); });
        a.join();
        b.join();
        EXPECT_EQ(requeued[0] + requeued[1], 1);
        EXPECT_EQ(rq.runQ->count, 1);
        RemExecQ(&rq, &caller);
        DisposePrEQ(&rq);
    }
}

TEST(ProbeRunTest, ACallerTreeIsCalledFromAProbeWhenAHookedCustomProbeIsItsRoot) {
    // sub <- middle <- {top, probe}; probe hooked or not.
    auto sub = Probe(VirtualInstrument::kStandardVI);
    auto middle = Probe(VirtualInstrument::kStandardVI);
    auto top = Probe(VirtualInstrument::kStandardVI);
    auto probe = Probe(VirtualInstrument::kStandardVI);
    sub->AddCaller(middle.get(), 0);
    middle->AddCaller(top.get(), 0);
    middle->AddCaller(probe.get(), 1);
    DSHeader probed{};
    struct Case {
        char const* name;
        bool hooked;
        VirtualInstrument* vi;
        bool called;
    } const cases[] = {
        {"unhooked root", false, sub.get(), false},
        {"hooked second root", true, sub.get(), true},
        {"hooked root itself", true, probe.get(), true},
        {"other root alone", true, top.get(), false},
    };
    for (Case const& c : cases) {
        SCOPED_TRACE(c.name);
        probe->SetProbeTarget(c.hooked ? &probed : nullptr, c.hooked ? 1 : 0);
        bool flag = false;
        VIIsCalledFromProbe(&flag, c.vi);
        EXPECT_EQ(flag, c.called);
    }
    probe->SetProbeTarget(nullptr, 0);
    middle->RemoveCaller(probe.get());
    middle->RemoveCaller(top.get());
    sub->RemoveCaller(middle.get());
}

TEST(ProbeRunTest, SharedCallersAreWalkedOnce) {
    // Forty levels of two VIs, each calling both of the level below: a walk
    // of every path would never end.
    constexpr int kLevels = 40;
    std::vector<std::unique_ptr<VirtualInstrument>> vis;
    for (int i = 0; i < 2 * kLevels; ++i)
        vis.push_back(Probe(VirtualInstrument::kStandardVI));
    for (int level = 1; level < kLevels; ++level)
        for (int a = 0; a < 2; ++a)
            for (int b = 0; b < 2; ++b)
                vis[static_cast<size_t>(2 * level + a)]->AddCaller(vis[static_cast<size_t>(2 * (level - 1) + b)].get(), b);
    bool flag = false;
    VIIsCalledFromProbe(&flag, vis.back().get());
    EXPECT_FALSE(flag);
    DSHeader probed{};
    vis[1]->SetProbeTarget(&probed, 1);
    VIIsCalledFromProbe(&flag, vis.back().get());
    EXPECT_TRUE(flag);
    vis[1]->SetProbeTarget(nullptr, 0);
    for (int level = 1; level < kLevels; ++level)
        for (int a = 0; a < 2; ++a)
            for (int b = 0; b < 2; ++b)
                vis[static_cast<size_t>(2 * level + a)]->RemoveCaller(vis[static_cast<size_t>(2 * (level - 1) + b)].get());
}

}  // namespace ZB_FILE_LOCAL
