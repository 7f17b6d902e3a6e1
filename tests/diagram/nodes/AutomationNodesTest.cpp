// The automation nodes: the comparison of automation identities, and the
// fixed answers of opening, closing, invoking and properties by the refnum
// type the node names.
#include "diagram/nodes/AutomationNodes.h"

#include <gtest/gtest.h>

#include "diagram/nodes/DiagramNodeServices.h"
#include "dotnet/DNAssemblyName.h"
#include "dotnet/DNTypeDescServices.h"
#include "exec/support/DataSpaceTestSupport.h"
#include "manager/app/GenCallbackSlots.h"
#include "support/CapturedReports.h"
#include "typedesc/numeric/TDIntegerHandles.h"
#include "typedesc/refnum/TDAutoRIDo.h"
#include "typedesc/refnum/TDDotNetRIDo.h"
#include "typedesc/refnum/TDForeignObjectRefnums.h"

namespace ZB_FILE_LOCAL {

// AutoRIDoCmp answers 0 when both sides are automation identities, even with different GUIDs and
// numbers, and 1 otherwise. Two equal identities of another kind therefore still give 1, so the
// result is no general test for equality.
TEST(AutomationNodesTest, OnlyTwoAutomationIdentitiesAreAlike) {
    _TDGUID g;
    g.data1 = 9;
    TDRAutoRIDo const plain;
    TDRAutoRIDo const other(1, g, g, g, 1, 2);
    TDRDotNetRIDo const dotNet;
    EXPECT_EQ(AutoRIDoCmp(plain, other), 0);
    EXPECT_EQ(AutoRIDoCmp(plain, dotNet), 1);
    EXPECT_EQ(AutoRIDoCmp(dotNet, plain), 1);
    EXPECT_EQ(AutoRIDoCmp(plain, TDROMId()), 1);
    EXPECT_EQ(AutoRIDoCmp(TDROMId(), TDROMId()), 1);
    // The kind is 1 for automation, 2 for .NET and 0 for anything else.
    EXPECT_EQ(AutomationKind(plain), 1);
    EXPECT_EQ(AutomationKind(dotNet), 2);
    EXPECT_EQ(AutomationKind(TDROMId()), 0);
}

// Gives the tests a type map with one plain type and, for automation and .NET each, a blank
// (dynamic) and a typed refnum. The node routines are then called with entry numbers of that map.
class AutomationNodeTest : public testing::Test {
protected:
    DataServicesScope m_data;
    HookSlotsRestored const m_hooks;

    void SetUp() override {
        InstallDotNetTDServices();
        DNAssemblyName* parsed = nullptr;
        ASSERT_EQ(ParseDNAssemblyName("mscorlib", &parsed), mgNoErr);
        // The parser hands back a new object through a raw pointer, and the fixture takes
        // ownership of it here.
        m_assembly.reset(parsed);
        _TDGUID g;
        g.data1 = 7;
        // The order of these types has to match the Entry enum, as the tests name types by
        // position.
        m_map = MapOf({
            {TDRInt32(), 0},
            {TDR(TDAutoRefnumImp::Blank(), 1), 0},
            {TDR(TDImpPtr(new TDAutoRefnumImp(1, g, g, g, 0, 0, nullptr, nullptr)), 1), 0},
            {TDR(TDDotNetRefnumImp::Blank(), 1), 0},
            {TDR(TDImpPtr(new TDDotNetRefnumImp(m_assembly.get(), "System.Object", nullptr, nullptr)), 1), 0},
        });
    }

