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

constexpr int32_t kLongNamesFrom = 8;

// The name's parts joined with ':'.
std::string Joined(CPStrList const& name) {
    std::string out;
    for (int32_t i = 0; i < name.Count(); ++i) {
        if (i)
            out += ':';
        if (ConstPStr const part = name.Get(i))
            out.append(reinterpret_cast<char const*>(part + 1), part[0]);
    }
    return out;
}

}  // namespace

MgErr SendGetVIRefRequest(ClientConnection* c, CPStrList const& name, Path_t** path, TDR const* type,
                          uint32_t options, LStr** password, uint32_t uniqueId) {
    int32_t const version = c->peerVersion;
    int32_t const oldForm = TSPeerOldForm(version);
    int32_t pathSize = 0;
    if (path) {
        TCPServerPacket counter;
        pathSize = counter.PutPath(path);
    }
    std::string const joined = path ? std::string() : Joined(name);
    // A long string of the joined name, for newer peers.
    std::vector<unsigned char> longName(sizeof(int32_t) + joined.size());
    auto* const lstr = reinterpret_cast<LStr*>(longName.data());
    int32_t const length = static_cast<int32_t>(joined.size());
    std::memcpy(&lstr->cnt, &length, sizeof length);
    std::memcpy(longName.data() + sizeof(int32_t), joined.data(), joined.size());
    unsigned char shortName[256] = {};
    shortName[0] = static_cast<unsigned char>(joined.size() < 255 ? joined.size() : 255);
    std::memcpy(shortName + 1, joined.data(), shortName[0]);
    TCPServerPacket packet;
    return TSSendReply(c, packet, kTSGetVIRefSend, uniqueId, [&](bool) {
        packet.PutLong(options);
        packet.PutLong(static_cast<uint32_t>(pathSize));
        if (path)
            packet.PutPath(path);
        else if (version >= kLongNamesFrom)
            packet.PutLStrPtr(lstr);
        else
            packet.PutPStr(shortName);
        packet.Align2();
        packet.PutTypeOrNone(type ? *type : TDR(), oldForm);
        if (password && *password)
            packet.PutLStrHandle(password);
        else
            packet.PutLong(0);
    });
}
