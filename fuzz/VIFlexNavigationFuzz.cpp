// Walks arbitrary bytes as VI flex data with the navigation functions. The
// first two bytes are the record number looked for (little-endian, any
// value); the rest is the blob, in a copy of exactly that length. At every
// even offset a size stays inside the bytes and the next tag stands where
// the size says. From the item's start and from offsets spread over the
// blob, a record found is the one asked for with its body after its tag, and
// the type tag found after a length field lies inside the record that field
// measures. Odd offsets give nothing. When the reader takes the blob, the
// type tag of its item is reached by stepping over the records in front of
// it.
#include <cstddef>
#include <cstdint>
#include <vector>

#include "DataFuzzSupport.h"
#include "data/variant/VIFlexFormat.h"
#include "data/variant/ZbVariant.h"
#include "data/viflex/VIFlexDataReader.h"
#include "data/viflex/VIFlexNavigation.h"

namespace {

using Cursor = unsigned char const*;

bool Even(VIFlexBytes const& b, Cursor p) {
    return ((p - b.begin) & 1) == 0;
}

void CheckSizeAt(VIFlexBytes const& b, Cursor p) {
    auto const left = static_cast<size_t>(b.end - p);
    uint32_t const size = VIFlexDataItemSize(b, p);
    Check(size <= left);
    uint16_t tag = 0;
    Cursor const next = VIFlexDataNextTag(b, p, &tag);
    Check((next != nullptr) == (size > 0 && left - size >= 2 && Even(b, p + size)));
    Check(!next || (next == p + size && tag == viflex::LoadU16(next)));
}

// The walks over the records from p and from its length field.
void CheckWalksFrom(VIFlexBytes const& b, Cursor p, int32_t number) {
    auto const left = static_cast<size_t>(b.end - p);
    Cursor const record = VIFlexDataFindRecord(b, p, number);
    Check(!record || (record >= p && record + 2 <= b.end && Even(b, record) &&
                      viflex::LoadU16(record) == (viflex::kRecordKind | number)));
    Check(VIFlexDataFindRecordBody(b, p, number) == (record ? record + 2 : nullptr));
    if (left < 4)
        return;
    Cursor const type = VIFlexDataSkipRecords(b, p);
    Check(!type || (type >= p + 4 && Even(b, type) && (viflex::LoadU16(type) & viflex::kKindMask) == 0 &&
                    static_cast<size_t>(type + 2 - p) <= viflex::LoadU32(p)));
}

}  // namespace

extern "C" int ZbFuzzTestOneInput(uint8_t const* data, size_t size) {
    // A cluster's size walks its elements: sizes at every offset take work
    // that grows with the square of the bytes.
    if (size < 2 || size > (1u << 12) + 2)
        return 0;
    int32_t const number = data[0] | (data[1] << 8);
    std::vector<uint8_t> const blob(data + 2, data + size);
    VIFlexBytes const bytes{blob.data(), blob.data() + blob.size()};
    // The walks go on up to the end, so they start from a few dozen offsets.
    size_t const stride = 2 * (blob.size() / 128 + 1);
    for (size_t at = 0; at + 2 <= blob.size(); at += 2) {
        CheckSizeAt(bytes, bytes.begin + at);
        if (at % stride == 0 || at == 4)
            CheckWalksFrom(bytes, bytes.begin + at, number);
    }
    if (blob.size() >= 3) {
        Check(VIFlexDataItemSize(bytes, bytes.begin + 1) == 0);
        Check(VIFlexDataNextTag(bytes, bytes.begin + 1, nullptr) == nullptr);
        Check(VIFlexDataFindRecord(bytes, bytes.begin + 1, number) == nullptr);
    }
    ZbVariantPtr const v(NewZbVariant());
    Check(v != nullptr);
    if (ReadVIFlexDataIntoZbVariant(v.get(), blob.data(), blob.size(), false) != mgNoErr)
        return 0;
    Cursor p = bytes.begin + 4;
    uint16_t tag = viflex::LoadU16(p);
    while ((tag & viflex::kKindMask) != 0) {
        p = VIFlexDataNextTag(bytes, p, &tag);
        Check(p != nullptr);
    }
    return 0;
}

extern "C" int LLVMFuzzerInitialize(int*, char***) {
    return StartDataTarget();
}
