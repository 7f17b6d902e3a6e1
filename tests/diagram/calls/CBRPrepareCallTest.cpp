// Preparing the parameter table of a call by reference: recursion up the
// caller chain is refused, unwired inputs point at their defaults, in-place
// pairs share a buffer, and the copy mask has a bit for every terminal.
#include <gtest/gtest.h>

#include <cstring>
#include <memory>
#include <vector>

#include "diagram/calls/CBRPrepareCall.h"
#include "data/support/DataServicesScope.h"
#include "diagram/calls/CallsServices.h"
#include "exec/dataspace/CallParamTable.h"
#include "exec/dataspace/DCOAccess.h"
#include "exec/support/DataSpaceTestSupport.h"
#include "support/SlotExpectations.h"
#include "support/VITestSupport.h"
#include "typedesc/numeric/TDIntegerHandles.h"

namespace ZB_FILE_LOCAL {

constexpr uint32_t kRef = 0x1234;

TDR Pane(std::vector<uint16_t> const& flags) {
    TDWFunction fn;
    for (uint16_t f : flags) {
        EXPECT_EQ(fn.AppendEltTD(TDRInt32()), mgNoErr);
        EXPECT_EQ(fn.AppendThrallEntry(f), mgNoErr);
    }
    return TDR(fn);
}

// A parameter table of n terminals in memory of its own.
class Table {
public:
    explicit Table(int32_t n) : m_words((ParamTableSize(n) + 7) / 8) {
        T()->tag = kParamTableTag;
        T()->cell.result = m_cell;
    }
    ParamTable* T() { return reinterpret_cast<ParamTable*>(m_words.data()); }
    ParamTableTerminal& operator[](int32_t t) { return *TableTerminal(T(), t); }
    uint32_t m_cell[3] = {0, 0, 0};

private:
    std::vector<uint64_t> m_words;
};

uint32_t gFinished = 0;

class CBRPrepareCallTest : public ::testing::Test {
protected:
    void SetUp() override {
        m_savedFinish = gVIRefFinishNativeCall.load();
        gVIRefFinishNativeCall.store([](uint32_t ref) -> MgErr {
            gFinished = ref;
            return mgNoErr;
        });
        gFinished = 0;
    }
    void TearDown() override {
        for (DataSpace* ds : m_spaces)
            DataSpace::Free(ds);
        // The VIs do not own their maps.
        for (auto& vi : m_vis)
            vi->SetDSTM(nullptr);
        gVIRefFinishNativeCall.store(m_savedFinish);
    }

    VirtualInstrument* VI(std::vector<uint16_t> const& pane) {
        m_vis.push_back(NewTestVI(reinterpret_cast<unsigned char const*>("\x06" "Callee")));
        m_maps.push_back(MapOf({{SizedBlock(sizeof(DSInfo)), 0}, {SizedBlock(64), 0}}));
        m_vis.back()->SetDSTM(m_maps.back().get());
        m_vis.back()->SetConPaneTD(Pane(pane));
        return m_vis.back().get();
    }
    DSHeader* DS(VirtualInstrument* vi, DSHeader* caller = nullptr) {
        MgErr err = mgNoErr;
        DataSpace* const ds = DataSpace::CreateDefault(&err, vi, 16, 0, vi->GetDSTM());
        EXPECT_NE(ds, nullptr) << err;
        m_spaces.push_back(ds);
        ds->Header()->callerDataSpace = caller ? Space(caller) : nullptr;
        return ds->Header();
    }
    DataSpace* Space(DSHeader* h) {
        for (DataSpace* ds : m_spaces)
            if (ds->Header() == h)
                return ds;
        return nullptr;
    }
    MgErr Prepare(DSHeader* callee, DSHeader* caller, Table& to, Table& node, uint8_t** map = nullptr,
                  uint32_t* mask = nullptr) {
        DSHeader* handle = callee;
        return CBRPrepareCall(kRef, &handle, caller, to.T(), node.T(), map, mask);
    }

