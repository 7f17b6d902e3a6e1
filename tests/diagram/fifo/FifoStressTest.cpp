// Two writers and two readers on one FIFO while a fifth thread deletes it
// and creates it again, a bounded number of times: transfers on a deleted
// refnum are refused, every value read was written, and every library FIFO
// and instance is destroyed in the end. Every wait has a time-out.
#include <gtest/gtest.h>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <mutex>
#include <set>
#include <thread>
#include <vector>

#include "diagram/fifo/FifoTestSupport.h"

namespace ZB_FILE_LOCAL {

using fifo_test::FifoTest;

constexpr int kRecreations = 40;
constexpr int kTransfersPerThread = 4000;
constexpr uint32_t kTimeoutMs = 2;

class FifoStressTest : public FifoTest {
protected:
    void SetUp() override {
        FifoTest::SetUp();
        PlaceLibrary();
        ASSERT_EQ(RTFIFOSysInit(), mgNoErr);
    }

    void Writer(int32_t id) {
        for (int32_t n = 0; n < kTransfersPerThread && !m_done.load(); ++n) {
            int32_t const value = id << 24 | n;
            uint8_t timedOut = 0;
            MgErr const err = Write(m_refnum.load(), value, &timedOut, kTimeoutMs);
            if (err == mgNoErr && !timedOut)
                Record(m_written, value);
            else if (err != mgNoErr && err != kFifoBadRefnum)
                m_faults.fetch_add(1);
        }
    }
    void Reader() {
        for (int n = 0; n < kTransfersPerThread && !m_done.load(); ++n) {
            int32_t value[1] = {-1};
            uint8_t timedOut = 0;
            MgErr const err = Read(m_refnum.load(), value, &timedOut, kTimeoutMs);
            if (err == mgNoErr && !timedOut)
                Record(m_read, value[0]);
            else if (err != mgNoErr && err != kFifoBadRefnum)
                m_faults.fetch_add(1);
        }
    }
    void Recreator() {
        // The VI's top element, whose data space owns the refnums.
        AdoptedThread const adopted;
        RunningElement const running(m_vi.Top());
        // The deletes start once values flow, or after a deadline.
        auto const deadline = std::chrono::steady_clock::now() + std::chrono::seconds(5);
        while (!Flowing() && std::chrono::steady_clock::now() < deadline)
            std::this_thread::sleep_for(std::chrono::microseconds(100));
        for (int i = 0; i < kRecreations; ++i) {
            std::this_thread::sleep_for(std::chrono::microseconds(500));
            MagicCookie_t const old = m_refnum.load();
            if (Delete(old, true) != mgNoErr)
                m_faults.fetch_add(1);
            MagicCookie_t fresh = 0;
            if (Create("stress", &fresh) != mgNoErr)
                m_faults.fetch_add(1);
            m_refnum.store(fresh);
        }
        m_done.store(true);
    }
    bool Flowing() {
        std::lock_guard<std::mutex> const lock(m_mutex);
        return !m_read.empty();
    }
    void Record(std::vector<int32_t>& to, int32_t value) {
        std::lock_guard<std::mutex> const lock(m_mutex);
        to.push_back(value);
    }

    std::atomic<MagicCookie_t> m_refnum{0};
    std::atomic<bool> m_done{false};
    std::atomic<int> m_faults{0};
    std::mutex m_mutex;
    std::vector<int32_t> m_written;
    std::vector<int32_t> m_read;
};

TEST_F(FifoStressTest, DeletesAndRecreationsNeverMeetAFreedRecord) {
    MagicCookie_t first = 0;
    ASSERT_EQ(Create("stress", &first), mgNoErr);
    m_refnum.store(first);
    std::vector<std::thread> threads;
    threads.emplace_back([this] { Writer(1); });
    threads.emplace_back([this] { Writer(2); });
    threads.emplace_back([this] { Reader(); });
    threads.emplace_back([this] { Reader(); });
    threads.emplace_back([this] { Recreator(); });
    for (std::thread& t : threads)
        t.join();

    EXPECT_EQ(m_faults.load(), 0);
    std::set<int32_t> const written(m_written.begin(), m_written.end());
    EXPECT_EQ(written.size(), m_written.size());
    for (int32_t v : m_read)
        EXPECT_TRUE(written.count(v)) << v;
    EXPECT_FALSE(m_read.empty());
    MagicCookie_t last = m_refnum.load();
    EXPECT_EQ(Delete(last, true), mgNoErr);
    // A create while transfers still finish on the deleted FIFO opens it again.
    EXPECT_GE(Count(kCountCreates), 1);
    EXPECT_EQ(Count(kCountDestroys), Count(kCountCreates));
    EXPECT_EQ(Count(kCountInstances), Count(kCountInstanceDestroys));
    EXPECT_TRUE(FIFOID::M_fifoNameMap().empty());
}

}  // namespace ZB_FILE_LOCAL
