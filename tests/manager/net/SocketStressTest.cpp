// 200 connections over loopback exchange messages in parallel, half with
// their completions on the socket monitor thread and half on the
// user-interface thread; every completion must arrive and every echo match.
// Bounded in count (200 connections, 5 rounds each) and in time.
#include <gtest/gtest.h>

#include <array>
#include <memory>
#include <mutex>
#include <sstream>
#include <string>
#include <vector>

#include "support/SocketTestSupport.h"

namespace ZB_FILE_LOCAL {

constexpr int kClients = 200;
constexpr int kRounds = 5;
constexpr int32_t kMessage = 256;
constexpr int kDeadlineMs = 120000;

// The operation a client or an echo waits for, for the failure report.
enum Step : int { kIdle, kConnecting, kWriting, kReading, kFinished, kFailed };
char const* const kStepNames[] = {"nothing", "its connect", "its write", "its read", "nothing (done)",
                                  "nothing (failed)"};

struct Tally {
    std::atomic<int> clientsDone{0};
    std::atomic<int> errors{0};
    std::atomic<int> mismatches{0};
    std::atomic<int> completions{0};
    std::atomic<int> accepted{0};
    std::atomic<int> echoesClosed{0};
};

// The server's end of one connection: reads a message and writes it back.
struct Echo {
    MagicCookie_t conn = 0;
    uint16_t peerPort = 0;
    std::atomic<int> step{kIdle};
    std::array<char, kMessage> buffer{};
    Tally* tally = nullptr;

    // Runs reads and writes until one goes on in the background.
    void Next() {
        for (;;) {
            step.store(kReading);
            int32_t count = kMessage;
            MgErr err = NCRead2(conn, buffer.data(), &count, -1, OnRead, reinterpret_cast<uintptr_t>(this), 0);
            if (err == ncInProgress)
                return;
            if (!Echoed(err))
                return;
        }
    }
    // Writes the message back; true when the next read may start at once.
    bool Echoed(MgErr readErr) {
        if (readErr) {
            // The client closes when it is done.
            if (readErr != ncConnClosedErr)
                tally->errors.fetch_add(1);
            step.store(kFinished);
            NCClose(conn);
            tally->echoesClosed.fetch_add(1);
            return false;
        }
        step.store(kWriting);
        int32_t count = kMessage;
        MgErr err = NCWrite2(conn, buffer.data(), &count, -1, OnWrite, reinterpret_cast<uintptr_t>(this));
        if (err == ncInProgress)
            return false;
        if (err)
            tally->errors.fetch_add(1);
        return !err;
    }
    static int32_t OnRead(NCEvt* evt, MagicCookie_t) {
        auto* e = reinterpret_cast<Echo*>(evt->arg);
        e->tally->completions.fetch_add(1);
        if (e->Echoed(evt->result))
            e->Next();
        return 0;
    }
    static int32_t OnWrite(NCEvt* evt, MagicCookie_t) {
        auto* e = reinterpret_cast<Echo*>(evt->arg);
        e->tally->completions.fetch_add(1);
        if (evt->result)
            e->tally->errors.fetch_add(1);
        else
            e->Next();
        return 0;
    }
};

// Accepts connections and starts an echo on each.
struct Server {
    MagicCookie_t listener = 0;
    Tally* tally = nullptr;
    std::mutex mutex;
    std::vector<std::unique_ptr<Echo>> echoes;

    void Serve(MagicCookie_t conn, uint16_t peerPort) {
        auto echo = std::make_unique<Echo>();
        echo->conn = conn;
        echo->peerPort = peerPort;
        echo->tally = tally;
        Echo* e = echo.get();
        {
            std::lock_guard<std::mutex> lock(mutex);
            echoes.push_back(std::move(echo));
        }
        tally->accepted.fetch_add(1);
        e->Next();
    }
    // Takes every connection accepted meanwhile, until a wait stays pending.
    void Wait() {
        for (;;) {
            MagicCookie_t conn = 0;
            NetAddr peer;
            MgErr err = NCWaitOnListen(listener, -1, OnAccept, reinterpret_cast<uintptr_t>(this), &conn, &peer);
            if (err == ncInProgress)
                return;
            if (err) {
                if (err != ncConnClosedErr)
                    tally->errors.fetch_add(1);
                return;
            }
            Serve(conn, peer.port);
        }
    }
    static int32_t OnAccept(NCEvt* evt, MagicCookie_t) {
        auto* s = reinterpret_cast<Server*>(evt->arg);
        s->tally->completions.fetch_add(1);
        if (evt->result) {
            if (evt->result != ncConnClosedErr)
                s->tally->errors.fetch_add(1);
            return 0;
        }
        s->Serve(evt->u.accept.conn, evt->u.accept.remote.port);
        s->Wait();
        return 0;
    }
};

// One client: connects, then writes a message and reads its echo kRounds times.
struct Client {
    int id = 0;
    MagicCookie_t conn = 0;
    uint16_t port = 0;
    std::atomic<int> step{kIdle};
    std::atomic<int> round{0};
    std::array<char, kMessage> sent{};
    std::array<char, kMessage> received{};
    Tally* tally = nullptr;

