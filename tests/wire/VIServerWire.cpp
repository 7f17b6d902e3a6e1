#include "wire/VIServerWire.h"

namespace wire {

Bytes EncodeHeader(VIServerHeader const& h) {
    return Writer().I32(h.error).U32(h.messageId).U32(h.uniqueId).U32(h.bodyLength).bytes();
}

std::optional<VIServerHeader> DecodeHeader(Reader& r) {
    VIServerHeader h;
    h.error = r.I32();
    h.messageId = r.U32();
    h.uniqueId = r.U32();
    h.bodyLength = r.U32();
    if (!r.Ok())
        return std::nullopt;
    return h;
}

Bytes Message(int32_t error, uint32_t messageId, uint32_t uniqueId, Bytes const& body) {
    Writer w;
    w.Raw(EncodeHeader({error, messageId, uniqueId, static_cast<uint32_t>(body.size())})).Raw(body);
    return w.bytes();
}

}  // namespace wire
