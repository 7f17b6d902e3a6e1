#include "SumCaller.h"

#include <cstring>
#include <vector>

#include "BlockingSockets.h"
#include "wire/VICall.h"

namespace {

constexpr uint32_t kOpenUid = 1;
constexpr uint32_t kFirstCallUid = 2;
constexpr int32_t kN = 10;
constexpr int32_t kSum = 55;

// The requests a road makes that are answered, and their answers' ids.
constexpr uint32_t kGreeting = 0, kGetVIRefSend = 3, kCallSend = 4;
constexpr uint32_t kGetVIRefReturn = 13, kCallReturn = 14;

wire::PathValue const kSumCallPath{0, {"c", "vis", "sumcall.vi"}};

std::vector<wire::Int32Connector> const kPane{{"N", false, kN}, {"Sum", true, 0}};

}  // namespace

bool SumCaller::Open(uint16_t port) {
    if (!m_client.Connect(kBenchLoopback, port, kSumCallWaitMs))
        return false;
    std::optional<wire::Frame> const hello = wire::HandshakeForCalls(m_client, kSumCallWaitMs);
    if (!hello || hello->header.error != 0 || hello->header.messageId != wire::kMsgGreetingReply)
        return false;
    wire::CallAnswer const open = wire::OpenForCalls(m_client, kOpenUid, kSumCallPath, kPane, kSumCallWaitMs);
    m_ref = open.ref;
    return open.answered && open.error == 0;
}

bool SumCaller::Call(uint32_t uid) {
    wire::CallAnswer const call = wire::CallRef(m_client, uid, m_ref, kPane, kSumCallWaitMs);
    return call.answered && call.error == 0 && call.outputs == std::vector<int32_t>{kSum};
}

bool SumCaller::Close() {
    return m_client.Release(wire::kMsgReleaseVIRef, m_ref) && m_client.Bye() && m_client.AwaitClose(kSumCallWaitMs);
}

bool SumCallRoad(uint16_t port) {
    SumCaller c;
    return c.Open(port) && c.Call(kFirstCallUid) && c.Close();
}

std::optional<SumCallReplies> RecordSumCallReplies(uint16_t port) {
    SumCaller c;
    if (!c.Open(port) || !c.Call(kFirstCallUid) || !c.Close())
        return std::nullopt;
    std::map<uint32_t, uint32_t> const answers{
        {wire::kMsgGreetingReply, kGreeting}, {kGetVIRefReturn, kGetVIRefSend}, {kCallReturn, kCallSend}};
    SumCallReplies replies;
    for (wire::Frame const& f : c.Client().Record()) {
        auto const request = answers.find(f.header.messageId);
        if (request != answers.end())
            replies[request->second] = wire::Message(f.header.error, f.header.messageId, f.header.uniqueId, f.body);
    }
    if (replies.size() != answers.size())
        return std::nullopt;
    return replies;
}

BlockingPeer::Handler ReplayOf(SumCallReplies replies) {
    return [replies](int32_t fd) {
        constexpr size_t kUidAt = 8;
        SumCallReplies own = replies;  // the connection's, its unique ids written in
        wire::Bytes header(wire::kVIServerHeaderSize);
        std::vector<char> body;
        for (;;) {
            if (!ReceiveAll(fd, reinterpret_cast<char*>(header.data()), int32_t(header.size())))
                return;
            wire::Reader r(header);
            std::optional<wire::VIServerHeader> const h = wire::DecodeHeader(r);
            if (!h || h->messageId == wire::kMsgBye || h->bodyLength > (1u << 20))
                return;
            body.resize(h->bodyLength);
            if (!ReceiveAll(fd, body.data(), int32_t(body.size())))
                return;
            if (h->messageId == wire::kMsgReleaseVIRef)
                continue;
            auto const reply = own.find(h->messageId);
            if (reply == own.end())
                return;
            std::memcpy(reply->second.data() + kUidAt, header.data() + kUidAt, 4);
            if (!SendAll(fd, reinterpret_cast<char const*>(reply->second.data()), int32_t(reply->second.size())))
                return;
        }
    };
}
