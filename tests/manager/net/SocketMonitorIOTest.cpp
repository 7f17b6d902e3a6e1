// Many connections in user-interface mode: the monitor reports them ready
// and wakes that thread, which does their I/O and runs their completions in
// order, once it runs its handlers.
#include <gtest/gtest.h>

#include <array>
#include <string>
#include <vector>

#include "support/SocketTestSupport.h"

namespace ZB_FILE_LOCAL {

struct Pair {
    MagicCookie_t client = 0;
    MagicCookie_t server = 0;
};

class SocketMonitorIOTest : public SocketTest {
protected:
    void TearDown() override {
        for (Pair const& p : pairs) {
            NCClose(p.client);
            NCClose(p.server);
        }
        SocketTest::TearDown();
    }
    // n connected pairs in user-interface mode.
    void ConnectPairs(int n) {
        pairs.resize(static_cast<size_t>(n));
        for (Pair& p : pairs)
            ASSERT_NO_FATAL_FAILURE(Connect(0, &p.client, &p.server));
    }
    // One pair whose server end has a read of 4 bytes armed.
    void ArmOneRead(Completions& done) {
        ASSERT_NO_FATAL_FAILURE(ConnectPairs(1));
        int32_t count = sizeof readBuffer;
        ASSERT_EQ(NCRead2(pairs[0].server, readBuffer, &count, -1, Completions::Proc, done.Arg(), kNCReadStandard),
                  ncInProgress);
    }
    std::vector<Pair> pairs;
    char readBuffer[4] = {};
};

TEST_F(SocketMonitorIOTest, ReadsOfManyConnectionsCompleteOnThisThreadOnceItRunsItsHandlers) {
    constexpr int kPairs = 64;
    ASSERT_NO_FATAL_FAILURE(ConnectPairs(kPairs));
    std::vector<std::array<char, 4>> buffers(kPairs);
    Completions done;
    for (int i = 0; i < kPairs; ++i) {
        int32_t count = 4;
        ASSERT_EQ(NCRead2(pairs[i].server, buffers[i].data(), &count, -1, Completions::Proc, done.Arg(),
                          kNCReadStandard),
                  ncInProgress);
    }
    for (int i = 0; i < kPairs; ++i) {
        char message[5];
        std::snprintf(message, sizeof message, "m%03d", i);
        int32_t n = 4;
        ASSERT_EQ(NCWrite2(pairs[i].client, message, &n, -1, Completions::Proc, done.Arg()), mgNoErr);
    }
    // Every message is there, yet nothing completes before this thread runs its handlers.
    for (Pair const& p : pairs)
        ASSERT_TRUE(WaitReadable(p.server));
    EXPECT_EQ(done.count.load(), 0);
    ASSERT_TRUE(PumpUntilCount(done, kPairs));
    std::lock_guard<std::mutex> lock(done.mutex);
    ASSERT_EQ(done.entries.size(), static_cast<size_t>(kPairs));
    for (Completions::Entry const& e : done.entries) {
        EXPECT_EQ(e.evt.what, kNCEvtRead);
        EXPECT_EQ(e.evt.result, mgNoErr);
        EXPECT_EQ(e.thread, "");
        int index = -1;
        for (int i = 0; i < kPairs; ++i)
            if (pairs[i].server == e.conn)
                index = i;
        ASSERT_GE(index, 0);
        char message[5];
        std::snprintf(message, sizeof message, "m%03d", index);
        EXPECT_EQ(e.bytes, message);
    }
}

// Each connection's reader starts its next read from the completion of the
// one before, as the servers do; the messages come back in the order sent.
TEST_F(SocketMonitorIOTest, TheMessagesOfEachConnectionCompleteInTheOrderSent) {
    constexpr int kPairs = 16;
    constexpr int kMessages = 20;
    ASSERT_NO_FATAL_FAILURE(ConnectPairs(kPairs));
    struct Reader {
        std::array<char, 4> buffer{};
        std::vector<std::string> got;
        MgErr err = mgNoErr;
    };
    std::vector<Reader> readers(kPairs);
    Completions done;
    auto start = [&](int i) {
        int32_t count = 4;
        return NCRead2(pairs[i].server, readers[i].buffer.data(), &count, -1, Completions::Proc, done.Arg(),
                       kNCReadStandard);
    };
    done.also = [&](NCEvt* evt, MagicCookie_t conn) {
        for (int i = 0; i < kPairs; ++i) {
            if (pairs[i].server != conn)
                continue;
            Reader& r = readers[i];
            if (evt->result != mgNoErr) {
                r.err = evt->result;
                return;
            }
            // A read that completes at once is taken here as well.
            for (MgErr err = mgNoErr; err == mgNoErr;) {
                r.got.emplace_back(r.buffer.data(), 4);
                if (static_cast<int>(r.got.size()) == kMessages)
                    return;
                err = start(i);
                if (err != mgNoErr && err != ncInProgress)
                    r.err = err;
            }
        }
    };
    for (int i = 0; i < kPairs; ++i)
        ASSERT_EQ(start(i), ncInProgress);
    for (int m = 0; m < kMessages; ++m)
        for (int i = 0; i < kPairs; ++i) {
            char message[5];
            std::snprintf(message, sizeof message, "%02d%02d", i, m);
            ASSERT_EQ(Write(pairs[i].client, std::string(message, 4)), mgNoErr);
        }
    ASSERT_TRUE(PumpUntil([&] {
        for (Reader const& r : readers)
            if (r.err == mgNoErr && static_cast<int>(r.got.size()) < kMessages)
                return false;
        return true;
    }));
    for (int i = 0; i < kPairs; ++i) {
        SCOPED_TRACE(i);
        EXPECT_EQ(readers[i].err, mgNoErr);
        ASSERT_EQ(readers[i].got.size(), static_cast<size_t>(kMessages));
        for (int m = 0; m < kMessages; ++m) {
            char message[5];
            std::snprintf(message, sizeof message, "%02d%02d", i, m);
            EXPECT_EQ(readers[i].got[m], message);
        }
    }
}

TEST_F(SocketMonitorIOTest, AReadWhoseDataArrivedEndsOnceWith66WhenItsConnectionClosesFirst) {
    Completions done;
    ASSERT_NO_FATAL_FAILURE(ArmOneRead(done));
    ASSERT_EQ(Write(pairs[0].client, "abcd"), mgNoErr);
    ASSERT_TRUE(WaitReadable(pairs[0].server));
    EXPECT_EQ(done.count.load(), 0);
    // The monitor has woken this thread for it; the close comes first.
    EXPECT_EQ(NCClose(pairs[0].server), mgNoErr);
    ASSERT_EQ(done.count.load(), 1);
    EXPECT_EQ(done.Last().evt.result, ncConnClosedErr);
    EXPECT_FALSE(PumpUntilCount(done, 2, 50));
}

TEST_F(SocketMonitorIOTest, ClosingWhileAReadIsArmedEndsItWith66AndDataArrivingAfterIsNotRead) {
    Completions done;
    ASSERT_NO_FATAL_FAILURE(ArmOneRead(done));
    EXPECT_EQ(NCClose(pairs[0].server), mgNoErr);
    ASSERT_EQ(done.count.load(), 1);
    EXPECT_EQ(done.Last().evt.result, ncConnClosedErr);
    // The peer's bytes meet a closed socket; nothing more completes.
    int32_t n = 4;
    MgErr const err = NCWrite2(pairs[0].client, "late", &n, -1, Completions::Proc, done.Arg());
    EXPECT_TRUE(err == mgNoErr || err == ncConnClosedErr || err == ncInProgress) << err;
    EXPECT_FALSE(PumpUntil([&] { return done.count.load() > (err == ncInProgress ? 2 : 1); }, 50));
}

}  // namespace ZB_FILE_LOCAL
