#include "wire/VICall.h"

#include "wire/VIServerBodies.h"

namespace wire {

namespace {

constexpr uint8_t kFunctionKind = 0xF0;
constexpr uint16_t kOutputEntry = 0x100;
constexpr uint32_t kGetVIRefSend = 3;
constexpr uint32_t kCallSend = 4;
constexpr uint32_t kGetVIRefReturn = 13;
constexpr uint32_t kCallReturn = 14;

CallAnswer Answer(std::optional<Frame> const& f, uint32_t expectedId) {
    CallAnswer a;
    if (!f || f->header.messageId != expectedId)
        return a;
    a.answered = true;
    a.error = f->header.error;
    return a;
}

}  // namespace

Bytes Int32PaneTD(std::vector<Int32Connector> const& pane) {
    Writer w;
    w.U16(0).U8(0).U8(kFunctionKind).U16(static_cast<uint16_t>(pane.size())).U16(0);
    for (Int32Connector const& c : pane)
        w.U16(c.output ? kOutputEntry : 0);
    for (std::size_t i = 0; i < pane.size(); ++i)
        w.Raw(OldFormTD(Int32()));
    w.PatchU16(0, static_cast<uint16_t>(w.size()));
    return w.bytes();
}

std::optional<Frame> HandshakeForCalls(VIServerClient& c, int timeoutMs) {
    if (!c.Greet(kCallPeerVersion, GreetingBody(kCallPeerVersion)))
        return std::nullopt;
    return c.Receive(timeoutMs);
}

CallAnswer OpenForCalls(VIServerClient& c, uint32_t uid, PathValue const& path,
                        std::vector<Int32Connector> const& pane, int timeoutMs) {
    Bytes const flatPath = FlatPath(path);
    Writer w;
    w.U32(0).I32(static_cast<int32_t>(flatPath.size())).Raw(flatPath).Align2().Raw(Int32PaneTD(pane));
    if (!c.Send(0, kGetVIRefSend, uid, w.bytes()))
        return {};
    std::optional<Frame> const f = c.AwaitUid(uid, timeoutMs);
    CallAnswer a = Answer(f, kGetVIRefReturn);
    if (a.answered && a.error == 0) {
        Reader r(f->body);
        std::optional<GetVIRefReply> const reply = DecodeGetVIRefReply(r);
        if (reply)
            a.ref = reply->ref;
        else
            a.answered = false;
    }
    return a;
}

CallAnswer CallRef(VIServerClient& c, uint32_t uid, uint32_t ref, std::vector<Int32Connector> const& pane,
                   int timeoutMs) {
    std::vector<CallEntry> entries(pane.size());
    for (std::size_t i = 0; i < pane.size(); ++i) {
        entries[i].output = pane[i].output;
        entries[i].wanted = pane[i].output;
        if (!pane[i].output) {
            entries[i].type = Int32();
            entries[i].value = Num(pane[i].value);
        }
    }
    if (!c.Send(0, kCallSend, uid, EncodeCall(static_cast<int32_t>(kCallPeerVersion), ref, entries)))
        return {};
    std::optional<Frame> const f = c.AwaitUid(uid, timeoutMs);
    CallAnswer a = Answer(f, kCallReturn);
    if (!a.answered || a.error != 0)
        return a;
    Reader r(f->body);
    auto const outputs = DecodeCallReply(r, static_cast<int32_t>(kCallPeerVersion), pane.size());
    if (!outputs || outputs->size() != pane.size()) {
        a.answered = false;
        return a;
    }
    for (std::size_t i = 0; i < pane.size(); ++i) {
        if (!pane[i].output)
            continue;
        if (!(*outputs)[i].value) {
            a.answered = false;
            return a;
        }
        a.outputs.push_back(static_cast<int32_t>((*outputs)[i].value->number));
    }
    return a;
}

}  // namespace wire
