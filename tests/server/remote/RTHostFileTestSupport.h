// Tails of the host's file and library requests: flattened paths as the
// engine flattens them, and the big-endian words around them.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "manager/numeric/ByteOrder.h"
#include "manager/path/AutoPath.h"
#include "manager/path/FlatPathRecord.h"
#include "manager/path/PathText.h"
#include "server/remote/commands/RTCommandHandlers.h"
#include "server/remote/connections/RTConnection.h"
#include "server/remote/packets/HTPPacket.h"
#include "wire/HTPClient.h"

namespace rthost {

using wire::Bytes;

inline void AppendWord(Bytes& b, uint32_t v) {
    for (int shift = 24; shift >= 0; shift -= 8)
        b.push_back(static_cast<uint8_t>(v >> shift));
}

inline void AppendLString(Bytes& b, std::string const& s) {
    AppendWord(b, static_cast<uint32_t>(s.size()));
    b.insert(b.end(), s.begin(), s.end());
}

// The path of the engine text flattened; empty when the text is no path.
inline Bytes FlatPath(std::string const& text) {
    AutoPath path;
    if (FTextToPath(text.data(), static_cast<int32_t>(text.size()), path.Var()) != mgNoErr)
        return {};
    Bytes out(static_cast<size_t>(FFlattenPath(path.Get(), nullptr)));
    FFlattenPath(path.Get(), out.data());
    return out;
}

inline uint32_t WordAt(Bytes const& b, size_t at) {
    uint32_t v = 0;
    for (size_t i = 0; i < 4; ++i)
        v |= uint32_t(b[at + i]) << (24 - 8 * i);
    return v;
}

// The arguments the dispatch gives a handler for the connection's received
// header and the tail.
inline RTCommandArgs ArgsOf(RTEmbConnection* conn, Bytes const& tail, uint32_t replyOpCode) {
    RTCommandArgs args;
    args.protocol = conn->m_zbCntxPtr;
    args.header = conn->receivedHeader;
    args.tail = tail.empty() ? nullptr : tail.data();
    args.tailSize = int32_t(tail.size());
    args.replyOpCode = replyOpCode;
    return args;
}

}  // namespace rthost
