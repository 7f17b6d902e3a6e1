// The tail of a host's VI download request (kOpDownLoad), written from the
// record layout alone: the 376 fixed bytes, then the six length-prefixed
// blocks (image, skipped, received, path, panel data, debug data), all
// big-endian.
#pragma once

#include <array>
#include <cstdint>
#include <optional>
#include <string>

#include "wire/WireBytes.h"

namespace wire {

struct HTPDownloadTail {
    std::string name = "sum.vi";
    uint32_t probeFlags = 0;
    uint32_t instrState = 0;
    uint32_t idWords[2] = {};
    uint32_t loadCopy = 0;
    uint16_t windowBytes = 0;
    uint16_t debugFlags = 0;
    uint32_t windowOpen = 0;
    uint32_t fpHeap = 0;
    uint32_t probeNode = 0;
    uint32_t probeNumber = 0;
    uint32_t signalChannel = 0;
    int32_t signatureLength = 16;
    std::array<uint8_t, 16> signature = {1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11, 12, 13, 14, 15, 16};
    int32_t typeMapSignatureLength = 16;
    std::array<uint8_t, 16> typeMapSignature = {};
    Bytes image, skipped, received, path, panelData, debugData;
    // A length written in place of a block's own (by block number 0 to 5).
    std::optional<int32_t> lengthOverride[6];

    Bytes Build() const;
};

}  // namespace wire
