// Caller-side parameter tables: the class bits and sizes of each wired
// terminal, and the copy of the caller's values into the callee's DCOs, an
// in-place partner taking its partner's value.
#include <gtest/gtest.h>

#include "exec/dataspace/CallParamTable.h"
#include "exec/support/CodeProcTestSupport.h"
#include "exec/code/VICodeProcs.h"
#include "typedesc/numeric/TDFloatingHandles.h"

namespace ZB_FILE_LOCAL {

using namespace codeproc_test;

class CallParamTableTest : public testing::Test {
protected:
    DataServicesScope m_services;
    HookScope m_hooks;
    CapturedReports m_reports;
};

TEST_F(CallParamTableTest, EachWiredTerminalGetsItsClassAndSize) {
    // Terminal 1 is terminal 0's in-place partner; 2 has connector flag
    // 0x100, 3 flag 0x200; 4 is not wired.
    TDR const pane = ConPane({TDRInt32(), TDRInt32(), TDRFloat64(), TDRInt32(), TDRInt32()},
                             {0, 0x400 | 0, 0x100, 0x200, 0});
    ParamTableTerminal entries[5] = {{nullptr, 1}, {nullptr, 1}, {nullptr, 1}, {nullptr, 1}, {nullptr, 0}};
    ASSERT_EQ(BuildCallParamTable(entries, pane), mgNoErr);
    EXPECT_EQ(entries[0].flags, 0x80000000u | 4) << "named as a partner: it goes back";
    EXPECT_EQ(entries[1].flags, 0x40000000u | 4);
    EXPECT_EQ(entries[2].flags, 0x20000000u);
    EXPECT_EQ(entries[3].flags, 0x80000000u);
    EXPECT_EQ(entries[4].flags, 0u);

    EXPECT_EQ(BuildCallParamTable(nullptr, pane), mgArgErr);
    EXPECT_EQ(BuildCallParamTable(entries, TDRInt32()), mgArgErr);
}

// A caller's table of three terminals, at a record's alignment.
struct CallerTable {
    alignas(ParamTable) unsigned char bytes[ParamTableSize(3)] = {};
    int32_t values[3] = {11, 22, 33};
    ParamTable* Table() { return reinterpret_cast<ParamTable*>(bytes); }
    CallerTable(uint32_t f0, uint32_t f1, uint32_t f2) {
        uint32_t const flags[3] = {f0, f1, f2};
        for (int32_t t = 0; t < 3; ++t)
            *TableTerminal(Table(), t) = {&values[t], flags[t]};
    }
};

// DCOs 0 to 2 on list 4 for terminals 0 to 2; DCO 1 is the in-place partner
// of terminal 0.
VISpec Controls() {
    VISpec spec;
    spec.dcos = {DCOSpec{TDRInt32(), 0}, DCOSpec{TDRInt32(), 1, 0x400 | 0}, DCOSpec{TDRInt32(), 2}};
    spec.lists[3] = {0, 1, 2};
    return spec;
}

TEST_F(CallParamTableTest, TheCallersValuesComeInThroughTheirTerminalsOrPartners) {
    struct Case {
        char const* what;
        uint32_t flags[3];
        int32_t expected[3];
    };
    Case const cases[] = {
        {"terminal 0 passed: DCO 0 and its partner take it", {0x40000004u, 0, 0}, {11, 11, 0}},
        {"terminal 1 alone: the partner's terminal is not passed", {0, 0x40000004u, 0}, {0, 0, 0}},
        {"all passed", {0x40000004u, 0x40000004u, 0x40000004u}, {11, 11, 33}},
    };
    for (Case const& c : cases) {
        SCOPED_TRACE(c.what);
        TestVI vi(Controls());
        ASSERT_EQ(NormalVIInitProc(vi.H()), mgNoErr);
        CallerTable caller(c.flags[0], c.flags[1], c.flags[2]);
        EXPECT_EQ(CopyTerminalsIn(vi.H(), caller.Table()), mgNoErr);
        for (int32_t i = 0; i < 3; ++i)
            EXPECT_EQ(vi.Value<int32_t>(i), c.expected[i]) << "DCO " << i;
    }
}

TEST_F(CallParamTableTest, TheFirstCopyErrorEndsTheCopy) {
    TestVI vi(Controls());
    ASSERT_EQ(NormalVIInitProc(vi.H()), mgNoErr);
    vi.Dco(1)->copyRoutine = 40;
    CallerTable caller(0x40000004u, 0, 0x40000004u);
    EXPECT_EQ(CopyTerminalsIn(vi.H(), caller.Table()), mgArgErr);
    EXPECT_EQ(vi.Value<int32_t>(0), 11);
    EXPECT_EQ(vi.Value<int32_t>(2), 0) << "after the error";
    EXPECT_TRUE(m_reports.contains("copyProcIdx is out of range fpe->copyProcIdx:40"));
}

}  // namespace ZB_FILE_LOCAL
