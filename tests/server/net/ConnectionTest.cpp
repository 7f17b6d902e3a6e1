// The connection base: its start, the shared state machine, close and the
// release of what it still has to write.
#include <gtest/gtest.h>

#include <cstring>
#include <memory>
#include <string>

#include "QueueTestElm.h"
#include "manager/memory/MemoryManager.h"
#include "server/net/Connection.h"
#include "support/ProcessZone.h"

namespace ZB_FILE_LOCAL {

class TestConnection final : public Connection {
public:
    TestConnection(unsigned char const* name, DeletionLog* log) : Connection(name, 0x7F000001, 3363), m_log(log) {}

    unsigned char* GetCurrentPacketPtr(uint32_t* size) override {
        *size = 0;
        return nullptr;
    }
    int32_t GetCurrentMsgLength() override { return 0; }
    uint32_t GetHeaderSize() override { return kVIServerHeaderSize; }
    unsigned char* GetHeaderPtr() override { return nullptr; }
    int32_t ReceivedError() override { return 0; }
    int32_t SendClose() override {
        ++sendCloseCalls;
        return sendCloseResult;
    }
    void CloseSelf(int32_t forced) override {
        closedForced = forced;
        if (closeSeen) {
            closeSeen->forced = forced;
            closeSeen->stateInCloseSelf = state;
        }
    }
    void DeleteSelf() override {
        if (closeSeen)
            closeSeen->sendCloseCalls = sendCloseCalls;
        m_log->Add(-1);
        delete this;
    }
    ConnProxifyingProc GetProxifyingProc() override { return nullptr; }

