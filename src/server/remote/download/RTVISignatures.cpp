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
