// Swaps arbitrary outgoing packets for a little-endian host. Input: the
// op-code (2 bytes, big-endian), then the packet, whose op-code word it
// replaces. Nothing outside the header and the tail present changes, the
// fixed header words are reversed, and the answer is 0 or 1.
#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <vector>

#include "FuzzSupport.h"
#include "manager/numeric/ByteOrder.h"
#include "server/remote/packets/HTPEndianize.h"
#include "server/remote/packets/HTPPacket.h"

extern "C" int ZbFuzzTestOneInput(uint8_t const* data, size_t size) {
    EnsureZoneAndQuietReports();
    if (size < 2 || size > 0x20000)
        return 0;
    std::vector<uint8_t> packet(data + 2, data + size);
    if (packet.size() >= kHTPHeaderSize)
        SetALong(packet.data() + kHTPOpCode, int32_t(uint32_t(data[0]) << 8 | data[1]));
    std::vector<uint8_t> const before = packet;
    MgErr const err = EndianizePacket(packet.data(), packet.size());
    Check(err == mgNoErr || err == mgArgErr);
    if (before.size() < kHTPHeaderSize) {
        Check(err == mgArgErr && packet == before);
        return 0;
    }
    int32_t const tailSz = GetALong(before.data() + kHTPTailSize);
    size_t const end = kHTPHeaderSize + std::min(tailSz > 0 ? size_t(tailSz) : 0, before.size() - kHTPHeaderSize);
    Check(std::equal(packet.begin() + std::ptrdiff_t(end), packet.end(), before.begin() + std::ptrdiff_t(end)));
    for (size_t at : {0, 4, 8, 12, 16, 20, 24, 28, 32, 96})
        for (size_t i = 0; i < 4; ++i)
            Check(packet[at + i] == before[at + 3 - i]);
    return 0;
}
