// Probes on a data space: hooking and unhooking with the node flags, the
// probe points' values, after-probes, and the custom probe runs a caller
// waits for.
#include "diagram/calls/ProbeServices.h"

#include <gtest/gtest.h>

#include <cstring>
#include <optional>
#include <string>
#include <thread>
#include <vector>

#include "data/support/DataServicesScope.h"
#include "exec/dataspace/DCOAccess.h"
#include "exec/code/VIDebugHooks.h"
#include "exec/sched/ElementTracing.h"
#include "exec/sched/ExecProbeSupport.h"
#include "exec/support/CodeProcTestSupport.h"
#include "exec/support/DataSpaceTestSupport.h"
#include "exec/dataspace/DataSpace.h"
#include "exec/sched/RunQueue.h"
#include "manager/report/LStr.h"
#include "manager/report/ThMutex.h"
#include "manager/text/SubStringRec.h"
#include "support/CapturedReports.h"
#include "support/HookSlotsRestored.h"
#include "support/VITestSupport.h"
#include "typedesc/container/TDArrayHandles.h"
#include "typedesc/container/TDSubArrayView.h"
#include "typedesc/core/descriptor/TDDataOps.h"
#include "typedesc/core/dstm/DSTM.h"
#include "typedesc/numeric/TDIntegerHandles.h"
#include "vi/VirtualInstrument.h"

namespace ZB_FILE_LOCAL {

// Node 0 is refused as a probe's host and skipped by after-probes, so 1 to 3 are the usable nodes
// and 4 is the first index past the end.
constexpr int32_t kNodes = 4;

// A data space header with a node table, a probe-point table and a type map
// of int32 values at the offsets given.
class ProbeFixture : public testing::Test {
protected:
    void SetUp() override {
        // m_h is a bare zeroed header and not the product of CreateDefault, so the fixture makes
        // its mutex, tag and tables itself and destroys the mutex in TearDown.
        ASSERT_EQ(ThMutexCreate(&m_h.viEntry.dsRights, "probe test"), mgNoErr);
        m_h.verifier = kDataSpaceTag;
        m_h.tableA = m_nodes;
        m_h.tableACount = kNodes;
        m_h.typeMap = &m_map;
        // This makes the int32 entry 0 of m_map, so points on m_h use type index 0. In a data
        // space made by OwnDataSpace entry 0 is the header and the first mapped type is entry 1.
        ASSERT_EQ(m_map.AppendEntry(DSTMEntry(TDRInt32(), 0)), mgNoErr);
    }
    void TearDown() override {
        DisposeAfterProbeFields(&m_h);
        ThMutexDestroy(m_h.viEntry.dsRights);
    }
    // Each entry is an offset and a type index, and the tests put an unused entry at index 0
    // because points count from 1. Call this before OwnDataSpace, which copies the table's address
    // and count as they are at that moment.
    void Points(std::vector<ProbePointEntry> const& points) {
        m_points = points;
        m_h.tableD = m_points.data();
        m_h.tableDCount = static_cast<int32_t>(m_points.size());
    }
    // The VI's data space over the fixture's node and probe-point tables.
    DSHeader* OwnDataSpace(VirtualInstrument* vi, DSTM* map) {
        // The new data space borrows the fixture's node and point tables, so flags set through it
        // can be read in m_nodes. Returns null if the creation fails; otherwise it must be
        // released with FreeOwnDataSpace.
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
        // The pointer is fetched before the VI lets go of it. The two table pointers are then
        // cleared because the tables belong to the fixture and must not be released with the data
        // space.
        DataSpace* const ds = vi->GetDataBlock();
        vi->SetDataBlock(nullptr);
        ds->Header()->tableA = nullptr;
        ds->Header()->tableD = nullptr;
        DataSpace::Free(ds);
    }
    // Probe and after-probe marks are both read from byte 2 of a node's word.
    uint8_t ProbeFlags(int32_t node) const { return WordByte(m_nodes[node], 2); }

    DataServicesScope m_services;
    DSHeader m_h{};
    uint32_t m_nodes[kNodes] = {};
    DSTM m_map;
    std::vector<ProbePointEntry> m_points;
};

// The type decides how a hooked VI is treated: kProbeVI is a plain probe that is shown a value,
// while a kStandardVI runs as a custom probe with code of its own. The VI gets no data space here.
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
    // The newest probe comes first in the chain, so unhooking a removes the one at the tail while
    // b still needs the node's flag.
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
    // The refused indices are node 0, one below it, and 4, the node count. A refusal must leave
    // the VI without a target and the node words at 0.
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
    // Point 1 is the value at its offset. Point 2 has the indirect flag, so the offset holds a
    // pointer and the answer is where that leads. Point 3 has offset 0 and therefore no value; 4
    // lies past the table and 0 is the unused entry, so both give null.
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
    // The unused entry alone means there are no values to save. Enabling still has to make a
    // block, of size 0, since a null afterProbeData stands for disabled.
    Points({{0, -1}});
    auto vi = Probe(VirtualInstrument::kStandardVI);
    std::unique_ptr<DSTM> const map = MapOf({{TDRInt32(), 0}});
    DSHeader* const h = OwnDataSpace(vi.get(), map.get());
    ASSERT_NE(h, nullptr);
    EXPECT_EQ(EnableVIAfterProbes(vi.get()), mgNoErr);
    ASSERT_NE(h->afterProbeData, nullptr);
    EXPECT_EQ(DSGetHandleSize(static_cast<UHandle>(h->afterProbeData)), 0);
    // Starts at 1: node 0 must stay unmarked, as the check after the loop confirms.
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
    // After-probes are on and the block exists, but no value has been saved for the point, so
    // there is nothing to find yet.
    EXPECT_EQ(GetAfterProbeData(1, h), nullptr);
    // A saved 0 must count as saved, so it cannot be told from an unsaved value by its content.
    // The counter moves to 9 afterwards, and reading 0 then shows that the block holds a copy.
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

// A caller whose context runs a queue of its own: taken off the queue and
// the queue disposed with the instance.
struct QueuedCaller {
    // Links caller to context to queue by address, so the object cannot be copied; a caller
    // released by a probe run lands on this private queue.
    QueuedCaller() {
        EXPECT_EQ(InitPrEQ(&rq, 0), mgNoErr);
        owner.runQueue = &rq;
        caller.owner = &owner;
    }
    ~QueuedCaller() {
        // The caller is a member and dies with this object, so it leaves the queue before the
        // queue is disposed.
        RemExecQ(&rq, &caller);
        DisposePrEQ(&rq);
    }
    QueuedCaller(QueuedCaller const&) = delete;
    QueuedCaller& operator=(QueuedCaller const&) = delete;

