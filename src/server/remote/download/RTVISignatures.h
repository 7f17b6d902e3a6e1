// The signatures of the VIs that hosts downloaded, by VI: a download of a
// VI already in memory compares the host's signature with the one kept
// here. User-interface thread only.
#pragma once

#include <cstdint>
#include <map>

class VirtualInstrument;

struct RTVISignature {
    uint8_t bytes[16];
    uint32_t word;
};

extern std::map<VirtualInstrument*, RTVISignature> gRTCachedVISignaturesList;

// The kept signature, else the VI's own identifier in its flat form;
// false without a VI.
bool RTVISignatureOf(VirtualInstrument const* vi, uint8_t (&out)[16]);
// The VI's 16 bytes for its hierarchy digest: selector 0 its signature (as
// above), 1 its identifier; out is left as it is for another selector.
void VIDigestValue(VirtualInstrument const* vi, int32_t selector, unsigned char* out);
