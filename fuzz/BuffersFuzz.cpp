// Reads arbitrary bytes through a memory input buffer with requests whose
// sizes come from the input, converting what it gets with every endianizer.
// A long-string input buffer over the same bytes hands out the same runs; one
// whose count claims more than its handle holds hands out nothing, and
// disposes of the string it was given.
#include <cmath>
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <cstring>

#include "FuzzSupport.h"
#include "manager/memory/InputBuf.h"
#include "manager/memory/MemoryManager.h"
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

// A long string of the bytes; its count claims `extra` bytes more than it holds.
LStrHandle StringOf(uint8_t const* data, uint32_t size, int32_t extra) {
    LStrHandle s = reinterpret_cast<LStrHandle>(DSNewHandle(uint32_t(sizeof(int32_t)) + size));
    if (!s)
        return nullptr;
    (*s)->cnt = int32_t(size) + extra;
    if (size)
        std::memcpy((*s)->str, data, size);
    return s;
}

}  // namespace

extern "C" int ZbFuzzTestOneInput(uint8_t const* data, size_t size) {
    EnsureZoneAndQuietReports();
    if (size < 1 || size > (1u << 20))
        return 0;
    // The first byte gives the number of requests (low bits) and whether the
    // string's count lies (0x80); each request size is one byte.
    size_t const requests = data[0] % 16;
    bool const lying = data[0] & 0x80;
    if (size < 1 + requests)
        return 0;
    uint8_t const* const sizes = data + 1;
    uint8_t const* const body = data + 1 + requests;
    uint32_t const bodySize = uint32_t(size - 1 - requests);
    MemInputBuf buf(body, bodySize);
    Check(buf.GetSize() == int32_t(bodySize));
    LStrHandle string = StringOf(body, bodySize, lying ? 8 : 0);
    if (!string)
        return 0;
    LStrInputBuf lbuf(&string);
    Check(string == nullptr);
    Check(lbuf.GetSize() == (lying ? -1 : int32_t(bodySize)));
    NativeEndianizer const native;
    for (size_t i = 0; i < requests; ++i) {
        MgErr err = 0;
        uint32_t got = 0;
        bool const withGot = sizes[i] & 0x80;
        uint32_t const n = sizes[i] & 0x3F;
        int32_t const peek = sizes[i] & 0x40;
        uint8_t const* p = buf.GetDataPointer(n, err, withGot ? &got : nullptr, peek);
        uint32_t const provided = p ? (withGot ? got : n) : 0;
        if (p && provided == 0)
            std::abort();
        Convert(kBigEndianizer, p, provided);
        Convert(kLittleEndianizer, p, provided);
        Convert(native, p, provided);

        MgErr lerr = 0;
        uint32_t lgot = 0;
        uint8_t const* q = lbuf.GetDataPointer(n, lerr, withGot ? &lgot : nullptr, peek);
        if (lying) {
            Check(q == nullptr);
        } else {
            Check((p == nullptr) == (q == nullptr) && lerr == err && lgot == got);
            Check(!p || std::memcmp(p, q, provided) == 0);
            Check(lbuf.GetBytesRead() == buf.GetBytesRead());
        }
    }
    // A string that lies stays with its buffer, which disposes of it.
    if (lying)
        return 0;
    LStrHandle back = lbuf.DetachLStr();
    MgErr err = 0;
    Check(lbuf.GetDataPointer(1, err, nullptr, 0) == nullptr && err != mgNoErr);
    DSDisposeHandle(reinterpret_cast<UHandle>(back));
    return 0;
}
