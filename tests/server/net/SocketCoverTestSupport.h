// The socket covers called through their callback slots from a VI's data
// space running on the test's thread: the socket layer over loopback, the
// cleanup table, and a run queue that receives the VI when a pending
// operation completes.
#pragma once

#include <gtest/gtest.h>

#include <memory>
#include <string>

#include "exec/sched/RunQueue.h"
#include "exec/support/CleanupTestSupport.h"
#include "manager/app/GenCallbackSlots.h"
#include "manager/net/Datagram.h"
#include "manager/net/NetAddress.h"
#include "manager/text/ZBSubString.h"
#include "server/net/SocketCoverGenCallbacks.h"
#include "server/net/SocketCoverSupport.h"
#include "server/net/TCPCovers.h"
#include "server/net/UDPCovers.h"
#include "support/SocketTestSupport.h"

// The routine of a callback slot, as compiled code calls it.
template <typename Routine>
Routine* SlotRoutine(int32_t slot) {
    return reinterpret_cast<Routine*>(GenCallbackSlotRoutine(slot));
}

// A long-string variable of the VI, freed with the object.
class StringVar {
public:
    StringVar() = default;
    explicit StringVar(std::string const& text) {
        EXPECT_EQ(LStrHandleSetFromBuf(&m_h, text.data(), static_cast<int32_t>(text.size())), mgNoErr);
    }
    ~StringVar() { LStrHandleSetSize(&m_h, 0); }
    StringVar(StringVar const&) = delete;
    StringVar& operator=(StringVar const&) = delete;
    LStrHandle* Var() { return &m_h; }
    LStrHandle get() const { return m_h; }
    std::string Text() const { return m_h ? std::string(reinterpret_cast<char const*>((*m_h)->str), (*m_h)->cnt) : ""; }

private:
    LStrHandle m_h = nullptr;
};

// A VI's data space that runs on the calling thread while started, with the
// run queue that receives it when a pending operation completes, and the
// covers called through their slots on its behalf.
class CoverVI {
public:
    explicit CoverVI(std::string const& name = "Covers.vi") : m_vi(name) {
        EXPECT_EQ(InitPrEQ(&m_runQueue, 30), mgNoErr);
        m_queue = NewExecContext("");
        m_queue->runQueue = &m_runQueue;
        m_queue->threadGroup = -1;
    }
    ~CoverVI() {
        DisposeExecContext(m_queue);
        DisposePrEQ(&m_runQueue);
    }
    CoverVI(CoverVI const&) = delete;
    CoverVI& operator=(CoverVI const&) = delete;

    // The calling thread runs the VI.
    void Start() {
        m_vi.RunTopLevel();
        m_running = std::make_unique<RunningElement>(m_vi.Top());
        m_vi.Top()->owner = m_queue;
    }
    // The VI stops: its data space is cleaned up.
    void Stop() {
        m_running.reset();
        RunCleanupProcsForDS(m_vi.DS());
    }

    QElement* VI() const { return m_vi.Top(); }
    // True once a completion has put the VI back on its run queue; meanwhile
    // the test's (user-interface) thread runs the time-outs' handlers.
    bool Resumed() {
        return WaitFor([&] { return RemExecQ(&m_runQueue, VI()) == 1; }, std::chrono::milliseconds(kWaitMs),
                       OccurProcessCurrentGroup, std::chrono::microseconds(200));
    }
    // The cover's result, after the VI was resumed when it was pending.
    MgErr Finished(MgErr err, MgErr const& blockError) {
        if (err != ncInProgress)
            return err;
        EXPECT_TRUE(Resumed());
        return blockError;
    }

