// Two VIs reading asynchronously on two sessions while a third aborts the
// first one's jobs: every call ends, the second VI gets all of its bytes, and
// no buffer is shared or freed under a running transfer (run under
// ThreadSanitizer and AddressSanitizer).
#include <gtest/gtest.h>

#include <chrono>
#include <thread>

#include "IO/instruments/VisaOps.h"
#include "IO/instruments/VisaReadWrite.h"
#include "IO/instruments/VisaTestSupport.h"

namespace ZB_FILE_LOCAL {

using namespace visa_test;

constexpr int kReads = 8;

// Each reader works on its own session with its own handle, count and state. What the threads
// share is the type map, the engine and the simulator.
class VisaAsyncThreadsTest : public VisaTest {
protected:
    void Queue(char const* name, std::string const& data) {
        Sim<int (*)(char const*, char const*, uint32_t)>("zbsim_visa_queue_response")(
            name, data.data(), static_cast<uint32_t>(data.size()));
    }
    // Reads started and polled until done; the texts that arrived.
    std::vector<std::string> Reads(uint32_t refnum, char const* name, std::string const& text) {
        std::vector<std::string> got;
        for (int i = 0; i < kReads; ++i) {
            // A read that is aborted may leave its response for a later one. That does no harm,
            // since the responses for a resource all carry the same text.
            Queue(name, text);
            LStrHandle data = nullptr;
            uint32_t count = 0;
            VisaIOState state{0, kVisaIOStart, 0, 0};
            EXPECT_EQ(VisaRead(refnum, &data, 16, &count, &state, &m_map, kVisaEntry), mgNoErr);
            state.mode = kVisaIOPoll;
            // The limit allows at least 10 seconds of polling, after which a job that does not end
            // fails the check on pending and does not hang the test.
            for (int poll = 0; state.pending && poll < 10000; ++poll) {
                std::this_thread::sleep_for(std::chrono::milliseconds(1));
                EXPECT_EQ(VisaRead(refnum, &data, 16, &count, &state, &m_map, kVisaEntry), mgNoErr);
            }
            EXPECT_EQ(state.pending, 0);
            // An aborted read has an empty text, and it is kept so that there is one entry for
            // each read.
            got.push_back(Text(data));
            DSDisposeHandle(reinterpret_cast<UHandle>(data));
        }
        return got;
    }
};

TEST_F(VisaAsyncThreadsTest, AnAbortFromAnotherThreadEndsOnlyTheJobsOfItsSession) {
    // Jobs take 3 ms, readers poll every 1 ms and the aborter pauses 2 ms, so aborts can meet jobs
    // at different stages. The 100 ms time-out set below leaves room for a normal job to finish.
    Sim<void (*)(int32_t, ViStatus)>("zbsim_visa_set_async")(3, kViSuccess);
    uint32_t const a = Open(kSerial);
    uint32_t const b = Open(kGpib5);
    for (uint32_t refnum : {a, b})
        ASSERT_EQ(VisaSetAttribute(refnum, kViAttrTmoValue, 100, &m_map, kVisaEntry), kViSuccess);
    // Each vector is assigned by one thread and read here after the joins, so neither needs a
    // lock.
    std::vector<std::string> gotA;
    std::vector<std::string> gotB;
    std::thread first([&] { gotA = Reads(a, kSerial, "from A"); });
    std::thread second([&] { gotB = Reads(b, kGpib5, "from B"); });
    std::thread aborter([&] {
        // Sixteen rounds with 2 ms pauses last at least 32 ms, long enough to overlap many of the
        // first VI's reads.
        for (int i = 0; i < 2 * kReads; ++i) {
            VisaIOState state{0, kVisaIOAbort, 0, 0};
            // A null data output is refused before the mode matters, even for an abort that would
            // write no data. The call after it, with a real handle, does the aborting.
            EXPECT_EQ(VisaRead(a, nullptr, 0, nullptr, &state, &m_map, kVisaEntry), mgArgErr);
            LStrHandle unused = nullptr;
            // This succeeds whether or not a job is running at that moment, and it leaves the
            // handle null.
            EXPECT_EQ(VisaRead(a, &unused, 0, nullptr, &state, &m_map, kVisaEntry), mgNoErr);
            EXPECT_EQ(state.pending, 0);
            EXPECT_EQ(unused, nullptr);
            std::this_thread::sleep_for(std::chrono::milliseconds(2));
        }
    });
    first.join();
    second.join();
    aborter.join();
    ASSERT_EQ(gotB.size(), static_cast<size_t>(kReads));
    // All eight texts must be complete: aborting on session a may not end, delay past its time-out
    // or empty a read on b.
    for (std::string const& text : gotB)
        EXPECT_EQ(text, "from B");
    // A read on the aborted session gives all of its text or none. A partial text, or one from the
    // other session, would mean a shared buffer.
    for (std::string const& text : gotA)
        EXPECT_TRUE(text.empty() || text == "from A") << text;
}

}  // namespace ZB_FILE_LOCAL