    // The typed .NET refnum in the map is built from this raw pointer. Members are destroyed in
    // reverse order, so keeping this declaration above m_map lets the map go first.
    std::unique_ptr<DNAssemblyName> m_assembly;
    // Map entries count from 1. kPastTheMap is 6, one beyond the five types in the map.
    enum Entry { kPlain = 1, kDynamicAuto, kTypedAuto, kDynamicDotNet, kTypedDotNet, kPastTheMap };
    std::unique_ptr<DSTM> m_map;
};

// A dynamic automation refnum opens with 0 and a typed one gives 3001. Other types, entries
// outside the map and a null map all give 1.
TEST_F(AutomationNodeTest, OpeningAnswersByTheRefnumType) {
    struct Case {
        int32_t entry;
        MgErr expected;
    } const cases[] = {{kPlain, 1},       {kDynamicAuto, 0},  {kTypedAuto, 3001},
                       {kDynamicDotNet, 1}, {kPastTheMap, 1}, {-1, 1}};
    for (Case const& c : cases)
        EXPECT_EQ(AutoOpen(m_map.get(), c.entry, nullptr, nullptr, nullptr), c.expected) << c.entry;
    EXPECT_EQ(AutoOpen(nullptr, kTypedAuto, nullptr, nullptr, nullptr), 1);
}

// Closing is more lenient than opening: a plain type or an entry past the map gives 0 here, where
// AutoOpen gives 1. Typed refnums still answer with an error, 3001 for automation and 1043 for
// .NET.
TEST_F(AutomationNodeTest, ClosingAnswersByTheRefnumType) {
    uint32_t refnum = 0x1234;
    struct Case {
        int32_t entry;
        MgErr expected;
    } const cases[] = {{kPlain, 0},         {kDynamicAuto, 0}, {kTypedAuto, 3001},
                       {kDynamicDotNet, 0}, {kTypedDotNet, 1043}, {kPastTheMap, 0}};
    for (Case const& c : cases)
        EXPECT_EQ(AutoClose(m_map.get(), c.entry, &refnum), c.expected) << c.entry;
}

TEST_F(AutomationNodeTest, ClosingATypedAutomationRefnumWithoutItsPointerIsReportedNotFatal) {
    // Has to exist before the call below, so that the report is captured and can be searched.
    CapturedReports reports;
    EXPECT_EQ(AutoClose(m_map.get(), kTypedAuto, nullptr), 1045);
    EXPECT_TRUE(reports.contains("Null TDP in AutoClose"));
    EXPECT_EQ(reports.count(kDAbort), 0u);
    // The type is examined before the pointer, so a null pointer matters just for the typed
    // refnum.
    EXPECT_EQ(AutoClose(m_map.get(), kDynamicAuto, nullptr), 0) << "a dynamic type is not looked at";
}

// These answer with the same 3001 that a typed automation refnum gets from AutoOpen and AutoClose.
TEST_F(AutomationNodeTest, InvokingAndPropertiesNeedTheForeignSystem) {
    EXPECT_EQ(AutoInvoke(), 3001);
    EXPECT_EQ(AutoPropGet(), 3001);
    EXPECT_EQ(AutoPropSet(), 3001);
}

// Start-up and shutdown can each be repeated, and start-up works again after a shutdown. The
// closing DisposeAutomation leaves nothing behind for the next test.
TEST_F(AutomationNodeTest, TheJarIsMadeOnceAndGoesAtShutdown) {
    EXPECT_EQ(InitAutomation(), mgNoErr);
    EXPECT_EQ(InitAutomation(), mgNoErr);
    DisposeAutomation();
    DisposeAutomation();
    EXPECT_EQ(InitAutomation(), mgNoErr) << "made again after a shutdown";
    DisposeAutomation();
}

TEST_F(AutomationNodeTest, TheInstallFillsTheSlots) {
    ASSERT_EQ(InstallDiagramNodeServices(), mgNoErr);
    // The routines have different signatures, so their addresses are compared as integers, which
    // lets one table hold them all.
    struct Case {
        int32_t slot;
        uintptr_t routine;
    } const cases[] = {{656, reinterpret_cast<uintptr_t>(&AutoOpen)},
                       {657, reinterpret_cast<uintptr_t>(&AutoClose)},
                       {672, reinterpret_cast<uintptr_t>(&AutoPropGet)},
                       {673, reinterpret_cast<uintptr_t>(&AutoPropSet)},
                       {684, reinterpret_cast<uintptr_t>(&AutoInvoke)}};
    for (Case const& c : cases)
        EXPECT_EQ(GenCallbackSlotRoutine(c.slot), c.routine) << c.slot;
}

}  // namespace ZB_FILE_LOCAL
