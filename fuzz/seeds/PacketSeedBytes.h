// The bytes a VI-server packet writer makes of a body: one pass to size the
// packet, one to fill it.
#pragma once

#include <functional>

#include "SeedCorpus.h"
#include "manager/memory/MemoryManager.h"
#include "server/tcp/message/TCPServerPacket.h"

inline Bytes PacketBytes(std::function<void(TCPServerPacket&)> const& body) {
    TCPServerPacket packet;
    body(packet);
    if (packet.AllocatePacket())
        return {};
    body(packet);
    int32_t const size = packet.GetSize();
    unsigned char* const data = packet.ReleasePacket();
    Bytes out(data, data + size);
    DSDisposePtr(data);
    return out;
}
