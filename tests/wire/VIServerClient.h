// A VI-server client written from the wire format alone: it greets with any
// versions and credentials, pings, releases references, says goodbye and
// sends raw frames; it reads frames back with deadlines, matches replies by
// unique id and records every frame it received. Blocking POSIX sockets; one
// client belongs to one thread.
#pragma once

#include <cstdint>
#include <deque>
#include <optional>
#include <string>
#include <vector>

#include "wire/StreamSocket.h"
#include "wire/VIServerWire.h"

namespace wire {

// Message ids the client uses.
enum : uint32_t {
    kMsgGreeting = 0,
    kMsgBye = 8,
    kMsgGreetingReply = 10,
    kMsgServerBye = 17,
    kMsgPing = 32,
    kMsgPingReply = 33,
    kMsgUnrecognized = 35,
    kMsgReleaseVIRef = 7,
    kMsgReleaseAppRef = 60,
};

struct Frame {
    VIServerHeader header;
    Bytes body;
};

// The greeting's body: the client's version and, above 8, the credentials
// as a long string (empty when none are given).
Bytes GreetingBody(uint32_t version, std::optional<std::string> const& credentials = std::nullopt);
// The Pascal string of an error frame's body; empty without one.
std::string ErrorDetail(Frame const& f);

class VIServerClient {
public:
    VIServerClient() = default;
    ~VIServerClient();
    VIServerClient(VIServerClient const&) = delete;
    VIServerClient& operator=(VIServerClient const&) = delete;

    // ipv4 with its first octet in the high byte.
    bool Connect(uint32_t ipv4, uint16_t port, int timeoutMs);
    void Close();

    bool SendRaw(Bytes const& bytes);
    bool Send(int32_t error, uint32_t id, uint32_t uniqueId, Bytes const& body = {});
    // Message 0 with uniqueId = oldest and the body given.
    bool Greet(uint32_t oldest, Bytes const& body);
    // The usual greeting of a version-11 client, and its answer.
    std::optional<Frame> Handshake(int timeoutMs);
    bool Ping(uint32_t uniqueId) { return Send(0, kMsgPing, uniqueId); }
    bool Release(uint32_t id, uint32_t ref) { return Send(0, id, ref); }
    bool Bye() { return Send(0, kMsgBye, 0); }

    // The next frame not yet taken; none by the deadline or on a close.
    std::optional<Frame> Receive(int timeoutMs);
    // The first frame with the unique id; frames passed on the way stay
    // for Receive.
    std::optional<Frame> AwaitUid(uint32_t uniqueId, int timeoutMs);
    // Reads until the peer closes; false when it did not by the deadline.
    bool AwaitClose(int timeoutMs);
    // Whether the peer closed (seen by a read).
    bool PeerClosed() const { return m_socket.PeerClosed(); }

    // Every frame received, in order.
    std::vector<Frame> const& Record() const { return m_record; }

private:
    // Reads what arrives until the deadline; false on close or time-out.
    bool Fill(int64_t deadlineMs);
    std::optional<Frame> Parse();

    StreamSocket m_socket;
    Bytes m_in;
    std::deque<Frame> m_waiting;
    std::vector<Frame> m_record;
};

}  // namespace wire
