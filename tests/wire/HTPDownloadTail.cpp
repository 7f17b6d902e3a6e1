#include "wire/HTPDownloadTail.h"

#include <algorithm>

namespace wire {

namespace {

constexpr size_t kFixedBytes = 376;

void PutWord(Bytes& b, size_t at, uint32_t v) {
    for (int i = 0; i < 4; ++i)
        b[at + size_t(i)] = uint8_t(v >> (24 - 8 * i));
}

void PutHalf(Bytes& b, size_t at, uint16_t v) {
    b[at] = uint8_t(v >> 8);
    b[at + 1] = uint8_t(v);
}

}  // namespace

Bytes HTPDownloadTail::Build() const {
    Bytes b(kFixedBytes, 0);
    PutWord(b, 4, probeFlags);
    PutWord(b, 8, instrState);
    b[16] = uint8_t(std::min<size_t>(name.size(), 255));
    std::copy_n(name.begin(), b[16], b.begin() + 17);
    PutWord(b, 272, idWords[0]);
    PutWord(b, 276, idWords[1]);
    PutWord(b, 280, loadCopy);
    PutHalf(b, 286, windowBytes);
    PutHalf(b, 288, debugFlags);
    PutWord(b, 292, windowOpen);
    PutWord(b, 296, fpHeap);
    PutWord(b, 316, probeNode);
    PutWord(b, 320, probeNumber);
    PutWord(b, 324, signalChannel);
    PutWord(b, 336, uint32_t(signatureLength));
    std::copy(signature.begin(), signature.end(), b.begin() + 340);
    PutWord(b, 356, uint32_t(typeMapSignatureLength));
    std::copy(typeMapSignature.begin(), typeMapSignature.end(), b.begin() + 360);
    Writer blocks;
    Bytes const* const all[] = {&image, &skipped, &received, &path, &panelData, &debugData};
    for (int i = 0; i < 6; ++i)
        blocks.I32(lengthOverride[i] ? *lengthOverride[i] : int32_t(all[i]->size())).Raw(*all[i]);
    b.insert(b.end(), blocks.bytes().begin(), blocks.bytes().end());
    return b;
}

}  // namespace wire
