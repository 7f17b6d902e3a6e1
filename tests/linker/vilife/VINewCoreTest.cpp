/*
 * Makes VIs through NewVICore and checks what it sets up for the two proxy kinds, what it refuses,
 * and that a failure leaves neither a link object nor an entry on the test set. On success the VI
 * has its link object, can be found by its identity and stands on the test set of its context. The
 * proxy callee takes its connector pane from the built-in type table, so that table has to exist
 * before a VI is made and to outlive it.
 */
#include <gtest/gtest.h>

#include "context/app/ZBContextBinding.h"
#include "linker/vilife/VILifeFixture.h"
#include "linker/vihooks/VILifeHooks.h"
#include "linker/vilife/VINewCore.h"
#include "support/CapturedReports.h"
#include "typedesc/builtin/TDTable.h"
#include "typedesc/support/EngineTDServices.h"

namespace ZB_FILE_LOCAL {

class NewVICoreTest : public VILifeTest {
protected:
    void SetUp() override {
        VILifeTest::SetUp();
        ASSERT_EQ(InitTDTable(), mgNoErr);
    }
    // VIs left on a test set go first, as a proxy callee's connector pane comes from the table
    // disposed here.
    void TearDown() override {
        VILifeTest::TearDown();
        DisposeTDTable();
    }

    // A member, so it is there before SetUp fills the type table and goes after TearDown has
    // disposed it.
    EngineTDServices m_services;
};

TEST_F(NewVICoreTest, OnlyProxyKindsAreMadeAndAFailureLeavesNothing) {
    // Type 3 is the one without a kind: it fails with the general message alone, while the other
    // four are also reported as incompatible.
    for (int16_t type : {int16_t{2}, int16_t{1}, int16_t{4}, int16_t{6}, int16_t{3}}) {
        SCOPED_TRACE(type);
        CapturedReports reports;
        EXPECT_EQ(NewVICore(type, Ident("Px", A())), nullptr);
        EXPECT_TRUE(reports.contains("NewVICore Failed"));
        EXPECT_EQ(reports.last().level, kDPrintf);
        // A type with a kind is refused as incompatible; one without is no VI.
        EXPECT_EQ(reports.contains("Incompatible viType"), type != 3);
        EXPECT_EQ(FindVILinkObj(Ident("Px", A())), nullptr);
        EXPECT_EQ(TestSetCount(A()), 0);
    }
}

TEST_F(NewVICoreTest, AProxyCallerIsReentrantWithoutAConnectorPane) {
    CapturedReports reports;
    VirtualInstrument* vi = NewVICore(VirtualInstrument::kPxCallerVI, Ident("Caller", A()));
    ASSERT_NE(vi, nullptr);
    EXPECT_EQ(reports.count(), 0u);
    EXPECT_EQ(vi->GetVIType(), VirtualInstrument::kPxCallerVI);
    EXPECT_EQ(vi->GetPriority(), 1);
    EXPECT_EQ(vi->GetPrefExecSystem(), -1);
    EXPECT_EQ(vi->GetVIInstrState(), 0x200u);
    EXPECT_NE(vi->GetVIFlags() & VirtualInstrument::kReentrant, 0u);
    EXPECT_TRUE(vi->GetConPaneTD().IsEmpty());
    ASSERT_NE(vi->GetExtraHandle(), nullptr);
    // The extra handle holds a single 32-bit zero.
    EXPECT_EQ(DSGetHandleSize(vi->GetExtraHandle()), 4);
    EXPECT_EQ(*reinterpret_cast<uint32_t*>(*vi->GetExtraHandle()), 0u);
    VILinkObj* obj = FindVILinkObj(Ident("Caller", A()));
    ASSERT_NE(obj, nullptr);
    EXPECT_EQ(obj->GetVI(), vi);
    EXPECT_EQ(obj->GetType(), kVIFileKind);
    EXPECT_EQ(vi->GetLinkObj(), obj);
    EXPECT_EQ(TestSetHead(A()), vi);
    // The identity is taken now.
    EXPECT_EQ(NewVICore(VirtualInstrument::kPxCallerVI, Ident("Caller", A())), nullptr);
    EXPECT_EQ(TestSetCount(A()), 1);
}

TEST_F(NewVICoreTest, AProxyCalleeHasTheBuiltInConnectorPaneAndRunsInTheUserInterfaceSystem) {
    VirtualInstrument* vi = NewVICore(VirtualInstrument::kPxCalleeVI, Ident("Callee", A()));
    ASSERT_NE(vi, nullptr);
    EXPECT_EQ(vi->GetPrefExecSystem(), 0);
    EXPECT_EQ(vi->GetVIFlags() & VirtualInstrument::kReentrant, 0u);
    // Checked by itself first: two empty types might compare equal, and the next check would then
    // prove nothing.
    EXPECT_FALSE(GetBuiltInTD(40).IsEmpty());
    EXPECT_TRUE(vi->GetConPaneTD() == GetBuiltInTD(40));
    EXPECT_NE(vi->GetCPTM(), nullptr);
    EXPECT_EQ(vi->GetVIInstrState(), 0x200u);
    EXPECT_EQ(TestSetHead(A()), vi);
}

TEST_F(NewVICoreTest, AFailedProxyCalleeSetUpDisposesTheVIWithItsLinkObject) {
    // Lets the set-up of the callee fail. The hook is shared by the whole program, so it is taken
    // out again right after the call.
    GetVILifeHooks().proxyCalleeSetUp.store([](VirtualInstrument*) { return MgErr{mFullErr}; });
    CapturedReports reports;
    EXPECT_EQ(NewVICore(VirtualInstrument::kPxCalleeVI, Ident("Callee", A())), nullptr);
    GetVILifeHooks().proxyCalleeSetUp.store(nullptr);
    EXPECT_TRUE(reports.contains("NewVICore Failed"));
    EXPECT_EQ(FindVILinkObj(Ident("Callee", A())), nullptr);
    EXPECT_EQ(TestSetCount(A()), 0);
}

TEST_F(NewVICoreTest, AContextBeingDestroyedIsReportedButStillGetsTheVI) {
    ZBContextBindingHolder binding(new LocalHostBinding(nullptr));
    auto* closing = new ZBContext(nullptr, PStrOf("closing").data(), binding, 0, ZBContext::kStateVIsClosed, nullptr);
    // The test's own reference, given back by ReleaseRef at the end.
    closing->AddRef();
    {
        CapturedReports reports;
        VirtualInstrument* vi = NewVICore(VirtualInstrument::kPxCallerVI, Ident("Late", closing));
        ASSERT_NE(vi, nullptr);
        EXPECT_TRUE(reports.contains("You cannot create new instrument into a context that is being destroyed."));
        // The warning about the context is the first report, and the VI is made in spite of it.
        EXPECT_EQ(reports.all().front().level, kDWarn);
        // Disposed by hand: TearDown looks at the contexts A and B and would not find a VI in this
        // one.
        DisposeVI(vi);
    }
    EXPECT_EQ(TestSetCount(closing), 0);
    // The last steps release the context inside a close operation, after its test set was found
    // empty.
    LinkObj::StartCloseOp(1, 0, 0);
    closing->ReleaseRef();
    LinkObj::FinishCloseOp(0);
}

}  // namespace ZB_FILE_LOCAL
