#include "server/remote/frontpanel/packet/FPPacket.h"

#include <cstring>

#include "manager/numeric/ByteOrder.h"
#include "manager/report/DebugStream.h"

static const char _rcsid_[] = "";

namespace {

constexpr char kSource[] = "server/FPProtocol";
constexpr uint32_t kImageDescriptorSize = 580;
constexpr int32_t kImageBlocks = 6;
constexpr int32_t kDebugImageBlocks = 9;

void Report(char const* text) {
    DebugStream(kSource, __LINE__, _rcsid_, kDPrintf) << text;
}

// One 32-bit word at p from big-endian to native or back; returns its
// native value.
uint32_t ConvertWord(uint8_t* p, FPOrder order) {
    uint32_t native = 0;
    if (order == FPOrder::kFromWire) {
        native = static_cast<uint32_t>(GetALong(p));
        std::memcpy(p, &native, sizeof native);
    } else {
        std::memcpy(&native, p, sizeof native);
        SetALong(p, static_cast<int32_t>(native));
    }
    return native;
}

bool IsImageMessage(uint32_t op) {
    return op == kFPDownloadVI || op == kFPServerOpenSubVI || op == kFPReserved59 || op == kFPServerInsertSubPanelVI ||
           op == kFPDownloadProbeVI || op == kFPServerDbgDownloadVI;
}

bool IsUnrecognized(uint32_t op) {
    return op > kFPLastOpCode || op == 32 || op == 36 || op == 118;
}

MgErr WalkImage(uint8_t* tail, uint32_t size, bool remoteDebug, FPOrder order) {
    if (size < kImageDescriptorSize) {
        Report("StandardizePacket: VI image shorter than its descriptor");
        return mgArgErr;
    }
    uint32_t at = kImageDescriptorSize;
    for (int32_t i = 0; i < (remoteDebug ? kDebugImageBlocks : kImageBlocks); ++i) {
        if (size - at < 4) {
            Report("StandardizePacket: VI image block past the tail");
            return mgArgErr;
        }
        uint32_t const length = ConvertWord(tail + at, order);
        at += 4;
        if (length > size - at) {
            Report("StandardizePacket: VI image block past the tail");
            return mgArgErr;
        }
        at += length;
    }
    return mgNoErr;
}

}  // namespace

bool FPPIsOpeningLine(char const* buffer, size_t length) {
    size_t const n = sizeof kFPPOpeningLine - 1;
    return buffer && length >= n && std::memcmp(buffer, kFPPOpeningLine, n) == 0;
}

void FPStandardizeHeader(FPPacketHeader* header) {
    for (uint32_t& word : header->w) {
        uint8_t bytes[4];
        std::memcpy(bytes, &word, sizeof bytes);
        word = static_cast<uint32_t>(GetALong(bytes));
    }
}

MgErr StandardizePacket(FPPacketHeader const& header, uint8_t* tail, uint32_t tailSize, bool remoteDebug,
                        FPOrder order) {
    uint32_t const op = header.OpCode();
    if (IsUnrecognized(op)) {
        Report("StandardizePacket: unrecognized op-code.");
        return mgNoErr;
    }
    if (op == kFPServerOpenReply && header.TailLength() != 0 && !tail) {
        Report("StandardizePacket: no err msg");
        return mgNoErr;
    }
    if (!IsImageMessage(op))
        return mgNoErr;
    if (!tail) {
        Report("StandardizePacket: no disk image info");
        return mgNoErr;
    }
    return WalkImage(tail, tailSize, remoteDebug, order);
}
