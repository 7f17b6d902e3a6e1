// Two-pass writing of a VI-server message for the tests, and bodies in
// handles for the reader.
#pragma once

#include <gtest/gtest.h>

#include <cstdint>
#include <cstring>
#include <functional>
#include <vector>

#include "data/mutation/TypeMutation.h"
#include "data/support/DataServicesScope.h"
#include "manager/memory/MemoryManager.h"
#include "server/tcp/message/TCPPacketInflateHelper.h"
#include "server/tcp/message/TCPServerPacket.h"
#include "wire/WireBytes.h"

// The data services with the conversion of older descriptors, as the
// engine installs them.
class PacketServicesScope {
public:
    PacketServicesScope() { InstallTypeMutationServices(); }

private:
    DataServicesScope m_data;
};

// The bytes of a message: the header (error 0, the id, unique id 7, the
// body length) and the body the calls write, in both passes.
inline wire::Bytes WriteMessage(uint32_t messageId, std::function<void(TCPServerPacket&)> const& body) {
    TCPServerPacket packet;
    auto pass = [&] {
        packet.PutLong(0);
        packet.PutLong(messageId);
        packet.PutLong(7);
        packet.PutLong(static_cast<uint32_t>(packet.GetSize() - 16));
        body(packet);
    };
    pass();
    EXPECT_EQ(packet.AllocatePacket(), mgNoErr);
    pass();
    int32_t const size = packet.GetSize();
    unsigned char* const data = packet.ReleasePacket();
    wire::Bytes out(data, data + size);
    DSDisposePtr(data);
    return out;
}

// The body of a message written by the calls, without its header.
inline wire::Bytes WriteBody(std::function<void(TCPServerPacket&)> const& body) {
    wire::Bytes const all = WriteMessage(0, body);
    return wire::Bytes(all.begin() + 16, all.end());
}

// A handle holding the bytes, disposed with the holder.
class BodyHandle {
public:
    explicit BodyHandle(wire::Bytes const& bytes) : m_handle(DSNewHandle(static_cast<uint32_t>(bytes.size()))) {
        if (!bytes.empty())
            std::memcpy(*m_handle, bytes.data(), bytes.size());
    }
    ~BodyHandle() { DSDisposeHandle(m_handle); }
    BodyHandle(BodyHandle const&) = delete;
    BodyHandle& operator=(BodyHandle const&) = delete;
    DSHandle get() const { return m_handle; }

private:
    DSHandle m_handle;
};
