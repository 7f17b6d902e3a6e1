// Call chains: read only by the thread that runs the data space, probe lines,
// and the exported entry.
#include "execsupp/errors/CallChain.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "data/core/ArraySizing.h"
#include "execsupp/errors/ErrorTestSupport.h"
#include "manager/memory/MemoryManager.h"
#include "support/LStrTestSupport.h"
#include "typedesc/builtin/TDTable.h"

namespace ZB_FILE_LOCAL {

// Builds chains of VIs, marks one data space as running on the test's thread, and checks the
// names, count and total length read back from it. A chain is readable only while an
// ErrorRunningElement for that same data space is in scope, so nearly every test creates one
// before the call. The name array belongs to the fixture: a call may fill or reuse it, Lines
// copies it into strings, and DisposeLines frees it at teardown or between cases.
class CallChainTest : public ErrorsFixture {
protected:
    void TearDown() override {
        DisposeLines();
        ErrorsFixture::TearDown();
    }
    std::vector<std::string> Lines() const {
        std::vector<std::string> out;
        // The size comes from the array itself, not from m_count, so the tests can check the two
        // against each other, or pass no count at all.
        int32_t const n = ArrayHandleEltCount(m_names, 1);
        for (int32_t i = 0; i < n; ++i)
            out.push_back(LStrText(Slots()[i]));
        return out;
    }
    LStrHandle* Slots() const {
        // Built-in type 15 serves as the element type, because the header size depends on the
        // element as well as on the number of dimensions.
        TDR const elt = GetBuiltInTD(15);
        return reinterpret_cast<LStrHandle*>(*m_names + ArrayHeaderSize(elt, 1));
    }
    void DisposeLines() {
        if (!m_names)
            return;
        int32_t const n = ArrayHandleEltCount(m_names, 1);
        // The array holds handles, so each name is freed before the array that leads to it.
        // Nulling m_names afterwards lets teardown call this again after a test already has.
        for (int32_t i = 0; i < n; ++i)
            DSDisposeHandle(reinterpret_cast<UHandle>(Slots()[i]));
        DSDisposeHandleAndNull(&m_names);
    }
    UHandle m_names = nullptr;
    int32_t m_count = -1;
    int32_t m_total = -1;
};

TEST_F(CallChainTest, NamesTheVIThenEachCallerToTheTop) {
    CallChainOf chain({"Sub.vi", "Top.vi"});
    ErrorRunningElement running(chain.DS());
    ASSERT_EQ(GetCallChain(chain.DS(), &m_names, &m_count, &m_total), mgNoErr);
    EXPECT_EQ(m_count, 2);
    // The total is the sum of the name lengths without separators: 6 + 6.
    EXPECT_EQ(m_total, 12);
    EXPECT_EQ(Lines(), (std::vector<std::string>{"Sub.vi", "Top.vi"}));
}

TEST_F(CallChainTest, IsRefusedToOtherThreadsAndOtherDataSpaces) {
    CallChainOf chain({"Sub.vi", "Top.vi"});
    {
        SCOPED_TRACE("a thread that runs no VI");
        EXPECT_EQ(GetCallChain(chain.DS(), &m_names, &m_count, &m_total), mgArgErr);
        EXPECT_EQ(m_count, 0);
    }
    {
        SCOPED_TRACE("another data space");
        // The caller's data space runs here, yet the chain of its callee is still refused:
        // belonging to the same chain is not enough.
        ErrorRunningElement running(chain.DS(1));
        // Reset so that the 0 expected below must have been written by the refused call.
        m_count = -1;
        EXPECT_EQ(GetCallChain(chain.DS(), &m_names, &m_count, &m_total), mgArgErr);
        EXPECT_EQ(m_count, 0);
    }
    EXPECT_EQ(m_names, nullptr);
}

TEST_F(CallChainTest, AProbeAddsItsSignalLineAndTheProbedChain) {
    CallChainOf probed({"Main.vi"});
    CallChainOf probe({"Probe.vi"});
    probe.VI()->SetProbeTarget(probed.DS(), 7);
    ErrorRunningElement running(probe.DS());
    ASSERT_EQ(GetCallChain(probe.DS(), &m_names, &m_count, &m_total), mgNoErr);
    EXPECT_EQ(Lines(), (std::vector<std::string>{"Probe.vi", "*** PROBE of signal #7", "Main.vi"}));
    EXPECT_EQ(m_count, 3);
    // The probe line counts like a name: 22 characters for "*** PROBE of signal #7", between 8 for
    // the probe and 7 for the probed VI.
    EXPECT_EQ(m_total, 8 + 22 + 7);
}

// A hooked custom probe whose probed data space is gone ends the chain at its
// own name, however it is marked as a probe.
TEST_F(CallChainTest, AProbeWithoutAProbedDataSpaceEndsTheChain) {
    struct Case {
        char const* name;
        bool probeRecord;
        int32_t signal;
    };
    Case const cases[] = {{"a probe number", false, 7}, {"a probe record", true, 0}, {"both", true, 3}};
    for (Case const& c : cases) {
        SCOPED_TRACE(c.name);
        // Main.vi is the probe's caller here, so its absence from the result shows that the walk
        // does not fall back to the ordinary callers.
        CallChainOf probe({"Probe.vi", "Main.vi"});
        int marker = 0;
        probe.VI()->SetProbeRec(c.probeRecord ? &marker : nullptr);
        probe.VI()->SetProbeTarget(nullptr, c.signal);
        ErrorRunningElement running(probe.DS());
        ASSERT_EQ(GetCallChain(probe.DS(), &m_names, &m_count, &m_total), mgNoErr);
        EXPECT_EQ(m_count, 1);
        EXPECT_EQ(m_total, 8);
        EXPECT_EQ(Lines(), (std::vector<std::string>{"Probe.vi"}));
        probe.VI()->SetProbeRec(nullptr);
        DisposeLines();
    }
}

TEST_F(CallChainTest, AShorterChainReusesAndTrimsTheArray) {
    CallChainOf longer({"A.vi", "B.vi", "C.vi"});
    {
        ErrorRunningElement running(longer.DS());
        ASSERT_EQ(GetCallChain(longer.DS(), &m_names, nullptr, nullptr), mgNoErr);
    }
    CallChainOf shorter({"D.vi"});
    ErrorRunningElement running(shorter.DS());
    ASSERT_EQ(GetCallChain(shorter.DS(), &m_names, nullptr, nullptr), mgNoErr);
    EXPECT_EQ(Lines(), (std::vector<std::string>{"D.vi"}));
}

TEST_F(CallChainTest, TheTextJoinsTheNames) {
    CallChainOf chain({"Sub.vi", "Mid.vi", "Top.vi"});
    ErrorRunningElement running(chain.DS());
    LStrHandle text = nullptr;
    ASSERT_EQ(GetCallChainString(chain.DS(), &text), mgNoErr);
    EXPECT_EQ(LStrText(text), "Sub.vi->Mid.vi->Top.vi");
    DSDisposeHandle(reinterpret_cast<UHandle>(text));
}

TEST_F(CallChainTest, CallChainServesTheRunningVIOnly) {
    CallChainOf chain({"Sub.vi", "Top.vi"});
    TDR const elt = GetBuiltInTD(15);
    // Zeroed memory reads as a dimension size of 0, so the array is valid and has no names to
    // free.
    m_names = DSNewHClr(16);  // an empty array
    (void)elt;
    EXPECT_EQ(CallChain(m_names), mgArgErr);  // no VI runs here
    ErrorRunningElement running(chain.DS());
    EXPECT_EQ(CallChain(nullptr), mgArgErr);
    ASSERT_EQ(CallChain(m_names), mgNoErr);
    EXPECT_EQ(Lines(), (std::vector<std::string>{"Sub.vi", "Top.vi"}));
}

TEST_F(CallChainTest, TheTopOfAChain) {
    CallChainOf chain({"Sub.vi", "Mid.vi", "Top.vi"});
    EXPECT_EQ(ChainTopDS(chain.DS()), chain.DS(2));
    // The top data space is its own top, and null gives null.
    EXPECT_EQ(ChainTopDS(chain.DS(2)), chain.DS(2));
    EXPECT_EQ(ChainTopDS(nullptr), nullptr);
}

}  // namespace ZB_FILE_LOCAL
