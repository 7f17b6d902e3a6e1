// Exclusive use of instruments: sessions on one GPIB board share one owner,
// from any thread; a serial resource has a unit of its own.
#include <gtest/gtest.h>

#include <memory>
#include <thread>

#include "IO/instruments/VisaAccess.h"
#include "IO/instruments/VisaTestSupport.h"
#include "exec/support/VICallTestSupport.h"
#include "exec/sync/UnitAccess.h"

namespace ZB_FILE_LOCAL {

using namespace visa_test;

// A unit is owned by a queue element, not by a thread. Each test gives its elements the context
// m_own, whose queue then shows which waiting element was woken.
class VisaAccessTest : public VisaTest {
protected:
    // The context is made once the surroundings are up.
    void SetUp() override {
        VisaTest::SetUp();
        m_own = std::make_unique<TestContext>();
    }
    void TearDown() override {
        // The context goes before the surroundings it was made in, the reverse of SetUp.
        m_own.reset();
        VisaTest::TearDown();
    }
    QElement* Element(TestHeader& h) {
        // The owner must be set before the element is passed to VisaAccess, since a waiting
        // element is queued again in its owner's context.
        h.Top()->owner = &m_own->context;
        return h.Top();
    }
    std::unique_ptr<TestContext> m_own;
};

TEST_F(VisaAccessTest, TwoSessionsOnOneGpibBoardExcludeEachOtherAcrossThreads) {
    uint32_t const five = Open(kGpib5);
    uint32_t const six = Open(kGpib6);
    TestHeader a(1);
    TestHeader b(1);
    QElement* const ea = Element(a);
    QElement* const eb = Element(b);
    int32_t first = -1;
    int32_t second = -1;
    ViStatus s1 = -1;
    ViStatus s2 = -1;
    // Each thread is joined before the next starts, so the outcome is fixed: the first element
    // gets the board and the second finds it taken.
    std::thread one([&] { s1 = VisaAccess(&five, &first, ea, kUnitAcquire, 0); });
    one.join();
    std::thread two([&] { s2 = VisaAccess(&six, &second, eb, kUnitAcquire, 0); });
    two.join();
    EXPECT_EQ(s1, kViSuccess);
    EXPECT_EQ(s2, kViSuccess);
    EXPECT_EQ(first, kUnitProceed);
    // The second call returns at once with kUnitWait and does not block its thread; otherwise the
    // join above would hang until a release.
    EXPECT_EQ(second, kUnitWait);
    int32_t released = -1;
    // A third thread releases what the first acquired, which works because the element ea is what
    // identifies the owner.
    std::thread three([&] { EXPECT_EQ(VisaAccess(&five, &released, ea, kUnitRelease, 0), kViSuccess); });
    three.join();
    EXPECT_EQ(released, kUnitDone);
    // The release hands the board to eb and queues it. From then on eb owns the unit, so the
    // release through session six below is valid.
    EXPECT_EQ(m_own->Queued(), std::vector<QElement*>{eb});
    EXPECT_EQ(VisaAccess(&six, &released, eb, kUnitRelease, 0), kViSuccess);
    EXPECT_EQ(released, kUnitDone);
    // Once the last owner has released it, the record no longer points to a unit.
    EXPECT_EQ(Record(five).unit, nullptr);
}

TEST_F(VisaAccessTest, ASerialResourceHasAUnitOfItsOwn) {
    uint32_t const gpib = Open(kGpib5);
    uint32_t const serial = Ref(kSerial);
    TestHeader a(1);
    TestHeader b(1);
    int32_t result = -1;
    EXPECT_EQ(VisaAccess(&gpib, &result, Element(a), kUnitAcquire, 0), kViSuccess);
    EXPECT_EQ(result, kUnitProceed);
    // The GPIB unit is still held at this point, so a unit shared between the two resources would
    // give kUnitWait here.
    std::thread other([&] { EXPECT_EQ(VisaAccess(&serial, &result, Element(b), kUnitAcquire, 0), kViSuccess); });
    other.join();
    EXPECT_EQ(result, kUnitProceed);
    EXPECT_NE(Record(serial).unit, nullptr);
    // The serial refnum came from Ref and was not open yet; acquiring its unit opened the session.
    EXPECT_EQ(VIsSesnOpen(serial), 1);
    EXPECT_EQ(VisaAccess(&serial, &result, b.Top(), kUnitRelease, 0), kViSuccess);
    EXPECT_EQ(VisaAccess(&gpib, &result, a.Top(), kUnitRelease, 0), kViSuccess);
    EXPECT_EQ(result, kUnitDone);
}

TEST_F(VisaAccessTest, WithoutTheUnitFlagASerialResourceNeedsNoUnitAndBadRefnumsAreRefused) {
    uint32_t const serial = Ref(kSerial);
    TestHeader a(1);
    int32_t result = -1;
    EXPECT_EQ(VisaAccess(&serial, &result, Element(a), kUnitAcquire, 1), kViSuccess);
    // With a last argument of 1 the serial resource gets kUnitDone, so there is nothing to
    // release, and the session stays closed.
    EXPECT_EQ(result, kUnitDone);
    EXPECT_EQ(VIsSesnOpen(serial), 0);
    // A refnum that was not registered and a null refnum pointer give the same error, and the
    // result still reads kUnitDone after both.
    uint32_t const forged = 0x13572468u;
    EXPECT_EQ(VisaAccess(&forged, &result, Element(a), kUnitAcquire, 0), kViErrorInvObject);
    EXPECT_EQ(VisaAccess(nullptr, &result, Element(a), kUnitAcquire, 0), kViErrorInvObject);
    EXPECT_EQ(result, kUnitDone);
}

}  // namespace ZB_FILE_LOCAL
