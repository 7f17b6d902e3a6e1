/*
 * Builds and sends the request that opens a VI reference on the other engine. The path's size or
 * the joined name is worked out first, then the body is written in the callback handed to
 * TSSendReply, where the field order is the wire order. The peer's version decides the form of the
 * name and of the type.
 */
#include "server/tcp/client/GetVIRefRequest.h"

#include <cstring>
#include <string>
#include <vector>

#include "manager/text/StringCPStr.h"
#include "server/tcp/client/ClientConnection.h"
#include "server/tcp/message/TCPServerPacket.h"
#include "server/tcp/message/TSBodyFields.h"
#include "server/tcp/connection/TSWritePump.h"

namespace {

// Peers from this version on get the name as a long string; older ones get a Pascal string.
constexpr int32_t kLongNamesFrom = 8;

}  // namespace

std::string JoinedName(CPStrList const& name) {
    std::string out;
    for (CPStrCursor part = name.Members(); !part.AtEnd(); part.Next()) {
        // No separator goes before the part with index 0: parts A and B give A:B, a lone A stays
        // A.
        if (part.Index())
            out += ':';
        // A member's byte 0 is its length and the text starts at byte 1, so no terminator is
        // needed.
        out.append(reinterpret_cast<char const*>(part.Member() + 1), part.Member()[0]);
    }
    return out;
}

int32_t PutLongText(TCPServerPacket& packet, std::string const& text) {
    std::vector<unsigned char> block(sizeof(int32_t) + text.size());
    auto* const lstr = reinterpret_cast<LStr*>(block.data());
    int32_t const length = static_cast<int32_t>(text.size());
    std::memcpy(&lstr->cnt, &length, sizeof length);
    std::memcpy(block.data() + sizeof(int32_t), text.data(), text.size());
    return packet.PutLStrPtr(lstr);
}

MgErr SendGetVIRefRequest(ClientConnection* c, CPStrList const& name, Path_t** path, TDR const* type,
                          uint32_t options, LStr** password, uint32_t uniqueId) {
    int32_t const version = c->peerVersion;
    int32_t const oldForm = TSPeerOldForm(version);
    int32_t pathSize = 0;
    if (path) {
        // The size precedes the path's bytes in the body, so a scratch packet takes the path first
        // just to learn it.
        TCPServerPacket counter;
        pathSize = counter.PutPath(path);
    }
    std::string const joined = path ? std::string() : JoinedName(name);
    unsigned char shortName[256] = {};
    // One length byte can count to 255 at most: a joined name of 300 bytes puts 255 here and its
    // first 255 bytes after it.
    shortName[0] = static_cast<unsigned char>(joined.size() < 255 ? joined.size() : 255);
    std::memcpy(shortName + 1, joined.data(), shortName[0]);
    TCPServerPacket packet;
    return TSSendReply(c, packet, kTSGetVIRefSend, uniqueId, [&](bool) {
        packet.PutLong(options);
        packet.PutLong(static_cast<uint32_t>(pathSize));
        if (path)
            packet.PutPath(path);
        else if (version >= kLongNamesFrom)
            PutLongText(packet, joined);
        else
            packet.PutPStr(shortName);
        // Text of odd length can leave the packet at an odd offset; the type has to start at an
        // even one.
        packet.Align2();
        packet.PutTypeOrNone(type ? *type : TDR(), oldForm);
        if (password && *password)
            packet.PutLStrHandle(password);
        else
            packet.PutLong(0);
    });
}