    PrEQ rq;
    ExecContext owner{};
    QElement caller{};
};

TEST_F(ProbeFixture, ACustomProbeThatFailsToStartLeavesNoCallerWaiting) {
    Points({{0, -1}, {offsetof(DSHeader, runCounter), 0}});
    auto custom = Probe(VirtualInstrument::kStandardVI);
    ASSERT_EQ(HookProbe(custom.get(), &m_h, 1, 0), mgNoErr);
    QueuedCaller q;
    // The probe VI has no data space and does not start. The result is still 1, because the caller
    // was set waiting, but its hold is undone and it stands on the queue once, so it can go on
    // without a probe to wake it.
    EXPECT_EQ(RunProbesForNodes(1, 1, &m_h, &q.caller, 0), 1);
    EXPECT_EQ(q.caller.holdCount, 0);
    EXPECT_EQ(q.rq.runQ->count, 1);
    UnhookProbeVI(custom.get());
}

std::vector<std::string> s_accounting;

TEST_F(ProbeFixture, ACallerWaitingForCustomProbesStopsItsTraceAndProfile) {
    // Both hooks replaced below are shared by the process; this object puts the slots back when
    // the test ends.
    HookSlotsRestored const restored;
    s_accounting.clear();
    SetTraceVIRunStop([](QElement*) { s_accounting.push_back("trace stop"); });
    SetProfileSwitchVI([](QElement* from, QElement* to) {
        s_accounting.push_back(std::string("profile ") + (from ? "caller" : "none") + " to " + (to ? "caller" : "none"));
    });
    Points({{0, -1}, {offsetof(DSHeader, runCounter), 0}});
    auto custom = Probe(VirtualInstrument::kStandardVI);
    ASSERT_EQ(HookProbe(custom.get(), &m_h, 1, 0), mgNoErr);
    QueuedCaller q;
    // Both flags are set so that both hooks fire; the expected order is the trace stop first, then
    // the profile switch from the caller to none.
    q.owner.traceFlags = kTraceFlagTracing | kTraceFlagProfiling;
    q.caller.shortCount = 3;
    EXPECT_EQ(RunProbesForNodes(1, 1, &m_h, &q.caller, 0), 1);
    EXPECT_EQ(s_accounting, (std::vector<std::string>{"trace stop", "profile caller to none"}));
    EXPECT_EQ(q.caller.state, 1);
    EXPECT_EQ(q.caller.shortCount, 3) << "the inputs the caller awaits are not the probes' count";
    // Without a custom probe in the range the caller goes on, still charged.
    s_accounting.clear();
    EXPECT_EQ(RunProbesForNodes(2, 1, &m_h, &q.caller, 0), 0);
    EXPECT_TRUE(s_accounting.empty());
    UnhookProbeVI(custom.get());
    s_accounting.clear();
}

TEST_F(ProbeFixture, ACallerMeetingARunningCustomProbeWaitsToCheckItsNodeAgain) {
    Points({{0, -1}, {offsetof(DSHeader, runCounter), 0}});
    auto custom = Probe(VirtualInstrument::kStandardVI);
    std::unique_ptr<DSTM> const map = MapOf({{TDRInt32(), 0}});
    DSHeader* const own = OwnDataSpace(custom.get(), map.get());
    ASSERT_NE(own, nullptr);
    ASSERT_EQ(HookProbe(custom.get(), &m_h, 1, 0), mgNoErr);
    // Marks the probe as already running, so the caller cannot start it and has to wait for the
    // end of that run.
    own->topElement.state = 1;
    QElement caller{};
    caller.runStage = 21;
    caller.shortCount = 2;
    EXPECT_EQ(RunProbesForNodes(1, 1, &m_h, &caller, 0), 1);
    // The caller is parked as the probe's waiter with one hold. Its stage moves from 21 to 17,
    // which sends it back to look at the node again once released, and its count of awaited inputs
    // stays 2.
    EXPECT_EQ(own->runEndWaiter, &caller);
    EXPECT_EQ(caller.holdCount, 1);
    EXPECT_EQ(caller.runStage, 17);
    EXPECT_EQ(caller.shortCount, 2);
    // The probe's run is only pretended and will not end by itself, so the state and the pointer
    // to the local caller are taken back by hand before cleaning up.
    own->topElement.state = 0;
    own->runEndWaiter = nullptr;
    UnhookProbeVI(custom.get());
    FreeOwnDataSpace(custom.get());
}

TEST_F(ProbeFixture, AFailedEnableLeavesNoOffsetsBehind) {
    // Point 2 names a type the map does not have.
    Points({{0, -1}, {offsetof(DSHeader, runCounter), 1}, {offsetof(DSHeader, runCounter), 9}});
    auto vi = Probe(VirtualInstrument::kStandardVI);
    std::unique_ptr<DSTM> const map = MapOf({{TDRInt32(), 0}});
    DSHeader* const h = OwnDataSpace(vi.get(), map.get());
    ASSERT_NE(h, nullptr);
    // Point 1 is valid and point 2 is not, so the failure comes with work already done. The second
    // round would behave differently if the first had left its offsets or its block behind.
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
    // The point is indirect: the paramTable slot of the header is borrowed to hold the address of
    // the substring record, and type entry 1 is the substring type.
    Points({{0, -1}, {kProbePointIndirect | offsetof(DSHeader, paramTable), 1}});
    auto vi = Probe(VirtualInstrument::kStandardVI);
    std::unique_ptr<DSTM> const map = MapOf({{sub, 0}});
    DSHeader* const h = OwnDataSpace(vi.get(), map.get());
    ASSERT_NE(h, nullptr);
    h->paramTable = &s_value;
    ASSERT_EQ(EnableVIAfterProbes(vi.get()), mgNoErr);
    ASSERT_EQ(SaveAfterProbeValue(1, h), mgNoErr);
    TDR saved;
    // This form also reports the type of the saved value, which differs from the type in the map
    // because the substring was turned into a string when it was saved.
    void* const value = GetAfterProbeData(1, h, &saved);
    ASSERT_NE(value, nullptr);
    EXPECT_TRUE(saved.IsString()) << "the saved value is read as the string it is, not as a substring";
    // The block stores a string handle at the point's place, so the returned address is that of
    // the handle and not of the text.
    LStrHandle const copy = *static_cast<LStrHandle*>(value);
    ASSERT_NE(copy, nullptr);
    EXPECT_EQ(std::string(reinterpret_cast<char const*>((*copy)->str), static_cast<size_t>((*copy)->cnt)), "wire");
    EXPECT_EQ(DisableAfterProbes(vi.get()), mgNoErr);
    // The slot holds the address of a static record that the data space does not own, so it is
    // cleared before the data space is freed.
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
    // Entry 1 of the map is the parameter table and entry 2 the control's int32, so both addresses
    // come from the map's offsets into the same data space.
    own->paramTable = bytes + map->GetEntry(1).GetDataOffset();
    ParamTableTerminal* const control = ParamTerminal(own, 0);
    ASSERT_NE(control, nullptr);
    control->value = bytes + map->GetEntry(2).GetDataOffset();
    ASSERT_EQ(HookProbe(custom.get(), &m_h, 1, 0), mgNoErr);
    QElement first{}, second{};
    // A probe has room for one waiting caller. Whether it is idle or running, a second caller gets
    // 1 and must not displace the first, which would otherwise lose its wake-up.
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
    // The converted copy owns a new string, so its own type is used to release it.
    out.DeflateData(&copy, 0);
    TDR same;
    SubStringRec view{};
    // With only one of the two flags set there is no conversion: the record is copied as it is
    // into view, and the type given back is still the substring type.
    EXPECT_EQ(CopyProbeData(sub, &same, &value, &view, true, false), mgNoErr);
    EXPECT_EQ(same, sub);
}

// A one-dimensional view of every other int32 of values, from the second.
struct EveryOtherView {
    // The view starts at the second value and has 3 elements 8 bytes apart, which is two int32s.
    // Over 1 to 6 it therefore reads 2, 4 and 6. The values are not copied and must outlive the
    // view.
    explicit EveryOtherView(int32_t* values) {
        SubArrayView const view(datum, 1);
        view.SetData(values + 1);
        view.SetPair(0, 3, 8);
    }
    // Room for the data pointer and one pair of size and stride, aligned for the pointer.
    alignas(void*) uint8_t datum[sizeof(void*) + 8] = {};
};

TDR Int32View() {
    TDWSubArray w(1, TDRInt32());
    w.SetDimSize(0, -1);
    return TDRSubArray(w);
}

// The block is an int32 count followed by the elements without a gap. The handle must not be null,
// and the count is trusted as the size to copy.
std::vector<int32_t> Int32Elements(DSHandle h) {
    int32_t count = 0;
    std::memcpy(&count, *h, sizeof count);
    std::vector<int32_t> elements(static_cast<size_t>(count));
    std::memcpy(elements.data(), *h + sizeof count, elements.size() * sizeof(int32_t));
    return elements;
}

TEST_F(ProbeFixture, ASubarrayBecomesAnArrayInTheCopy) {
    TDR const sub = Int32View();
    ASSERT_TRUE(sub.IsSubArrayOnly());
    int32_t values[6] = {1, 2, 3, 4, 5, 6};
    EveryOtherView view(values);
    DSHandle copy = nullptr;
    TDR out;
    // Both flags are set, so the strided view becomes a packed array with its own block, which
    // DeflateData releases below.
    ASSERT_EQ(CopyProbeData(sub, &out, view.datum, &copy, true, true), mgNoErr);
    EXPECT_TRUE(out.IsArray());
    EXPECT_FALSE(out.IsSubArrayOnly());
    ASSERT_NE(copy, nullptr);
    EXPECT_EQ(Int32Elements(copy), (std::vector<int32_t>{2, 4, 6}));
    out.DeflateData(&copy, 0);
    // One flag alone copies the view as it is.
    TDR same;
    // This second view serves only as a destination of the right size for the unconverted copy.
    EveryOtherView again(values);
    EXPECT_EQ(CopyProbeData(sub, &same, view.datum, again.datum, false, true), mgNoErr);
    EXPECT_EQ(same, sub);
    EXPECT_EQ(GetProbeConvertTD(sub, false), sub);
    EXPECT_TRUE(GetProbeConvertTD(sub, true).IsArray());
}

TEST_F(ProbeFixture, ASavedSubarrayIsAnArrayOfTheFullType) {
    TDR const sub = Int32View();
    static int32_t s_values[6] = {1, 2, 3, 4, 5, 6};
    static EveryOtherView s_view(s_values);
    Points({{0, -1}, {kProbePointIndirect | offsetof(DSHeader, paramTable), 1}});
    auto vi = Probe(VirtualInstrument::kStandardVI);
    std::unique_ptr<DSTM> const map = MapOf({{sub, 0}});
    DSHeader* const h = OwnDataSpace(vi.get(), map.get());
    ASSERT_NE(h, nullptr);
    h->paramTable = s_view.datum;
    ASSERT_EQ(EnableVIAfterProbes(vi.get()), mgNoErr);
    // Saved twice: the second copy takes the first one's place.
    for (int32_t first : {10, 20}) {
        // Changes the view's first element, so the saved arrays are 10, 4, 6 and then 20, 4, 6. An
        // old copy left in place would show up as 10 in the second round.
        s_values[1] = first;
        ASSERT_EQ(SaveAfterProbeValue(1, h), mgNoErr);
        TDR saved;
        void* const value = GetAfterProbeData(1, h, &saved);
        ASSERT_NE(value, nullptr);
        EXPECT_TRUE(saved.IsArray());
        EXPECT_FALSE(saved.IsSubArrayOnly()) << "the saved value is read as the array it is";
        DSHandle const copy = *static_cast<DSHandle*>(value);
        ASSERT_NE(copy, nullptr);
        EXPECT_EQ(Int32Elements(copy), (std::vector<int32_t>{first, 4, 6}));
    }
    s_values[1] = 2;
    EXPECT_EQ(DisableAfterProbes(vi.get()), mgNoErr);
    h->paramTable = nullptr;
    FreeOwnDataSpace(vi.get());
}

TEST(ProbeRunTest, TwoProbeRunsRequeueTheCallerOnceAfterBoth) {
    ASSERT_EQ(EnsureProcessZone(), mgNoErr);
    // The rounds are repeated to give the two threads many chances to interleave differently.
    for (int round = 0; round < 50; ++round) {
        PrEQ rq;
        ASSERT_EQ(InitPrEQ(&rq, 0), mgNoErr);
        ExecContext owner{};
        owner.runQueue = &rq;
        QElement caller{};
        caller.owner = &owner;
        // The count is set to 2 before either thread starts. Each finished probe takes one off,
        // and only the one that reaches zero requeues the caller, so the two results add up to 1
        // and the queue holds one entry.
        ProbeCallerWaitFor(&caller, 2);
        int32_t requeued[2] = {};
        // Each thread writes its own slot, and the slots are read after both joins, so the results
        // need no lock.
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
    // The probe is the second caller of middle, so a walk that followed only the first caller
    // would end at top and miss it.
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
        // The target is set directly instead of through HookProbe, because the walk asks only
        // whether a probe has a target and the header here has no node table.
        probe->SetProbeTarget(c.hooked ? &probed : nullptr, c.hooked ? 1 : 0);
        bool flag = false;
        VIIsCalledFromProbe(&flag, c.vi);
        EXPECT_EQ(flag, c.called);
    }
    probe->SetProbeTarget(nullptr, 0);
    // The caller links are taken apart while the VIs still exist; the locals are destroyed last to
    // first, so probe would otherwise go while middle still lists it.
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
    // Level n is held at indices 2n and 2n+1, and both VIs of the level before it are callers of
    // each. From the last VI at level 39 that makes 2 to the power 39 ways up to level 0, so the
    // walk must remember the VIs it has seen.
    for (int level = 1; level < kLevels; ++level)
        for (int a = 0; a < 2; ++a)
            for (int b = 0; b < 2; ++b)
                vis[static_cast<size_t>(2 * level + a)]->AddCaller(vis[static_cast<size_t>(2 * (level - 1) + b)].get(), b);
    bool flag = false;
    VIIsCalledFromProbe(&flag, vis.back().get());
    EXPECT_FALSE(flag);
    DSHeader probed{};
    // This is the second VI of level 0, the farthest level from the start, so a walk that skips
    // known VIs must still reach it.
    vis[1]->SetProbeTarget(&probed, 1);
    VIIsCalledFromProbe(&flag, vis.back().get());
    EXPECT_TRUE(flag);
    vis[1]->SetProbeTarget(nullptr, 0);
    for (int level = 1; level < kLevels; ++level)
        for (int a = 0; a < 2; ++a)
            for (int b = 0; b < 2; ++b)
                vis[static_cast<size_t>(2 * level + a)]->RemoveCaller(vis[static_cast<size_t>(2 * (level - 1) + b)].get());
}

using codeproc_test::DCOSpec;

// What a probe VI's code was given to show in its first panel object: the
// object, the value's address and its first int32, its text or its int32
// elements.
struct Shown {
    // Only the member matching the kind of value is filled. The address is kept for comparing and
    // is not followed later, since it may belong to a temporary.
    int32_t dco;
    void* at;
    int32_t number;
    std::string text;
    std::vector<int32_t> elements;
};
std::vector<Shown> s_shown;
// What the recorder returns, so a test can make the showing of a value fail.
MgErr s_showAnswer = mgNoErr;
// The recorder receives an address without a type, so these two flags tell it to read a string
// handle or an array handle; with neither set it reads an int32.
bool s_showsText = false;
bool s_showsArray = false;

// Stands in for the probe code's copy to its panel object. The content is copied during the call,
// because a converted string or array need not outlive it. The value is recorded even when the
// answer is an error.
MgErr RecordShown(DSHeader*, int32_t dco, void* value) {
    Shown shown{dco, value, 0, "", {}};
    if (LStrHandle const text = s_showsText ? *static_cast<LStrHandle*>(value) : nullptr)
        shown.text.assign(reinterpret_cast<char const*>((*text)->str), static_cast<size_t>((*text)->cnt));
    else if (DSHandle const array = s_showsArray ? *static_cast<DSHandle*>(value) : nullptr)
        shown.elements = Int32Elements(array);
    else if (!s_showsText && !s_showsArray)
        std::memcpy(&shown.number, value, sizeof shown.number);
    s_shown.push_back(shown);
    return s_showAnswer;
}

// An idle probe VI with a data space as compiled code lays it down: the
// panel objects given, a two-terminal parameter table, and code whose copy
// to the first panel object is recorded.
class ProbeVIData {
public:
    ProbeVIData(std::vector<DCOSpec> dcos, int16_t type, uint32_t flags = 0) {
        // The connector pane has to be in the hook state while the VI is built; the state is
        // emptied again right after, so that it does not reach later tests.
        codeproc_test::Hooks().conPane = codeproc_test::ConPane({TDRInt32(), TDRInt32()}, {0, 0});
        codeproc_test::VISpec spec;
        spec.dcos = std::move(dcos);
        spec.paramTerminals = 2;
        spec.viType = type;
        spec.viFlags = flags;
        // Counted from the spec, since the argument has been moved from. There must be at least
        // one object, because the table offset is taken from the first.
        int32_t const count = static_cast<int32_t>(spec.dcos.size());
        m_vi.emplace(spec);
        codeproc_test::Hooks() = codeproc_test::HookState{};
        // The header's table, as the VI's initialisation lays it out.
        H()->dcoCount = count;
        // The offset is the distance in bytes from the start of the data space to the first panel
        // object's record.
        H()->dcoTableOffset =
            static_cast<int32_t>(reinterpret_cast<uint8_t*>(m_vi->Dco(0)) - m_vi->At<uint8_t>(0));
        H()->paramTable = m_vi->At<uint8_t>(m_vi->Offset(m_vi->ParamEntry()));
        m_vi->Table().dcoCopyToOp = RecordShown;
        VI()->SetDataBlock(m_vi->DS());
        VI()->SetExecState(1);
        // The constructor resets the recorder, so a test must set the answer and the text or array
        // flag after making its probe.
        s_shown.clear();
        s_showAnswer = mgNoErr;
        s_showsText = false;
        s_showsArray = false;
    }
    ~ProbeVIData() {
        // Unhooked first, while the probed header still exists; a probe must therefore be
        // destroyed before the data space it watches. The data space belongs to m_vi, so the VI
        // only lets go of it here.
        UnhookProbeVI(VI());
        VI()->SetDataBlock(nullptr);
        H()->paramTable = nullptr;
        s_shown.clear();
    }
    ProbeVIData(ProbeVIData const&) = delete;
    ProbeVIData& operator=(ProbeVIData const&) = delete;