    DataServicesScope m_services;
    std::vector<std::unique_ptr<DSTM>> m_maps;
    std::vector<std::unique_ptr<VirtualInstrument>> m_vis;
    std::vector<DataSpace*> m_spaces;
    MgErr (*m_savedFinish)(uint32_t) = nullptr;
};

TEST_F(CBRPrepareCallTest, AVIUpTheCallerChainIsRefusedAndTheNativeCallEnds) {
    VirtualInstrument* const a = VI({0});
    VirtualInstrument* const b = VI({0});
    DSHeader* const top = DS(a);
    DSHeader* const middle = DS(b, top);
    DSHeader* const selfLinked = DS(b);
    Space(selfLinked)->Header()->callerDataSpace = Space(selfLinked);
    struct Case {
        DSHeader* callee;
        DSHeader* caller;
    } const cases[] = {
        {DS(a), middle},          // another instance of a VI further up
        {middle, middle},         // the caller's own data space
        {selfLinked, selfLinked}, // a self-linked caller
    };
    for (Case const& c : cases) {
        Table to(1), node(1);
        to.T()->tag = 0;
        gFinished = 0;
        EXPECT_EQ(Prepare(c.callee, c.caller, to, node), kCBRRecursionErr);
        EXPECT_EQ(gFinished, kRef);
        EXPECT_EQ(node.m_cell[0], 0u) << "no reference stored";
        EXPECT_EQ(node.m_cell[2], static_cast<uint32_t>(kCBRRecursionErr));
        EXPECT_EQ(to.T()->tag, 0u) << "nothing copied";
    }
}

TEST_F(CBRPrepareCallTest, AnotherInstanceOfTheCallersOwnVIIsAccepted) {
    VirtualInstrument* const a = VI({0});
    DSHeader* const top = DS(a);
    DSHeader* const caller = DS(a, top);  // a's VI is up the chain too: the own VI ends the look
    Table to(1), node(1);
    node.T()->flags = 0x00800001u;
    EXPECT_EQ(Prepare(DS(a), caller, to, node), mgNoErr);
    EXPECT_EQ(gFinished, 0u);
    EXPECT_EQ(node.m_cell[0], kRef);
    EXPECT_EQ(node.m_cell[2], 0u);
    EXPECT_EQ(to.T()->tag, kParamTableTag);
    EXPECT_EQ(to.T()->flags, 0x00000001u);
    EXPECT_EQ(node.T()->flags, 0x00800001u);
}

// The copy names its callee's VI, as a call site names the VI it calls; the
// node's own table is left as the caller made it.
TEST_F(CBRPrepareCallTest, TheCopyNamesItsCallee) {
    VirtualInstrument* const a = VI({0});
    VirtualInstrument* const b = VI({0});
    Table to(1), node(1);
    node.T()->vi = nullptr;
    EXPECT_EQ(Prepare(DS(b), DS(a), to, node), mgNoErr);
    EXPECT_EQ(to.T()->vi, b);
    EXPECT_EQ(node.T()->vi, nullptr);
}

TEST_F(CBRPrepareCallTest, AnUnwiredInputWithoutPartnerIsRedirectedToItsDefault) {
    // 0 a plain input, 1 an input that keeps its own data, 2 a wired input.
    VirtualInstrument* const callee = VI({0, 0x200, 0});
    DSHeader* const ds = DS(callee);
    int32_t values[3] = {0, 0, 0};
    Table defaults(3);
    for (int32_t t = 0; t < 3; ++t)
        defaults[t] = {&values[t], 8};
    Table node(3);
    node[0] = {&values[1], kTermUnwired};
    node[1] = {&values[1], kTermUnwired};
    node[2] = {&values[2], 0};
    for (bool withDefaults : {true, false}) {
        ds->paramTable = withDefaults ? defaults.T() : nullptr;
        Table to(3);
        EXPECT_EQ(Prepare(ds, DS(VI({0})), to, node), mgNoErr);
        EXPECT_EQ(to[0].value, withDefaults ? static_cast<void*>(reinterpret_cast<uint8_t*>(&values[0]) + 8)
                                            : static_cast<void*>(&values[1]));
        EXPECT_EQ(to[0].flags, kTermRedirected);
        EXPECT_EQ(to[1].value, &values[1]);
        EXPECT_EQ(to[1].flags, kTermUnwired);
        EXPECT_EQ(to[2].value, &values[2]);
        EXPECT_EQ(to[2].flags, 0u);
    }
    ds->paramTable = nullptr;
}

TEST_F(CBRPrepareCallTest, AnUnwiredInPlaceInputTakesTheOutputsBufferUnlessBit29) {
    // 0 an input, 1 an output in place with it.
    VirtualInstrument* const callee = VI({0, 0x100 | 0x400 | 0});
    int32_t in = 0, out = 0;
    for (bool noShare : {false, true}) {
        Table node(2), to(2);
        node[0] = {&in, kTermUnwired};
        node[1] = {&out, noShare ? kTermNoShare : 0u};
        uint32_t mask = 0xFFFFFFFFu;
        EXPECT_EQ(Prepare(DS(callee), DS(VI({0})), to, node, nullptr, &mask), mgNoErr);
        EXPECT_EQ(to[0].value, noShare ? static_cast<void*>(&in) : static_cast<void*>(&out));
        EXPECT_EQ(to[1].value, noShare ? static_cast<void*>(&in) : static_cast<void*>(&out));
        EXPECT_EQ(to[0].flags, kTermUnwired) << "a partner is not redirected";
        EXPECT_EQ(mask, 0xFFFFFFFDu);
    }
}

// Bits past 32 are their terminals' own: the mask is a bit vector.
TEST_F(CBRPrepareCallTest, AFortyTerminalPaneWritesOnlyTheCallersOneMaskWord) {
    std::vector<uint16_t> flags(40, 0);
    flags[35] = 0x100 | 0x400 | 3;  // an output in place with input 3
    flags[38] = 0x100 | 0x400 | 5;  // an output in place with output 5
    flags[5] = 0x100;
    flags[36] = 0x100 | 0x400 | 4;  // the map keeps this one apart
    flags[7] = 0x100 | 0x400 | 5;   // an output in place with output 5, inside the word
    flags[9] = 0x100 | 0x400 | 3;   // an output in place with input 3, inside the word
    VirtualInstrument* const callee = VI(flags);
    int32_t values[40] = {};
    Table node(40), to(40);
    for (int32_t t = 0; t < 40; ++t)
        node[t] = {&values[t], 0};
    std::vector<uint8_t> mapBytes(4 + 40, 0);
    int32_t const count = 40;
    std::memcpy(mapBytes.data(), &count, sizeof count);
    mapBytes[4 + 35] = 3;
    mapBytes[4 + 36] = 9;
    mapBytes[4 + 9] = 3;
    uint8_t* map = mapBytes.data();
    // The one word compiled code passes, and the word after it.
    uint32_t mask[2] = {1u << 9, 0xA5A5A5A5u};
    EXPECT_EQ(Prepare(DS(callee), DS(VI({0})), to, node, &map, mask), mgNoErr);
    EXPECT_EQ(mask[0], 1u << 7) << "terminal 7 set, terminal 9 cleared";
    EXPECT_EQ(mask[1], 0xA5A5A5A5u) << "nothing written past the caller's word";
    EXPECT_EQ(to[35].value, &values[3]);
    EXPECT_EQ(to[38].value, &values[5]);
    EXPECT_EQ(to[36].value, &values[4]);
    for (int32_t t : {0, 3, 5, 39})
        EXPECT_EQ(to[t].value, &values[t]) << t;
}

TEST_F(CBRPrepareCallTest, WithoutAMaskALocalOneIsUsed) {
    VirtualInstrument* const callee = VI({0, 0x100 | 0x400 | 0});
    int32_t in = 0, out = 0;
    Table node(2), to(2);
    node[0] = {&in, 0};
    node[1] = {&out, 0};
    EXPECT_EQ(Prepare(DS(callee), DS(VI({0})), to, node), mgNoErr);
    EXPECT_EQ(to[1].value, &in);
}

TEST_F(CBRPrepareCallTest, TheStartUpInstallsTheSlot) {
    ASSERT_EQ(InstallDiagramCallsServices(), mgNoErr);
    ExpectInstalledSlotRows({ZB_EXPECTED_SLOT(647, CBRPrepareCall)});
    EXPECT_EQ(GenCallbackSlotRoutine(647), reinterpret_cast<uintptr_t>(&CBRPrepareCall));
}

}  // namespace ZB_FILE_LOCAL
