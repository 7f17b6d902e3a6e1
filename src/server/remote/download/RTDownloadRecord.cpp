#include "server/remote/download/RTDownloadRecord.h"

#include <cstring>
#include <initializer_list>

#include "manager/numeric/ByteOrder.h"

namespace {

enum : int32_t {
    kProbeFlags = 4,
    kInstrState = 8,
    kName = 16,
    kIdWords = 272,
    kLoadCopy = 280,
    kWindowBytes = 286,
    kDebugFlags = 288,
    kWindowOpen = 292,
    kFPHeap = 296,
    kProbeNode = 316,
    kProbeNumber = 320,
    kSignalChannel = 324,
    kSignature = 336,
    kTypeMapSignature = 356,
};

uint32_t Word(uint8_t const* p, int32_t at) {
    return static_cast<uint32_t>(GetALong(p + at));
}

uint8_t LowByteOfHalf(uint8_t const* p, int32_t at) {
    return p[at + 1];
}

// A 16-byte signature block: its bytes are taken only when its length says 16.
bool ReadSignature(uint8_t const* p, int32_t at, uint8_t* out) {
    if (static_cast<int32_t>(Word(p, at)) != kDownloadSignatureSize)
        return false;
    std::memcpy(out, p + at + 4, kDownloadSignatureSize);
    return true;
}

}  // namespace

MgErr ReadLengthBlock(uint8_t const* buf, int32_t size, int32_t* at, RTBlock* block) {
    if (*at < 0 || size - *at < 4)
        return kDownloadRecordErr;
    int32_t const length = static_cast<int32_t>(Word(buf, *at));
    if (length < 0 || length > size - *at - 4)
        return kDownloadRecordErr;
    block->data = buf + *at + 4;
    block->size = length;
    *at += 4 + length;
    return mgNoErr;
}

MgErr ReadDownloadRecord(uint8_t const* tail, int32_t tailSz, RTDownloadRecord* rec) {
    *rec = RTDownloadRecord{};
    if (!tail || tailSz < kDownloadFixedSize)
        return kDownloadRecordErr;
    rec->probeFlags = Word(tail, kProbeFlags);
    rec->instrState = Word(tail, kInstrState);
    std::memcpy(rec->name, tail + kName, sizeof rec->name);
    rec->idWords[0] = Word(tail, kIdWords);
    rec->idWords[1] = Word(tail, kIdWords + 4);
    rec->loadCopy = Word(tail, kLoadCopy);
    rec->windowBytes = LowByteOfHalf(tail, kWindowBytes);
    rec->debugFlags = LowByteOfHalf(tail, kDebugFlags);
    rec->windowOpen = tail[kWindowOpen + 3];
    rec->fpHeap = Word(tail, kFPHeap);
    rec->probeNode = Word(tail, kProbeNode);
    rec->probeNumber = Word(tail, kProbeNumber);
    rec->signalChannel = Word(tail, kSignalChannel);
    rec->signatureOk = ReadSignature(tail, kSignature, rec->signature);
    rec->typeMapSignatureOk = ReadSignature(tail, kTypeMapSignature, rec->typeMapSignature);
    int32_t at = kDownloadFixedSize;
    for (RTBlock* block : {&rec->image, &rec->skipped, &rec->received, &rec->path, &rec->panelData, &rec->debugData})
        if (MgErr const err = ReadLengthBlock(tail, tailSz, &at, block))
            return err;
    return mgNoErr;
}