    uintptr_t Arg() { return reinterpret_cast<uintptr_t>(this); }
    void Fail() {
        step.store(kFailed);
        tally->errors.fetch_add(1);
        NCClose(conn);
    }
    void Finish() {
        step.store(kFinished);
        NCClose(conn);
        tally->clientsDone.fetch_add(1);
    }
    // Writes the next message; continues at once while operations complete at once.
    void Send() {
        while (round < kRounds) {
            for (int32_t i = 0; i < kMessage; ++i)
                sent[i] = static_cast<char>(id * 31 + round * 7 + i);
            step.store(kWriting);
            int32_t count = kMessage;
            MgErr err = NCWrite2(conn, sent.data(), &count, -1, OnWrite, Arg());
            if (err == ncInProgress)
                return;
            if (err)
                return Fail();
            if (!Receive())
                return;
        }
        Finish();
    }
    // Starts the echo's read; true when it completed at once and matched.
    bool Receive() {
        step.store(kReading);
        int32_t count = kMessage;
        MgErr err = NCRead2(conn, received.data(), &count, -1, OnRead, Arg(), 0);
        if (err == ncInProgress)
            return false;
        return Check(err);
    }
    bool Check(MgErr err) {
        if (err) {
            Fail();
            return false;
        }
        if (received != sent)
            tally->mismatches.fetch_add(1);
        ++round;
        return true;
    }
    static int32_t OnConnect(NCEvt* evt, MagicCookie_t) {
        auto* c = reinterpret_cast<Client*>(evt->arg);
        c->tally->completions.fetch_add(1);
        if (evt->result)
            c->tally->errors.fetch_add(1);
        else
            c->Send();
        return 0;
    }
    static int32_t OnWrite(NCEvt* evt, MagicCookie_t) {
        auto* c = reinterpret_cast<Client*>(evt->arg);
        c->tally->completions.fetch_add(1);
        if (evt->result)
            c->Fail();
        else if (c->Receive())
            c->Send();
        return 0;
    }
    static int32_t OnRead(NCEvt* evt, MagicCookie_t) {
        auto* c = reinterpret_cast<Client*>(evt->arg);
        c->tally->completions.fetch_add(1);
        if (c->Check(evt->result))
            c->Send();
        return 0;
    }
};

// What the clients that are not done and the echoes that are not closed wait for.
std::string Pending(std::vector<std::unique_ptr<Client>> const& clients, Server (&servers)[2]) {
    std::ostringstream out;
    for (auto const& c : clients) {
        int step = c->step.load();
        if (step != kFinished)
            out << "\n  client " << c->id << " (" << (c->id % 2 ? "I/O-thread" : "user-interface") << " mode, port "
                << c->port << ") in round " << c->round.load() << " waits for " << kStepNames[step];
    }
    for (Server& s : servers) {
        std::lock_guard<std::mutex> lock(s.mutex);
        for (auto const& e : s.echoes) {
            int step = e->step.load();
            if (step != kFinished)
                out << "\n  the echo of the client on port " << e->peerPort << " waits for " << kStepNames[step];
        }
    }
    return out.str();
}

// Ends the layer while the test's state still lives: after a failure,
// operations are pending, and closing them calls their procedures.
struct EndLayerFirst {
    ~EndLayerFirst() { NCUninit(); }
};

TEST_F(SocketTest, TwoHundredParallelConnectionsLoseNoCompletion) {
    gNCSettings.listenBacklog = 256;
    Tally tally;
    // One server per completion mode.
    Server servers[2];
    std::vector<std::unique_ptr<Client>> clients;
    EndLayerFirst endLayerFirst;
    uint16_t ports[2] = {0, 0};
    for (int32_t mode : {0, 1}) {
        servers[mode].tally = &tally;
        servers[mode].listener = Listen(mode, &ports[mode]);
        ASSERT_NE(servers[mode].listener, 0u);
        servers[mode].Wait();
    }
    for (int i = 0; i < kClients; ++i) {
        auto c = std::make_unique<Client>();
        c->id = i;
        c->tally = &tally;
        clients.push_back(std::move(c));
    }
    for (int i = 0; i < kClients; ++i) {
        Client* c = clients[i].get();
        int32_t mode = i % 2;
        NetAddr remote = Loopback(ports[mode]);
        c->step.store(kConnecting);
        MgErr err = NCConnect2(nullptr, &remote, Client::OnConnect, c->Arg(), -1, &c->conn, &c->port, mode);
        if (err == mgNoErr)
            c->Send();
        else
            ASSERT_EQ(err, ncInProgress) << i;
    }
    bool finished = PumpUntil(
        [&] { return tally.clientsDone.load() + tally.errors.load() >= kClients; }, kDeadlineMs);
    EXPECT_TRUE(finished) << tally.clientsDone.load() << " clients done" << Pending(clients, servers);
    EXPECT_EQ(tally.clientsDone.load(), kClients);
    EXPECT_EQ(tally.errors.load(), 0);
    EXPECT_EQ(tally.mismatches.load(), 0);
    EXPECT_EQ(tally.accepted.load(), kClients);
    // The servers' reads see the clients close.
    ASSERT_TRUE(PumpUntil([&] { return tally.echoesClosed.load() == kClients; }))
        << tally.echoesClosed.load() << " echoes closed" << Pending(clients, servers);
    for (Server& s : servers)
        EXPECT_EQ(NCClose(s.listener), mgNoErr);
    // Each round is one write and one read on each side; plus connects, accepts and the closing reads.
    EXPECT_GE(tally.completions.load(), kClients * 2);
}

}  // namespace ZB_FILE_LOCAL
