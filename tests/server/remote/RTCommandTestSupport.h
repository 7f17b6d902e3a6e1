// The real command dispatch over loopback: the connection fixture with the
// dispatch installed, the host's requests and the answers they bring, each
// request followed by a kOpPing whose answer shows that the read went on.
#pragma once

#include <string>
#include <vector>

#include "manager/app/WindowManager.h"
#include "server/remote/RTConnTestSupport.h"
#include "server/remote/commands/RTCommandAction.h"
#include "server/remote/connections/RTHostAuth.h"

inline constexpr wire::HTPHostKind kRTTestLittleHost{3, 15};
inline constexpr uint32_t kRTTestHostChannel = 7;
inline constexpr uint32_t kRTTestWord36 = 0x01020304;
// The host byte orders a parameterized dispatch test runs with, and their
// names.
inline auto RTTestHostOrders() {
    return testing::Values(wire::kHTPBigEndianHost, kRTTestLittleHost);
}
inline std::string RTTestHostOrderName(testing::TestParamInfo<wire::HTPHostKind> const& info) {
    return info.param.osKind == kRTTestLittleHost.osKind ? "LittleEndianHost" : "BigEndianHost";
}
// How long a request that stops reading is given to answer a ping anyway.
inline constexpr int kRTTestSilenceMs = 300;

class RTCommandFixture : public RTConnFixture {
    int32_t m_exitBefore = 0;

protected:
    void SetUp() override {
        RTConnFixture::SetUp();
        m_exitBefore = gExitNow.load();
        GetRTActionHooks().commandAction = RTEmbCommandAction;
    }
    // The connection closes as the listener closes it, with its channels;
    // a quit the host asked for is taken back, or the user-interface thread
    // would drop every procedure posted to it after this test.
    void TearDown() override {
        if (Conn())
            RTCloseConnection(m_protocol);
        RTConnFixture::TearDown();
        gExitNow.store(m_exitBefore);
    }

    // The settings as they are now, then the host connected and greeted.
    void Connect(wire::HTPHostKind host = wire::kHTPBigEndianHost) {
        RTReadHostAuthSettings(m_protocol);
        Accept(true, host);
    }

    static wire::HTPHeader Request(uint32_t opCode) {
        wire::HTPHeader h;
        h.opCode = opCode;
        h.hostChannelID = kRTTestHostChannel;
        h.Param(36) = kRTTestWord36;
        return h;
    }

    // A long string: the big-endian length, then the bytes.
    static wire::Bytes PasswordTail(std::string const& password) {
        wire::Bytes tail;
        auto const n = static_cast<uint32_t>(password.size());
        for (int shift = 24; shift >= 0; shift -= 8)
            tail.push_back(static_cast<uint8_t>(n >> shift));
        tail.insert(tail.end(), password.begin(), password.end());
        return tail;
    }

    // Sends the request, then a ping: the packets that came before the
    // ping's answer. continued is false when the ping got no answer.
    std::vector<wire::HTPMessage> Exchange(wire::HTPHeader const& request, wire::Bytes const& tail = {},
                                           bool* continued = nullptr, uint32_t* seq = nullptr) {
        uint32_t const sent = m_client.SendNext(request, tail);
        if (seq)
            *seq = sent;
        uint32_t const ping = m_client.SendNext(Request(kOpPing));
        std::vector<wire::HTPMessage> before;
        bool answered = false;
        bool const stopped = !PumpUntil(
            [&] {
                while (auto m = m_client.Receive(0)) {
                    if (m->header.opCode == uint32_t{kOpPingAck} && m->header.answeredSeq == ping) {
                        answered = true;
                        return true;
                    }
                    before.push_back(*m);
                }
                return m_client.PeerClosed();
            },
            continued ? kRTTestSilenceMs : kRTTestWaitMs);
        if (continued)
            *continued = answered && !stopped;
        else
            EXPECT_TRUE(answered) << "opCode " << request.opCode << ": the read stopped";
        return before;
    }

    // The password confirmation's result word; -1 without an answer.
    int64_t Confirm(std::string const& password) {
        auto const got = Exchange(Request(kOpConfirmPassword), PasswordTail(password));
        if (got.size() != 1 || got[0].header.opCode != uint32_t{kOpConfirmPasswordAck})
            return -1;
        return got[0].header.result;
    }
};
