// Walks arbitrary tails as the VI images clients send: the packet's
// standardization, then the descriptor and block walk of the load. Input:
// a mode byte (bit 0: a debugging connection), then the tail. Every block
// the walk keeps lies inside the tail.
#include <cstddef>
#include <cstdint>
#include <vector>

#include "FuzzSupport.h"
#include "server/remote/frontpanel/packet/FPPacket.h"
#include "server/remote/frontpanel/message/FPVIImage.h"

namespace {

void Inside(FPByteSpan const& span, std::vector<uint8_t> const& tail) {
    if (!span.data)
        return;
    Check(span.data >= tail.data() && span.size <= tail.size() &&
          static_cast<size_t>(span.data - tail.data()) <= tail.size() - span.size);
}

}  // namespace

extern "C" int ZbFuzzTestOneInput(uint8_t const* data, size_t size) {
    EnsureZoneAndQuietReports();
    if (size == 0)
        return 0;
    bool const debug = (data[0] & 1) != 0;
    std::vector<uint8_t> tail(data + 1, data + size);
    FPPacketHeader header{};
    header.w[kFPWordOpCode] = kFPDownloadVI;
    header.w[kFPWordTailLength] = static_cast<uint32_t>(tail.size());
    MgErr const standard = StandardizePacket(header, tail.empty() ? nullptr : tail.data(),
                                             static_cast<uint32_t>(tail.size()), debug, FPOrder::kFromWire);
    FPVIImage image;
    MgErr const walked = FPPParseVIImage(tail.data(), static_cast<uint32_t>(tail.size()), debug, &image);
    // A tail the read accepts is one the walk accepts.
    if (standard == mgNoErr && !tail.empty())
        Check(walked == mgNoErr);
    if (walked == mgNoErr) {
        Inside(image.code, tail);
        Inside(image.path, tail);
        Inside(image.panelData, tail);
    }
    return 0;
}
