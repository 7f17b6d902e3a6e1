#include "server/remote/download/RTVISignatures.h"

#include <cstring>

#include "typedesc/refnum/TDGUID.h"
#include "vi/VirtualInstrument.h"

std::map<VirtualInstrument*, RTVISignature> gRTCachedVISignaturesList;

bool RTVISignatureOf(VirtualInstrument const* vi, uint8_t (&out)[16]) {
    if (!vi)
        return false;
    auto const found = gRTCachedVISignaturesList.find(const_cast<VirtualInstrument*>(vi));
    if (found != gRTCachedVISignaturesList.end()) {
        std::memcpy(out, found->second.bytes, sizeof out);
        return true;
    }
    MakeFlatGUID(out, vi->GetGUID());
    return true;
}

void VIDigestValue(VirtualInstrument const* vi, int32_t selector, unsigned char* out) {
    uint8_t value[16] = {};
    if (!vi || !out || (selector != 0 && selector != 1))
        return;
    if (selector == 0)
        RTVISignatureOf(vi, value);
    else
        MakeFlatGUID(value, vi->GetGUID());
    std::memcpy(out, value, sizeof value);
}