    // A listener of the VI on a loopback port the system chooses.
    MagicCookie_t CoverListener(uint16_t* port) {
        uint16_t const any = 0;
        uint32_t const loopback = kLoopback;
        MagicCookie_t listener = 0;
        EXPECT_EQ(SlotRoutine<decltype(TCPCreateListenCover)>(381)(&any, &loopback, &listener, port), mgNoErr);
        return listener;
    }
    // A connection of the VI to the loopback port.
    MagicCookie_t CoverOpen(uint16_t port, std::string const& host = "localhost") {
        StringVar address(host);
        TCPCoverBlock block = {VI(), 0, 0, nullptr};
        MagicCookie_t conn = 0;
        MgErr const err = SlotRoutine<decltype(TCPOpenConCover)>(379)(&block, kWaitMs, nullptr, &port, &conn,
                                                                     address.get());
        EXPECT_EQ(Finished(err, block.error), mgNoErr);
        EXPECT_EQ(block.conn, conn);
        return conn;
    }
    struct Accepted {
        MgErr err = mgNoErr;
        MagicCookie_t conn = 0;
        uint16_t port = 0;
        std::string address;
    };
    // The next connection on the VI's listener, its address as text.
    Accepted CoverAccept(MagicCookie_t listener, int32_t byName = 0) {
        StringVar address;
        Accepted a;
        int32_t timeout = kWaitMs;
        TCPWaitBlock block = {VI(), 0, 0, &a.conn, &a.port, address.Var(), listener, &timeout, byName};
        MgErr err = SlotRoutine<decltype(TCPWaitListenCover)>(376)(&block);
        if (err == ncInProgress) {
            EXPECT_TRUE(Resumed());
            err = SlotRoutine<decltype(TCPFinishWait)>(382)(&block);
        }
        a.err = err;
        a.address = address.Text();
        return a;
    }
    // A connected pair of the VI: its client and the server's end.
    void CoverPair(MagicCookie_t* client, MagicCookie_t* server) {
        uint16_t port = 0;
        MagicCookie_t const listener = CoverListener(&port);
        *client = CoverOpen(port);
        Accepted const a = CoverAccept(listener);
        ASSERT_EQ(a.err, mgNoErr);
        *server = a.conn;
        EXPECT_EQ(SlotRoutine<decltype(TCPCloseConCover)>(377)(listener), mgNoErr);
    }

    struct Written {
        MgErr err;
        int32_t count;
    };
    Written CoverWrite(MagicCookie_t conn, std::string const& text, int32_t withCount) {
        StringVar data(text);
        int32_t count = -1;
        TCPCoverBlock block = {VI(), 0, 0, &count};
        MgErr const err = SlotRoutine<decltype(TCPWriteCover)>(378)(conn, data.get(), kWaitMs, &block, withCount);
        return {Finished(err, block.error), count};
    }
    struct Read {
        MgErr err;
        std::string bytes;
        bool null;
    };
    Read CoverRead(MagicCookie_t conn, int32_t bytes, int32_t timeout = kWaitMs, int32_t mode = kNCReadStandard) {
        StringVar data("left over");
        TCPCoverBlock block = {VI(), 0, 0, data.Var()};
        MgErr const err = SlotRoutine<decltype(TCPReadCover)>(380)(conn, bytes, timeout, &block, mode);
        MgErr const result = Finished(err, block.error);
        return {result, data.Text(), data.get() == nullptr};
    }

    // Whether the socket layer still knows the connection.
    static bool IsOpen(MagicCookie_t conn) {
        int32_t fd = -1;
        return NCGetSocket(conn, &fd) == mgNoErr;
    }

    CleanupDS m_vi;
    std::unique_ptr<RunningElement> m_running;
    PrEQ m_runQueue;
    ExecContext* m_queue = nullptr;
};

class SocketCoverTest : public CleanupTableTest, public CoverVI {
protected:
    void SetUp() override {
        CleanupTableTest::SetUp();
        PlatformSetNameService(TestNameService::Service());
        NCPreInit();
        ASSERT_EQ(NCInit(), mgNoErr);
        ASSERT_EQ(InstallSocketCoverGenCallbacks(), mgNoErr);
        Start();
    }
    void TearDown() override {
        Stop();
        EXPECT_EQ(CleanupEntryCount(), 0);
        NCUninit();
        PlatformSetNameService(nullptr);
        CleanupTableTest::TearDown();
    }
};