    VirtualInstrument* VI() { return m_vi->VI(); }
    DSHeader* H() const { return m_vi->H(); }
    codeproc_test::TestVI& Data() { return *m_vi; }
    // Where the terminal of the parameter table points.
    void* Terminal(int32_t t) const { return ParamTerminal(H(), t)->value; }

private:
    std::optional<codeproc_test::TestVI> m_vi;
};

// Describes a panel object wired to a terminal of the parameter table. In these tests terminal 0
// is a custom probe's control and terminal 1 its indicator, the one that receives the probed
// value.
DCOSpec OnTerminal(int8_t terminal, TDR const& value = TDRInt32(), uint16_t flags = 0) {
    DCOSpec d;
    d.value = value;
    d.terminal = terminal;
    d.flags = flags;
    d.copyRoutine = 0;
    return d;
}

TEST_F(ProbeFixture, APlainProbeShowsThePointsValueWhenItsNodeRan) {
    Points({{0, -1}, {offsetof(DSHeader, runCounter), 0}});
    ProbeVIData probe({DCOSpec{}}, VirtualInstrument::kProbeVI);
    ASSERT_EQ(HookProbe(probe.VI(), &m_h, 1, 0), mgNoErr);
    m_h.runCounter = 23;
    EXPECT_EQ(RunProbesForNodes(1, 1, &m_h, nullptr, 0), 0);
    ASSERT_EQ(s_shown.size(), 1u);
    EXPECT_EQ(s_shown[0].dco, 0);
    EXPECT_EQ(s_shown[0].at, static_cast<void*>(&m_h.runCounter)) << "a plain value is shown where it lies";
    EXPECT_EQ(s_shown[0].number, 23);
    // Another range, or a probe that is not idle, shows nothing.
    EXPECT_EQ(RunProbesForNodes(2, 2, &m_h, nullptr, 0), 0);
    // State 1 is the idle one set by the constructor. In state 2 the node range matches but the
    // probe is passed over, so the number of recorded values stays 1.
    probe.VI()->SetExecState(2);
    EXPECT_EQ(RunProbesForNodes(1, 1, &m_h, nullptr, 0), 0);
    EXPECT_EQ(s_shown.size(), 1u);
}

TEST_F(ProbeFixture, RefreshingAPlainProbeShowsTheSavedValue) {
    Points({{0, -1}, {offsetof(DSHeader, runCounter), 1}});
    auto probed = Probe(VirtualInstrument::kStandardVI);
    std::unique_ptr<DSTM> const map = MapOf({{TDRInt32(), 0}});
    DSHeader* const h = OwnDataSpace(probed.get(), map.get());
    ASSERT_NE(h, nullptr);
    probed->SetVIInstrState(kInstrAfterProbes);
    ASSERT_EQ(EnableVIAfterProbes(probed.get()), mgNoErr);
    {
        // The inner scope makes the probe unhook itself from h before h is freed below.
        ProbeVIData probe({DCOSpec{}}, VirtualInstrument::kProbeVI);
        ASSERT_EQ(HookProbe(probe.VI(), h, 1, 0), mgNoErr);
        h->runCounter = 31;
        // With 2 as last argument the run both shows the value and saves it, so 31 is in the
        // after-probe block before the counter changes to 4.
        EXPECT_EQ(RunProbesForNodes(1, 1, h, nullptr, 2), 0);
        h->runCounter = 4;
        EXPECT_EQ(RefreshProbe(h, 1, probe.VI()), 1);
        ASSERT_EQ(s_shown.size(), 2u);
        EXPECT_EQ(s_shown[0].number, 31);
        EXPECT_EQ(s_shown[1].number, 31) << "the saved value, not the current one";
        EXPECT_EQ(s_shown[1].at, GetAfterProbeData(1, h));
    }
    EXPECT_EQ(DisableAfterProbes(probed.get()), mgNoErr);
    FreeOwnDataSpace(probed.get());
}

bool s_hasHost = false;
bool s_hasRDConnection = false;

TEST_F(ProbeFixture, ARefreshedCustomProbeOfAHostsVIRunsOnlyForARemoteDebugConnection) {
    HookSlotsRestored const restored;
    // The two answers come from globals that each row sets, since the hooks are lambdas without
    // captures.
    gProbeHostHooks.contextHasHost.store([](ZBContext*) { return s_hasHost; });
    gProbeHostHooks.contextHasRDConnection.store([](ZBContext*) { return s_hasRDConnection; });
    Points({{0, -1}, {offsetof(DSHeader, runCounter), 1}});
    auto probed = Probe(VirtualInstrument::kStandardVI);
    std::unique_ptr<DSTM> const map = MapOf({{TDRInt32(), 0}});
    DSHeader* const h = OwnDataSpace(probed.get(), map.get());
    ASSERT_NE(h, nullptr);
    probed->SetVIInstrState(kInstrAfterProbes);
    ASSERT_EQ(EnableVIAfterProbes(probed.get()), mgNoErr);
    h->runCounter = 31;
    ASSERT_EQ(SaveAfterProbeValue(1, h), mgNoErr);
    struct Case {
        bool host;
        bool rdConnection;
        bool runs;
    } const cases[] = {{false, false, true}, {false, true, true}, {true, false, false}, {true, true, true}};
    // The refresh holds the probe back in one case only: the context has a host and no
    // remote-debug connection. RefreshProbe returns 1 there as well, so the indicator is what
    // tells the rows apart: 31 if the probe ran and 0 if not.
    for (Case const& c : cases) {
        SCOPED_TRACE(testing::Message() << "host " << c.host << " remote debugging " << c.rdConnection);
        s_hasHost = c.host;
        s_hasRDConnection = c.rdConnection;
        // Made anew for each row, so the indicator starts at 0 and a value from the row before
        // cannot pass for this one's.
        ProbeVIData probe({OnTerminal(0), OnTerminal(1)}, VirtualInstrument::kStandardVI);
        ASSERT_EQ(HookProbe(probe.VI(), h, 1, 0), mgNoErr);
        EXPECT_EQ(RefreshProbe(h, 1, probe.VI()), 1);
        EXPECT_EQ(probe.Data().Value<int32_t>(1), c.runs ? 31 : 0);
        // The host's own command runs it whatever the connections.
        probe.Data().Value<int32_t>(1) = 0;
        RunSmartProbe(h, 1);
        EXPECT_EQ(probe.Data().Value<int32_t>(1), 31);
    }
    s_hasHost = false;
    s_hasRDConnection = false;
    EXPECT_EQ(DisableAfterProbes(probed.get()), mgNoErr);
    FreeOwnDataSpace(probed.get());
}

TEST_F(ProbeFixture, AProbeHookedElsewhereIsReportedAsConfusedAndShowsNothing) {
    Points({{0, -1}, {offsetof(DSHeader, runCounter), 0}});
    ProbeVIData probe({DCOSpec{}}, VirtualInstrument::kProbeVI);
    DSHeader other{};
    // Sets another header as the target without hooking, so the probe handed to UpdateProbe does
    // not belong to the data space it is updated for.
    probe.VI()->SetProbeTarget(&other, 1);
    CapturedReports reports;
    UpdateProbe(1, probe.VI(), &m_h, 0);
    EXPECT_TRUE(reports.contains("UpdateProbe: confused probe!"));
    EXPECT_TRUE(s_shown.empty());
    // The header named as target has no node table and is destroyed before the probe, so the
    // target is cleared before the probe's destructor unhooks it.
    probe.VI()->SetProbeTarget(nullptr, 0);
    // No value: nothing is said.
    UpdateProbe(2, probe.VI(), &m_h, 0);
    // With 1 as last argument the same mismatch is not reported, so the number of reports stays at
    // the one from the first call.
    UpdateProbe(1, probe.VI(), &m_h, 1);
    EXPECT_EQ(reports.count(), 1u);
}

TEST_F(ProbeFixture, AFailedShowIsReportedOnceAndTheNextOneStillRuns) {
    Points({{0, -1}, {offsetof(DSHeader, runCounter), 0}});
    ProbeVIData probe({DCOSpec{}}, VirtualInstrument::kProbeVI);
    ASSERT_EQ(HookProbe(probe.VI(), &m_h, 1, 0), mgNoErr);
    // mFullErr is an error that is passed over silently, while 5 is reported with its number. The
    // last row shows that a failure does not stop later updates, and the total of four shows that
    // each row reached the recorder.
    struct Case {
        MgErr answer;
        bool reported;
    } const cases[] = {{mgNoErr, false}, {mFullErr, false}, {5, true}, {mgNoErr, false}};
    for (Case const& c : cases) {
        SCOPED_TRACE(c.answer);
        s_showAnswer = c.answer;
        // A new capture for each row, so the report of the third row cannot be found again in the
        // fourth.
        CapturedReports reports;
        UpdateProbe(1, probe.VI(), &m_h, 0);
        EXPECT_EQ(reports.contains("Error in function UpdateProbe(); err=5 with probe ["), c.reported);
        EXPECT_EQ(reports.contains("Error in function UpdateProbe()"), c.reported);
    }
    EXPECT_EQ(s_shown.size(), 4u);
}

TEST_F(ProbeFixture, AProbeThatConvertsShowsTheValueInItsObjectsType) {
    Points({{0, -1}, {offsetof(DSHeader, runCounter), 0}});
    ProbeVIData probe({DCOSpec{TDRInt64()}}, VirtualInstrument::kProbeVI, kProbeConvertPlain);
    ASSERT_EQ(HookProbe(probe.VI(), &m_h, 1, 0), mgNoErr);
    m_h.runCounter = -9;
    UpdateProbe(1, probe.VI(), &m_h, 0);
    ASSERT_EQ(s_shown.size(), 1u);
    // The int32 -9 is widened with its sign into the probe's own int64, and the address shown is
    // that datum instead of the counter in the probed data space.
    int64_t& converted = probe.Data().Value<int64_t>(0);
    EXPECT_EQ(s_shown[0].at, static_cast<void*>(&converted));
    EXPECT_EQ(converted, -9);
    // The source context is set only for the duration of the conversion; a value left here would
    // affect later conversions.
    EXPECT_EQ(gCopyDataConvertSourceContextForProbe, nullptr);
    // A first object whose datum is no cluster has no type to convert into.
    probe.Data().Dco(0)->dataIndex = 1;
    CapturedReports reports;
    UpdateProbe(1, probe.VI(), &m_h, 0);
    EXPECT_TRUE(reports.contains("not a cluster type"));
    EXPECT_TRUE(reports.contains("Error in function UpdateProbe()"));
    // Still the one value from before: if the conversion fails, the copy to the panel object is
    // not called.
    EXPECT_EQ(s_shown.size(), 1u);
}

TEST_F(ProbeFixture, APlainProbeShowsASubstringAsAFullString) {
    TDR const sub = FromFlat(flat::Desc(0x3F, flat::U32(0xFFFFFFFF)));
    // Appended after the fixture's int32, so the substring type is entry 1 of m_map, the index
    // that the point below uses.
    ASSERT_EQ(m_map.AppendEntry(DSTMEntry(sub, 0)), mgNoErr);
    static unsigned char const s_text[] = "wire";
    static SubStringRec s_value{s_text, 4, 1};
    Points({{0, -1}, {kProbePointIndirect | offsetof(DSHeader, paramTable), 1}});
    m_h.paramTable = &s_value;
    ProbeVIData probe({DCOSpec{}}, VirtualInstrument::kProbeVI);
    ASSERT_EQ(HookProbe(probe.VI(), &m_h, 1, 0), mgNoErr);
    // Set after the probe was made, because its constructor clears this flag.
    s_showsText = true;
    UpdateProbe(1, probe.VI(), &m_h, 0);
    ASSERT_EQ(s_shown.size(), 1u);
    EXPECT_EQ(s_shown[0].text, "wire");
    EXPECT_NE(s_shown[0].at, static_cast<void*>(&s_value)) << "a temporary string, not the substring";
    m_h.paramTable = nullptr;
}

TEST_F(ProbeFixture, APlainProbeShowsASubarrayAsAFullArray) {
    ASSERT_EQ(m_map.AppendEntry(DSTMEntry(Int32View(), 0)), mgNoErr);
    static int32_t s_values[6] = {1, 2, 3, 4, 5, 6};
    static EveryOtherView s_view(s_values);
    Points({{0, -1}, {kProbePointIndirect | offsetof(DSHeader, paramTable), 1}});
    m_h.paramTable = s_view.datum;
    ProbeVIData probe({DCOSpec{}}, VirtualInstrument::kProbeVI);
    ASSERT_EQ(HookProbe(probe.VI(), &m_h, 1, 0), mgNoErr);
    s_showsArray = true;
    // The view over 1 to 6 reads 2, 4 and 6, and the probe's code must be given these as a packed
    // array because it expects a plain array handle.
    UpdateProbe(1, probe.VI(), &m_h, 0);
    ASSERT_EQ(s_shown.size(), 1u);
    EXPECT_EQ(s_shown[0].elements, (std::vector<int32_t>{2, 4, 6}));
    EXPECT_NE(s_shown[0].at, static_cast<void*>(s_view.datum)) << "a temporary array, not the view";
    m_h.paramTable = nullptr;
}

TEST_F(ProbeFixture, AProbesTerminalsPointAtItsIndicatorAndControl) {
    constexpr uint16_t kInPlace = kConnInPlace;
    struct Case {
        char const* name;
        std::vector<DCOSpec> dcos;
        // Added to the address of each object's value when the terminals are bound: 4 points one
        // int32 past the value, and 0 at the value itself, as at the end of a run.
        int32_t eltSize;
        // Index of the panel object that terminal 1 must point at, which is also the expected
        // return value.
        int32_t indicator;  // -1: the table stays as it was
        // Index of the panel object for terminal 0. Without a control it is the indicator again,
        // so both terminals share one value.
        int32_t control;
        // An in-place control carries the index of its partner next to the flag. Partner 1 is the
        // indicator and is accepted, while partner 2 is not and is reported; with element size 0
        // the same layout passes without a report.
        bool reported;
    } const cases[] = {
        {"control and indicator", {OnTerminal(1), OnTerminal(0)}, 4, 0, 1, false},
        {"indicator alone", {OnTerminal(1)}, 4, 0, 0, false},
        {"no indicator", {OnTerminal(0)}, 4, -1, -1, false},
        {"control in place with the indicator", {OnTerminal(0, TDRInt32(), kInPlace | 1), OnTerminal(1)}, 4, 1, 0,
         false},
        {"control in place with another", {OnTerminal(0, TDRInt32(), kInPlace | 2), OnTerminal(1)}, 4, 1, 0, true},
        {"rebound at the run's end", {OnTerminal(0, TDRInt32(), kInPlace | 2), OnTerminal(1)}, 0, 1, 0, false},
    };
    static int32_t s_before = 0;
    for (Case const& c : cases) {
        SCOPED_TRACE(c.name);
        ProbeVIData probe(c.dcos, VirtualInstrument::kStandardVI);
        for (int32_t i = 0; i < static_cast<int32_t>(c.dcos.size()); ++i)
            probe.Data().Dco(i)->eltOffset = 1;
        // Both terminals start with a recognisable address and all flag bits set. A table that was
        // left alone still shows these, while a rebound terminal has a new address and flags of 0.
        for (int32_t t : {0, 1})
            *ParamTerminal(probe.H(), t) = {&s_before, 0xFFFFFFFFu};
        CapturedReports reports;
        EXPECT_EQ(SetProbeVIParamTable(probe.H(), c.eltSize), c.indicator);
        EXPECT_EQ(reports.contains("bad probe inplace situation"), c.reported);
        // The address expected for a panel object: its value's offset plus the element size, or
        // the starting address if the table must be untouched.
        auto const at = [&](int32_t dco) -> void* {
            if (dco < 0)
                return &s_before;
            return probe.Data().At<uint8_t>(probe.Data().Dco(dco)->valueOffset + c.eltSize);
        };
        EXPECT_EQ(probe.Terminal(1), at(c.indicator));
        EXPECT_EQ(probe.Terminal(0), at(c.control));
        EXPECT_EQ(ParamTerminal(probe.H(), 1)->flags, c.indicator < 0 ? 0xFFFFFFFFu : 0u);
        EXPECT_EQ(ParamTerminal(probe.H(), 0)->flags, c.indicator < 0 ? 0xFFFFFFFFu : 0u);
    }
}

TEST_F(ProbeFixture, TheRunsEndRebindsAProbesTerminalsThroughTheInstalledHook) {
    HookSlotsRestored const restored;
    // Asked before the services are installed: with no hook in the slot the answer is -1, the same
    // as for a probe without an indicator.
    EXPECT_EQ(ProbeRebindTerminals(&m_h, 0), -1);
    InstallProbeServices();
    ProbeVIData probe({OnTerminal(0), OnTerminal(1)}, VirtualInstrument::kStandardVI);
    // The answer 1 is the index of the indicator. With size 0 both terminals point at the values
    // themselves.
    EXPECT_EQ(ProbeRebindTerminals(probe.H(), 0), 1);
    EXPECT_EQ(probe.Terminal(1), static_cast<void*>(&probe.Data().Value<int32_t>(1)));
    EXPECT_EQ(probe.Terminal(0), static_cast<void*>(&probe.Data().Value<int32_t>(0)));
}

std::vector<DSHeader*> s_resets;

TEST_F(ProbeFixture, AResetOfTheProbedDataSpaceResetsItsHookedCustomProbes) {
    HookSlotsRestored const restored;
    InstallProbeServices();
    Points({{0, -1}, {offsetof(DSHeader, runCounter), 0}});
    ProbeVIData custom({OnTerminal(0), OnTerminal(1)}, VirtualInstrument::kStandardVI);
    ProbeVIData plain({DCOSpec{}}, VirtualInstrument::kProbeVI);
    s_resets.clear();
    // Has no captures, so it can stand in the code table of both probes. It also checks that a
    // probe is reset with its own top element and not with one of the probed data space.
    auto const record = [](DSHeader* h, QElement* e) -> uintptr_t {
        EXPECT_EQ(e, &h->topElement);
        s_resets.push_back(h);
        return 0;
    };
    custom.Data().Table().reset = record;
    plain.Data().Table().reset = record;
    ASSERT_EQ(HookProbe(custom.VI(), &m_h, 1, 0), mgNoErr);
    // Both probes sit on the same point, so the difference in the result comes from their type
    // alone.
    ASSERT_EQ(HookProbe(plain.VI(), &m_h, 1, 0), mgNoErr);
    // The hook is fetched from its slot and called directly, which tests the function that
    // InstallProbeServices put there.
    auto const end = gExecDebugHooks.endPendingWaits.load();
    ASSERT_NE(end, nullptr);
    end(&m_h);
    EXPECT_EQ(s_resets, std::vector<DSHeader*>{custom.H()}) << "only the custom probe runs code of its own";
    // A data space without probes resets nothing.
    s_resets.clear();
    // The custom probe's own data space has no probe hooked on it, so the list stays empty.
    end(custom.H());
    EXPECT_TRUE(s_resets.empty());
}

TEST_F(ProbeFixture, ACustomProbesIndicatorTakesTheValue) {
    Points({{0, -1}, {offsetof(DSHeader, runCounter), 0}});
    struct Case {
        char const* name;
        TDR indicator;
        uint32_t flags;
    } const cases[] = {
        {"through its copy routine", TDRInt32(), 0},
        {"converted into its type", TDRInt64(), kProbeConvertCustom},
    };
    for (Case const& c : cases) {
        SCOPED_TRACE(c.name);
        // The second row has an int64 indicator and the convert flag, so the int32 77 is converted
        // on its way; the first row copies it unchanged.
        ProbeVIData probe({OnTerminal(0), OnTerminal(1, c.indicator)}, VirtualInstrument::kStandardVI, c.flags);
        ASSERT_EQ(HookProbe(probe.VI(), &m_h, 1, 0), mgNoErr);
        m_h.runCounter = 77;
        QElement caller{};
        // No context starts the probe VI: the caller does not wait for it.
        EXPECT_EQ(RunCustomProbe(1, probe.VI(), &m_h, &caller, 0), 1);
        // The probe did not start, so the local caller must not stay behind as its waiter,
        // although the call returned 1.
        EXPECT_EQ(probe.H()->runEndWaiter, nullptr);
        // The value is read at the width of the indicator's type, so the int64 row also checks
        // that the upper half is right.
        if (c.flags)
            EXPECT_EQ(probe.Data().Value<int64_t>(1), 77);
        else
            EXPECT_EQ(probe.Data().Value<int32_t>(1), 77);
        // Only the addresses are compared, so int32 serves for both rows. Both terminals must
        // point at the values themselves after the attempt to run.
        EXPECT_EQ(probe.Terminal(1), static_cast<void*>(&probe.Data().Value<int32_t>(1)));
        EXPECT_EQ(probe.Terminal(0), static_cast<void*>(&probe.Data().Value<int32_t>(0)));
        EXPECT_TRUE(s_shown.empty()) << "a custom probe's first object is not shown";
        EXPECT_EQ(gCopyDataConvertSourceContextForProbe, nullptr);
    }
}

TEST_F(ProbeFixture, ACustomProbeWithoutAnIndicatorTakesNothing) {
    Points({{0, -1}, {offsetof(DSHeader, runCounter), 0}});
    ProbeVIData probe({OnTerminal(0)}, VirtualInstrument::kStandardVI);
    ASSERT_EQ(HookProbe(probe.VI(), &m_h, 1, 0), mgNoErr);
    m_h.runCounter = 77;
    QElement caller{};
    EXPECT_EQ(RunCustomProbe(1, probe.VI(), &m_h, &caller, 0), 1);
    // Terminal 0 is a control, not a place to put the probed value: it keeps 0 and does not
    // receive the 77, and no caller is left waiting.
    EXPECT_EQ(probe.Data().Value<int32_t>(0), 0);
    EXPECT_EQ(probe.H()->runEndWaiter, nullptr);
}

}  // namespace ZB_FILE_LOCAL
