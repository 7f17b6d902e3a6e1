// Synchronous reads and writes of message-based sessions: what arrived, a
// time-out with nothing, the state block's status and the engine's result.
#include <gtest/gtest.h>

#include "IO/instruments/VisaReadWrite.h"
#include "IO/instruments/VisaTestSupport.h"

namespace ZB_FILE_LOCAL {

using namespace visa_test;

class VisaReadWriteTest : public VisaTest {
protected:
    // Data is queued by resource name, not by session, so it can be done before the refnum is
    // opened. The size is passed explicitly rather than found from a terminator.
    void Queue(std::string const& data) {
        ASSERT_EQ(Sim<int (*)(char const*, char const*, uint32_t)>("zbsim_visa_queue_response")(
                      kSerial, data.data(), static_cast<uint32_t>(data.size())),
                  0);
    }
};

TEST_F(VisaReadWriteTest, AReadTakesWhatArrivedUpToTheCount) {
    // Ref makes the refnum without opening it, so the read itself has to open the session; the
    // journal check at the end shows mode 4 and no time-out.
    uint32_t const refnum = Ref(kSerial);
    Queue("MEAS 1.25");
    LStrHandle data = nullptr;
    uint32_t got = 0;
    VisaIOState state{0, 0, 0, 0};
    // Two results come back: the return value tells whether the call could be made, and the state
    // block carries the status of the transfer.
    EXPECT_EQ(VisaRead(refnum, &data, 4, &got, &state, &m_map, kVisaEntry), mgNoErr);
    EXPECT_EQ(state.status, kViSuccess);
    EXPECT_EQ(got, 4u);
    EXPECT_EQ(Text(data), "MEAS");
    DSDisposeHandle(reinterpret_cast<UHandle>(data));
    EXPECT_EQ(Count("viOpen ASRL1::INSTR mode=4 tmo=0"), 1);
}

TEST_F(VisaReadWriteTest, AReadWithNothingQueuedTimesOutWithANullString) {
    uint32_t const refnum = Open(kSerial);
    LStrHandle data = nullptr;
    uint32_t got = 5;
    VisaIOState state{0, 0, 0, 0};
    // A time-out is not a failed call: the result is mgNoErr and only the state shows the error.
    // The count is reset from its old 5 to 0.
    EXPECT_EQ(VisaRead(refnum, &data, 16, &got, &state, &m_map, kVisaEntry), mgNoErr);
    EXPECT_EQ(state.status, kViErrorTmo);
    EXPECT_EQ(got, 0u);
    EXPECT_EQ(data, nullptr);
    Queue("x");
    // A count of zero reads nothing even though a byte is waiting, and the string stays null.
    EXPECT_EQ(VisaRead(refnum, &data, 0, &got, &state, &m_map, kVisaEntry), mgNoErr);
    EXPECT_EQ(data, nullptr);
}

TEST_F(VisaReadWriteTest, AWriteSendsTheWholeStringAndANullOneSendsNothing) {
    uint32_t const refnum = Open(kSerial);
    uint32_t sent = 9;
    VisaIOState state{0, 0, 0, 0};
    EXPECT_EQ(VisaWrite(refnum, L("*RST"), &sent, &state, &m_map, kVisaEntry), mgNoErr);
    EXPECT_EQ(sent, 4u);
    EXPECT_EQ(Count("  data *RST"), 1);
    // The count goes from 4 to 0, so it is written even when there is nothing to send.
    EXPECT_EQ(VisaWrite(refnum, nullptr, &sent, &state, &m_map, kVisaEntry), mgNoErr);
    EXPECT_EQ(sent, 0u);
    Inject("viWrite", kViErrorTmo);
    EXPECT_EQ(VisaWrite(refnum, L("*RST"), &sent, &state, &m_map, kVisaEntry), mgNoErr);
    EXPECT_EQ(state.status, kViErrorTmo);
}

TEST_F(VisaReadWriteTest, LookupFailuresAreTheResultAndANullRefnumDoesNothing) {
    VisaIOState state{0, 0, 0, 0};
    LStrHandle data = nullptr;
    EXPECT_EQ(VisaRead(0, &data, 4, nullptr, &state, &m_map, kVisaEntry), mgNoErr);
    EXPECT_EQ(VisaRead(0x2468u, &data, 4, nullptr, &state, &m_map, kVisaEntry), kViErrorInvObject);
    // The state block is required, since the transfer's status has no other way out; the count
    // pointer may be null.
    EXPECT_EQ(VisaRead(Ref(kSerial), &data, 4, nullptr, nullptr, &m_map, kVisaEntry), mgArgErr);
    EXPECT_EQ(data, nullptr);
    UseLibrary(nullptr);
    // Even a write with nothing to send fails when the library cannot be loaded.
    EXPECT_EQ(VisaWrite(Ref(kSerial), nullptr, nullptr, &state, &m_map, kVisaEntry), kViErrorLibraryNFound);
}

}  // namespace ZB_FILE_LOCAL

namespace ZB_FILE_LOCAL {

TEST_F(VisaReadWriteTest, ADriverClaimingMoreThanItReadNeverGrowsTheString) {
    uint32_t const refnum = Open(kSerial);
    Queue("abcdef");
    // The driver claims far more than the four bytes asked for. Both the count and the string must
    // be held to the request.
    Sim<void (*)(uint32_t)>("zbsim_visa_set_overcount")(100);
    LStrHandle data = nullptr;
    uint32_t got = 0;
    VisaIOState state{0, 0, 0, 0};
    EXPECT_EQ(VisaRead(refnum, &data, 4, &got, &state, &m_map, kVisaEntry), mgNoErr);
    EXPECT_EQ(got, 4u);
    EXPECT_EQ(Text(data), "abcd");
    // Eight bytes are the four-byte length and the four characters, so the handle was not enlarged
    // for the claimed count either.
    EXPECT_EQ(DSGetHandleSize(reinterpret_cast<UHandle>(data)), 8);
    DSDisposeHandle(reinterpret_cast<UHandle>(data));
}

}  // namespace ZB_FILE_LOCAL