    int32_t sendCloseResult = 1;
    int32_t sendCloseCalls = 0;
    int32_t closedForced = -1;
    // What a close did, kept beyond the object.
    struct CloseSeen {
        int32_t forced = -1;
        int32_t stateInCloseSelf = -1;
        int32_t sendCloseCalls = -1;
    };
    CloseSeen* closeSeen = nullptr;

private:
    DeletionLog* m_log;
};

unsigned char const kPeer[] = "\x09localhost";

TEST(ConnectionTest, StartsClosedAndEmpty) {
    DeletionLog log;
    TestConnection c(kPeer, &log);
    EXPECT_EQ(c.state, kConnClosed);
    EXPECT_EQ(c.flags, 0u);
    EXPECT_EQ(c.conn, 0u);
    EXPECT_EQ(c.nc, 0u);
    EXPECT_EQ(c.greetingDone, 0);
    EXPECT_EQ(c.currentWriteElm, nullptr);
    EXPECT_EQ(c.writeQueue.Count(), 0);
    EXPECT_EQ(c.ipAddr, 0x7F000001u);
    EXPECT_EQ(c.port, 3363);
    EXPECT_EQ(std::string(reinterpret_cast<char const*>(c.name + 1), c.name[0]), "localhost");
    EXPECT_EQ(c.GetAttrVectorSizeLength(), -1);
    EXPECT_EQ(c.GetTCPMessageIDFromHeader(), -1);
    EXPECT_EQ(c.IsServer(), 0);
    EXPECT_EQ(c.IsRemotePanelServer(), 0);
    EXPECT_EQ(c.FindRemoteZBObjRefOrRecepe(nullptr, nullptr, nullptr), 0);
    EXPECT_EQ(c.SendAttrVector(nullptr, nullptr, 0, nullptr, nullptr, 0, 0), 0);
    EXPECT_FALSE(c.IsClosing());
    c.flags |= kConnDeletionPosted;
    EXPECT_TRUE(c.IsClosing());
}

// The flat vector handed to a connection that sends none is freed.
TEST(ConnectionTest, AVectorNoSubclassSendsIsFreed) {
    ASSERT_EQ(EnsureProcessZone(), mgNoErr);
    DeletionLog log;
    TestConnection c(kPeer, &log);
    MemStatsRecord before{}, after{};
    ASSERT_EQ(DSMemStats(&before), mgNoErr);
    auto* const flat = reinterpret_cast<unsigned char*>(DSNewPtr(64));
    ASSERT_NE(flat, nullptr);
    EXPECT_EQ(c.SendAttrVector(nullptr, flat, 64, nullptr, nullptr, 0, 0), 0);
    ASSERT_EQ(DSMemStats(&after), mgNoErr);
    EXPECT_EQ(after.nPointers, before.nPointers);
}

TEST(ConnectionTest, NameOfTheFullLengthAndNone) {
    DeletionLog log;
    unsigned char longest[256];
    longest[0] = 255;
    std::memset(longest + 1, 'n', 255);
    TestConnection full(longest, &log);
    EXPECT_EQ(full.name[0], 255);
    EXPECT_EQ(full.name[255], 'n');
    TestConnection none(nullptr, &log);
    EXPECT_EQ(none.name[0], 0);
}

// Each step from each state: whether it is allowed and the state after it.
TEST(ConnectionTest, StateTable) {
    enum Step { kStartRead, kReadDone, kStartWrite, kWriteDone };
    struct Case {
        Step step;
        int32_t from;
        bool allowed;
        int32_t to;
    } const cases[] = {
        {kStartRead, 0, false, 0},  {kStartRead, 1, true, 4},   {kStartRead, 2, false, 2},
        {kStartRead, 3, false, 3},  {kStartRead, 4, false, 4},  {kStartRead, 5, true, 6},
        {kStartRead, 6, false, 6},  {kReadDone, 0, false, 0},   {kReadDone, 1, false, 1},
        {kReadDone, 2, false, 2},   {kReadDone, 3, false, 3},   {kReadDone, 4, true, 1},
        {kReadDone, 5, false, 5},   {kReadDone, 6, true, 5},    {kStartWrite, 0, false, 0},
        {kStartWrite, 1, true, 5},  {kStartWrite, 2, false, 2}, {kStartWrite, 3, false, 3},
        {kStartWrite, 4, true, 6},  {kStartWrite, 5, false, 5}, {kStartWrite, 6, false, 6},
        {kWriteDone, 0, false, 0},  {kWriteDone, 1, false, 1},  {kWriteDone, 2, true, 2},
        {kWriteDone, 3, false, 3},  {kWriteDone, 4, false, 4},  {kWriteDone, 5, true, 1},
        {kWriteDone, 6, true, 4},
    };
    DeletionLog log;
    TestConnection c(kPeer, &log);
    for (Case const& k : cases) {
        c.state = k.from;
        bool const allowed = k.step == kStartRead   ? c.StartRead()
                             : k.step == kReadDone  ? c.ReadComplete()
                             : k.step == kStartWrite ? c.StartWrite()
                                                     : c.WriteComplete();
        EXPECT_EQ(allowed, k.allowed) << "step " << k.step << " from " << k.from;
        EXPECT_EQ(c.state, k.to) << "step " << k.step << " from " << k.from;
    }
}

TEST(ConnectionTest, CloseOfAClosedOrClosingConnectionDoesNothing) {
    DeletionLog log;
    TestConnection c(kPeer, &log);
    EXPECT_EQ(c.Close(0), 1);
    EXPECT_EQ(c.state, kConnClosed);
    c.state = kConnClosing;
    EXPECT_EQ(c.Close(1), 0);
    EXPECT_EQ(c.state, kConnClosing);
    EXPECT_EQ(c.sendCloseCalls, 0);
    EXPECT_EQ(c.closedForced, -1);
    EXPECT_TRUE(log.Ids().empty());
}

TEST(ConnectionTest, ClosingMessageThatStopsTheClose) {
    DeletionLog log;
    TestConnection c(kPeer, &log);
    c.state = kConnIdle;
    c.sendCloseResult = 0;
    EXPECT_EQ(c.Close(0), 0);
    EXPECT_EQ(c.sendCloseCalls, 1);
    EXPECT_EQ(c.state, kConnIdle);
    EXPECT_TRUE(log.Ids().empty());
}

TEST(ConnectionTest, CloseRunsTheSubclassClosesAndDeletes) {
    struct Case {
        int32_t state;
        int32_t forced;
        int32_t sendCloseCalls;
    } const cases[] = {
        {kConnIdle, 0, 1},
        {kConnReading, 1, 0},
        {kConnConnecting, 0, 0},  // nobody to tell yet
    };
    for (Case const& k : cases) {
        DeletionLog log;
        auto* c = new TestConnection(kPeer, &log);
        c->state = k.state;
        c->closeSeen = new TestConnection::CloseSeen;
        std::unique_ptr<TestConnection::CloseSeen> const seen(c->closeSeen);
        c->currentWriteElm = new QueueTestElm(&log, 7);
        EXPECT_EQ(c->Close(k.forced), 0);
        EXPECT_EQ(log.Ids(), (std::vector<int32_t>{-1, 7})) << k.state;
        EXPECT_EQ(seen->forced, k.forced) << k.state;
        EXPECT_EQ(seen->stateInCloseSelf, kConnClosing) << k.state;
        EXPECT_EQ(seen->sendCloseCalls, k.sendCloseCalls) << k.state;
    }
}

TEST(ConnectionTest, DestructionDeletesTheElementInFlightFirstThenTheQueue) {
    DeletionLog log;
    {
        TestConnection c(kPeer, &log);
        for (int32_t id = 1; id <= 3; ++id)
            c.writeQueue.Enqueue(new QueueTestElm(&log, id), 0, 0, nullptr);
        c.currentWriteElm = new QueueTestElm(&log, 99);
    }
    EXPECT_EQ(log.Ids(), (std::vector<int32_t>{99, 1, 2, 3}));
}

}  // namespace ZB_FILE_LOCAL
