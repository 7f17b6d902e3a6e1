// A host-target connection over loopback for the connection tests: the
// test's own listener (port 0) accepts the kit's host, the protocol gets the
// accepted socket as its connection, and stub establish and command actions
// stand in for the establishing and the dispatch. The test's thread is the
// user-interface thread; Pump runs its socket completions, its window
// events and the protocol's writes.
#pragma once

#include <gtest/gtest.h>

#include <chrono>
#include <functional>
#include <mutex>
#include <vector>

#include "context/app/ContextServices.h"
#include "context/execbehavior/ExecBehaviorServices.h"
#include "context/execbehavior/RTProtocol.h"
#include "editor/base/MainEventServices.h"
#include "editor/events/EventPosting.h"
#include "editor/events/InternalMessages.h"
#include "manager/app/EventQueue.h"
#include "manager/app/WindowManager.h"
#include "manager/net/TCPConnections.h"
#include "manager/threads/OccurrenceManager.h"
#include "manager/threads/ThreadManager.h"
#include "server/remote/RTLoopbackSupport.h"
#include "server/remote/RemoteServices.h"
#include "server/remote/connections/RTChannels.h"
#include "server/remote/connections/RTConnection.h"
#include "server/remote/connections/RTConnectionIO.h"
#include "server/remote/connections/RTProtocolPart.h"
#include "server/remote/connections/RTSyncCalls.h"
#include "server/remote/packets/HTPGreeting.h"
#include "support/CapturedReports.h"
#include "support/HookSlotsRestored.h"
#include "support/ProcessZone.h"
#include "support/TestConfig.h"
#include "support/TestThreads.h"
#include "wire/HTPClient.h"


// What the stub command action saw: each header and its tail.
struct RTReceived {
    std::vector<uint8_t> header;
    std::vector<uint8_t> tail;
};

class RTConnFixture : public testing::Test {
protected:
    // The hooks as the test found them, put back after it.
    HookSlotsRestored const m_hooks;

    void SetUp() override {
        ASSERT_NO_FATAL_FAILURE(m_services.Start(RTTestAppProc));
        Self() = this;
        GetRTActionHooks().establishAction = StubEstablish;
        GetRTActionHooks().commandAction = StubCommand;
        m_protocol = new RTProtocol(0, nullptr);
        ASSERT_EQ(m_protocol->Init(nullptr, 0), mgNoErr);
    }

    void TearDown() override {
        m_client.Close();
        delete m_protocol;
        Self() = nullptr;
        gInCommandAction = 0;
        m_services.Stop();
    }

    // Accepts the kit's host on the protocol and starts reading; with greet,
    // the host greets and reads the answer.
    void Accept(bool greet = true, wire::HTPHostKind host = wire::kHTPBigEndianHost) {
        MagicCookie_t socket = 0;
        RTAcceptLoopbackHost(m_client, &socket);
        ASSERT_NE(socket, 0u);
        ASSERT_EQ(RTAllocateConnection(m_protocol, kRTTestLoopback, 0), mgNoErr);
        m_conn = Conn();
        ASSERT_NE(m_conn, nullptr);
        m_conn->nc = socket;
        m_conn->state = kConnIdle;
        Part()->state = kRTProtoAccepted;
        MgErr const read = StartHeaderRead(m_protocol);
        ASSERT_TRUE(read == mgNoErr || read == ncInProgress) << read;
        if (!greet)
            return;
        ASSERT_TRUE(m_client.Greet(host));
        ASSERT_TRUE(PumpUntil([&] { return Part()->state == kRTProtoEstablished; }));
        m_answer = m_client.ReadGreetingAnswer(kRTTestWaitMs);
        ASSERT_TRUE(m_answer.has_value());
    }

    // A loopback listener on a free port; 0 when none could be made.
    static MagicCookie_t NewListener(uint16_t* port) {
        NetAddr params;
        NCListenParamsInit(&params, 0);
        params.ip = kRTTestLoopback;
        MagicCookie_t listener = 0;
        return NCCreateListener2(&params, &listener, 0, port) == mgNoErr ? listener : 0;
    }

    RTProtocolPart* Part() { return FindProtocolPart(m_protocol); }
    RTConnection* Conn() {
        RTConnection* c = m_protocol->GetConnection();
        return IsValidRTConnection(c) ? c : nullptr;
    }

    static void Pump() { RTTestPump(); }
    static bool PumpUntil(std::function<bool()> const& done, int ms = kRTTestWaitMs) {
        return RTTestPumpUntil(done, ms);
    }

    std::vector<RTReceived> Received() {
        std::lock_guard<std::mutex> lock(m_mutex);
        return m_received;
    }
    size_t ReceivedCount() {
        std::lock_guard<std::mutex> lock(m_mutex);
        return m_received.size();
    }

    // A message of the target for the protocol's connection, with its first
    // parameter words.
    MsgInfo Msg(uint32_t opCode, uint32_t channel = 0, uintptr_t p0 = 0, uintptr_t p1 = 0) {
        MsgInfo msg;
        InitMsgInfo(nullptr, &msg, opCode, nullptr, m_protocol, nullptr);
        msg.channelID = channel;
        msg.params[0] = p0;
        msg.params[1] = p1;
        return msg;
    }

    TestConfig m_config;
    RTProtocol* m_protocol = nullptr;
    RTConnection* m_conn = nullptr;
    wire::HTPClient m_client;
    std::optional<wire::HTPGreetingAnswer> m_answer;
    int m_establishCalls = 0;
    std::function<void(RTConnection*)> onCommand;

private:
    static RTConnFixture*& Self() {
        static RTConnFixture* self = nullptr;
        return self;
    }

    // The establishing's least part: keep the greeting, choose the byte
    // order, answer, and read headers from now on.
    static int32_t StubEstablish(RTEmbConnection* conn, MgErr err) {
        ++Self()->m_establishCalls;
        return RTTestEstablish(conn, err);
    }

    // The dispatch's least part: record the message and complete the
    // synchronous call it answers.
    static int32_t StubCommand(RTEmbConnection* conn, MgErr err) {
        if (err)
            return 0;
        RTConnFixture* const f = Self();
        RTReceived r;
        r.header.assign(conn->receivedHeader, conn->receivedHeader + kHTPHeaderSize);
        int32_t const tail = conn->ReceivedTailSize();
        if (tail > 0)
            r.tail.assign(*conn->receiveBuffer, *conn->receiveBuffer + tail);
        {
            std::lock_guard<std::mutex> lock(f->m_mutex);
            f->m_received.push_back(std::move(r));
        }
        gInCommandAction = 1;
        if (f->onCommand)
            f->onCommand(conn);
        gInCommandAction = 0;
        ReceivedAck(conn);
        return 1;
    }

    RTTestServices m_services;
    std::mutex m_mutex;
    std::vector<RTReceived> m_received;
};
