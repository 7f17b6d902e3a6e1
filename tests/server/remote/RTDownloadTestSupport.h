// Tails of the host's download requests, written from the record layout
// alone: the 376 fixed bytes, then the six length-prefixed blocks, all
// big-endian.
#pragma once

#include <algorithm>
#include <array>
#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "manager/memory/MemoryManager.h"
#include "manager/path/PathText.h"

namespace rtdown {

using Bytes = std::vector<uint8_t>;

inline void PutWord(Bytes& b, size_t at, uint32_t v) {
    for (int i = 0; i < 4; ++i)
        b[at + size_t(i)] = uint8_t(v >> (24 - 8 * i));
}

inline void AppendWord(Bytes& b, uint32_t v) {
    b.resize(b.size() + 4);
    PutWord(b, b.size() - 4, v);
}

inline void AppendBlock(Bytes& b, Bytes const& block, std::optional<int32_t> length = {}) {
    AppendWord(b, uint32_t(length ? *length : int32_t(block.size())));
    b.insert(b.end(), block.begin(), block.end());
}

inline Bytes NameBytes(std::string const& s) {
    Bytes b(s.size() + 1, uint8_t(s.size()));
    std::copy(s.begin(), s.end(), b.begin() + 1);
    return b;
}

// The path's text, "" when it has none.
inline std::string PathText(Path_t** path) {
    LStrHandle text = nullptr;
    if (!path || FPathToDSString(path, &text) != mgNoErr || !text)
        return "";
    std::string const out(reinterpret_cast<char const*>((*text)->str), size_t((*text)->cnt));
    DSDisposeHandle(reinterpret_cast<UHandle>(text));
    return out;
}

struct DownloadTail {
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

    Bytes Build() const {
        Bytes b(376, 0);
        PutWord(b, 4, probeFlags);
        PutWord(b, 8, instrState);
        Bytes const n = NameBytes(name);
        std::copy(n.begin(), n.end(), b.begin() + 16);
        PutWord(b, 272, idWords[0]);
        PutWord(b, 276, idWords[1]);
        PutWord(b, 280, loadCopy);
        b[286] = uint8_t(windowBytes >> 8);
        b[287] = uint8_t(windowBytes);
        b[288] = uint8_t(debugFlags >> 8);
        b[289] = uint8_t(debugFlags);
        PutWord(b, 292, windowOpen);
        PutWord(b, 296, fpHeap);
        PutWord(b, 316, probeNode);
        PutWord(b, 320, probeNumber);
        PutWord(b, 324, signalChannel);
        PutWord(b, 336, uint32_t(signatureLength));
        std::copy(signature.begin(), signature.end(), b.begin() + 340);
        PutWord(b, 356, uint32_t(typeMapSignatureLength));
        std::copy(typeMapSignature.begin(), typeMapSignature.end(), b.begin() + 360);
        Bytes const* const blocks[] = {&image, &skipped, &received, &path, &panelData, &debugData};
        for (int i = 0; i < 6; ++i)
            AppendBlock(b, *blocks[i], lengthOverride[i]);
        return b;
    }
};

}  // namespace rtdown
