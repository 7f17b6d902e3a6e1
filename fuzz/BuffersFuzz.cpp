// Reads arbitrary bytes through a memory input buffer with requests whose
// sizes come from the input, converting what it gets with every endianizer.
#include <cmath>
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <cstring>

#include "manager/memory/InputBuf.h"
#include "manager/numeric/ByteOrder.h"

namespace {

// An extended value read back after writing it must not change.
void CheckExtended(Endianizer const& e, uint8_t const* p) {
    double d, again;
    uint8_t image[16];
    e.ReadExtVal(p, &d);
    e.WriteExtVal(&d, image);
    e.ReadExtVal(image, &again);
    if (std::isnan(d) ? !std::isnan(again) : std::memcmp(&d, &again, sizeof d) != 0)
        std::abort();
}

void Convert(Endianizer const& e, uint8_t const* p, uint32_t n) {
    uint8_t out[16];
    if (n >= 2)
        e.Read2ByteVal(p, out);
    if (n >= 4)
        e.Read4ByteVal(p, out);
    if (n >= 8)
        e.Read8ByteVal(p, out);
    if (n >= 16) {
        e.Read16ByteVal(p, out);
        CheckExtended(e, p);
    }
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(uint8_t const* data, size_t size) {
    if (size < 1)
        return 0;
    // The first byte gives the number of requests; each request size is one byte.
    size_t const requests = data[0] % 16;
    if (size < 1 + requests)
        return 0;
    uint8_t const* const sizes = data + 1;
    MemInputBuf buf(data + 1 + requests, uint32_t(size - 1 - requests));
    NativeEndianizer const native;
    for (size_t i = 0; i < requests; ++i) {
        MgErr err = 0;
        uint32_t got = 0;
        bool const withGot = sizes[i] & 0x80;
        uint32_t const n = sizes[i] & 0x3F;
        uint8_t const* p = buf.GetDataPointer(n, err, withGot ? &got : nullptr, sizes[i] & 0x40);
        uint32_t const provided = p ? (withGot ? got : n) : 0;
        if (p && provided == 0)
            std::abort();
        Convert(kBigEndianizer, p, provided);
        Convert(kLittleEndianizer, p, provided);
        Convert(native, p, provided);
    }
    return 0;
}
