// The GPIB boards: one record per board of 0 to 999, shared by the board's
// own calls and the VISA sessions on it, closed by board or device, and the
// start-up and shutdown steps.
#include <gtest/gtest.h>

#include <memory>

#include "IO/instruments/GpibParse.h"
#include "IO/instruments/GpibUnits.h"
#include "IO/instruments/VisaAccess.h"
#include "IO/instruments/VisaTestSupport.h"
#include "exec/support/VICallTestSupport.h"
#include "exec/sync/UnitAccess.h"
#include "support/CapturedReports.h"

namespace ZB_FILE_LOCAL {

using namespace visa_test;

class GpibUnitsTest : public VisaTest {
protected:
    void SetUp() override {
        VisaTest::SetUp();
        m_own = std::make_unique<TestContext>();
    }
    void TearDown() override {
        // The boards go before m_own, because the elements set up by Element point to its context.
        DisposeGPIBUnits();
        m_own.reset();
        VisaTest::TearDown();
    }
    // The owner and the calling context both lead to m_own, so an element that is woken later
    // shows up in m_own->Queued().
    QElement* Element(TestHeader& h) {
        h.Top()->owner = &m_own->context;
        h.Top()->callerContext = &m_own->context;
        return h.Top();
    }
    std::unique_ptr<TestContext> m_own;
};

// 999 is the last board and 1000 the first one outside. The failed access still sets the result to
// kUnitDone, so a caller that looks only at the result does not wait for a unit that does not
// exist.
TEST_F(GpibUnitsTest, ABoardOutsideTheTableHasNoRecord) {
    TestHeader a(1);
    int32_t result = -1;
    EXPECT_EQ(GPIBUnitAccess(1000, &result, Element(a), kUnitAcquire), mFullErr);
    EXPECT_EQ(result, kUnitDone);
    result = -1;
    EXPECT_EQ(GPIBUnitAccess(-1, &result, Element(a), kUnitAcquire), mFullErr);
    EXPECT_EQ(result, kUnitDone);
    // The close reports a board out of range with its own error, not with the mFullErr of the
    // access call.
    EXPECT_EQ(GPIBCloseDevOrUnit(1000, 0xFFFF), kGpibBoardErr);
    EXPECT_EQ(GPIBUnitAccess(999, &result, Element(a), kUnitAcquire), mgNoErr);
    EXPECT_EQ(result, kUnitProceed);
    EXPECT_EQ(GPIBUnitAccess(999, &result, Element(a), kUnitRelease), mgNoErr);
    EXPECT_EQ(result, kUnitDone);
}

TEST_F(GpibUnitsTest, TheBoardsCallsAndAVisaSessionOnTheBoardExcludeEachOther) {
    uint32_t const five = Open(kGpib5);
    TestHeader a(1);
    TestHeader b(1);
    QElement* const board = Element(a);
    QElement* const session = Element(b);
    int32_t result = -1;
    EXPECT_EQ(GPIBUnitAccess(0, &result, board, kUnitAcquire), mgNoErr);
    EXPECT_EQ(result, kUnitProceed);
    // The session sits on board 0, which the board's own call holds, so it succeeds as a call but
    // is told to wait.
    EXPECT_EQ(VisaAccess(&five, &result, session, kUnitAcquire, 0), kViSuccess);
    EXPECT_EQ(result, kUnitWait);
    // Another board is free.
    TestHeader c(1);
    EXPECT_EQ(GPIBUnitAccess(1, &result, Element(c), kUnitAcquire), mgNoErr);
    EXPECT_EQ(result, kUnitProceed);
    EXPECT_EQ(GPIBUnitAccess(0, &result, board, kUnitRelease), mgNoErr);
    EXPECT_EQ(result, kUnitDone);
    // Releasing the board queues the waiting session. The session then goes straight to its
    // release without acquiring a second time.
    EXPECT_EQ(m_own->Queued(), std::vector<QElement*>{session});
    EXPECT_EQ(VisaAccess(&five, &result, session, kUnitRelease, 0), kViSuccess);
    EXPECT_EQ(result, kUnitDone);
}

// The address passed to the close chooses its reach. Address 5 closes one device and leaves b
// waiting, while 0xFFFF closes the board itself and queues b, although a has not released the
// unit.
TEST_F(GpibUnitsTest, ClosingTheBoardWakesItsWaitersAndADeviceCloseKeepsTheBoard) {
    TestHeader a(1);
    TestHeader b(1);
    int32_t result = -1;
    EXPECT_EQ(GPIBUnitAccess(2, &result, Element(a), kUnitAcquire), mgNoErr);
    EXPECT_EQ(GPIBUnitAccess(2, &result, Element(b), kUnitAcquire), mgNoErr);
    EXPECT_EQ(result, kUnitWait);
    EXPECT_EQ(GPIBCloseDevOrUnit(2, 5), mgNoErr);
    EXPECT_TRUE(m_own->Queued().empty());
    EXPECT_EQ(GPIBCloseDevOrUnit(2, 0xFFFF), mgNoErr);
    EXPECT_EQ(m_own->Queued(), std::vector<QElement*>{b.Top()});
    // A fresh record: the unit is free again.
    EXPECT_EQ(GPIBUnitAccess(2, &result, Element(b), kUnitAcquire), mgNoErr);
    EXPECT_EQ(result, kUnitProceed);
}

// A second start is only reported and still returns mgNoErr. The shutdown wakes b although a still
// holds board 7, and it resets the started state, so the next GPIBInit reports nothing.
TEST_F(GpibUnitsTest, InitTwiceIsReportedAndTheShutdownClosesEveryBoard) {
    CapturedReports reports;
    EXPECT_EQ(GPIBInit(), mgNoErr);
    EXPECT_FALSE(reports.contains("GPIBInit called twice?"));
    EXPECT_EQ(GPIBInit(), mgNoErr);
    EXPECT_TRUE(reports.contains("GPIBInit called twice?"));
    EXPECT_EQ(reports.last().level, kDWarnInternal);
    TestHeader a(1);
    TestHeader b(1);
    int32_t result = -1;
    EXPECT_EQ(GPIBUnitAccess(7, &result, Element(a), kUnitAcquire), mgNoErr);
    EXPECT_EQ(GPIBUnitAccess(7, &result, Element(b), kUnitAcquire), mgNoErr);
    EXPECT_EQ(GPIBUninit(), mgNoErr);
    EXPECT_EQ(m_own->Queued(), std::vector<QElement*>{b.Top()});
    // The report of the second start has to go first, or the check after the next GPIBInit would
    // find the old text.
    reports.clear();
    EXPECT_EQ(GPIBInit(), mgNoErr);
    EXPECT_FALSE(reports.contains("GPIBInit called twice?"));
    EXPECT_EQ(GPIBUninit(), mgNoErr);
}

}  // namespace ZB_FILE_LOCAL
