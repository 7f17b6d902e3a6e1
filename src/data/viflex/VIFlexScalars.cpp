/*
 * Maps scalar type codes and form tags to rows of two constant tables, and builds the descriptors
 * for the type codes. Neither lookup is the inverse of the other: codes 0x05 and 0x15 share tag
 * 0x0101, while tags 0x0300 and 0x0303 both give code 0x03. Index arrays filled at compile time
 * turn a code or tag into a row number, so a lookup is a range test and two array accesses. The
 * descriptors come from a table that the first call of VIFlexTypeOfCode fills.
 */
#include "data/viflex/VIFlexScalars.h"

#include <array>
#include <cstddef>
#include <iterator>

#include "data/core/DataBuiltInTDs.h"
#include "typedesc/TypeDescFamilies.h"
#include "typedesc/core/descriptor/TDFlatForm.h"

namespace {

constexpr FlexScalar kByCode[] = {
    {0x0100, 0x01, 1, 1, 1, false}, {0x0101, 0x05, 1, 1, 1, false}, {0x0101, 0x15, 1, 1, 1, false},
    {0x0102, 0x21, 1, 1, 1, true},  {0x0200, 0x02, 1, 2, 2, false}, {0x0200, 0x20, 1, 2, 2, false},
    {0x0201, 0x06, 1, 2, 2, false}, {0x0201, 0x16, 1, 2, 2, false}, {0x0300, 0x03, 1, 4, 4, false},
    {0x0301, 0x07, 1, 4, 4, false}, {0x0301, 0x17, 1, 4, 4, false}, {0x0302, 0x09, 1, 4, 4, false},
    {0x0302, 0x19, 1, 4, 4, false}, {0x0400, 0x04, 1, 8, 8, false}, {0x0401, 0x08, 1, 8, 8, false},
    {0x0402, 0x0A, 1, 8, 8, false}, {0x0402, 0x1A, 1, 8, 8, false}, {0x0403, 0x0C, 2, 4, 4, false},
    {0x0403, 0x1C, 2, 4, 4, false}, {0x0500, 0x0B, 1, 16, 8, false}, {0x0500, 0x1B, 1, 16, 8, false},
    {0x0501, 0x0D, 2, 8, 8, false}, {0x0501, 0x1D, 2, 8, 8, false}, {0x0600, 0x0E, 2, 16, 8, false},
    {0x0600, 0x1E, 2, 16, 8, false},
};

constexpr FlexScalar kByTag[] = {
    {0x0100, 0x01, 1, 1, 1, false}, {0x0101, 0x05, 1, 1, 1, false}, {0x0102, 0x21, 1, 1, 1, true},
    {0x0200, 0x02, 1, 2, 2, false}, {0x0201, 0x06, 1, 2, 2, false}, {0x0202, 0x20, 1, 2, 2, false},
    {0x0300, 0x03, 1, 4, 4, false}, {0x0303, 0x03, 1, 4, 4, false}, {0x0304, 0x03, 1, 4, 4, false},
    {0x0305, 0x03, 1, 4, 4, false}, {0x0306, 0x03, 1, 4, 4, false}, {0x0301, 0x07, 1, 4, 4, false},
    {0x0302, 0x09, 1, 4, 4, false}, {0x0400, 0x04, 1, 8, 8, false}, {0x0401, 0x08, 1, 8, 8, false},
    {0x0402, 0x0A, 1, 8, 8, false}, {0x0404, 0x0A, 1, 8, 8, false}, {0x0405, 0x0A, 1, 8, 8, false},
    {0x0406, 0x0A, 1, 8, 8, false}, {0x0403, 0x0C, 2, 4, 4, false}, {0x0500, 0x0B, 1, 16, 8, false},
    {0x0501, 0x0D, 2, 8, 8, false}, {0x0600, 0x0E, 2, 16, 8, false},
};

// Each code's row of kByCode, -1 for none: the writer asks per element.
constexpr int32_t kCodeCount = 0x22;
constexpr std::array<int8_t, kCodeCount> kRowOfCode = [] {
    std::array<int8_t, kCodeCount> rows{};
    rows.fill(-1);
    // Going down lets the first row win if a code stood twice. A row whose code is kCodeCount or
    // more would index past the array, which a constant expression refuses at compile time.
    for (std::size_t i = std::size(kByCode); i-- > 0;)
        rows[kByCode[i].code] = static_cast<int8_t>(i);
    return rows;
}();

// Each tag's row of kByTag, -1 for none, indexed by the tag's high byte (1 to
// 6) and low byte (0 to 7): the reader asks per element.
constexpr int32_t kTagHighs = 7;
// A tag with a low byte of 8 would fall into the slots of the next high byte, so such a row needs
// a larger kTagLows.
constexpr int32_t kTagLows = 8;
constexpr std::array<int8_t, kTagHighs * kTagLows> kRowOfTag = [] {
    std::array<int8_t, kTagHighs * kTagLows> rows{};
    rows.fill(-1);
    for (std::size_t i = std::size(kByTag); i-- > 0;)
        rows[(kByTag[i].tag >> 8) * kTagLows + (kByTag[i].tag & 0xFF)] = static_cast<int8_t>(i);
    return rows;
}();

}  // namespace

FlexScalar const* FlexScalarOfCode(int32_t code) {
    int32_t const row = code >= 0 && code < kCodeCount ? kRowOfCode[static_cast<std::size_t>(code)] : -1;
    return row < 0 ? nullptr : &kByCode[row];
}

FlexScalar const* FlexScalarOfTag(uint16_t tag) {
    uint32_t const high = tag >> 8;
    uint32_t const low = tag & 0xFF;
    // Tag 0x0304 has slot 3 * 8 + 4 = 28. Both bounds are needed: 0x0108 would otherwise reach
    // slot 16, which belongs to 0x0200.
    int32_t const row = high < kTagHighs && low < kTagLows ? kRowOfTag[high * kTagLows + low] : -1;
    return row < 0 ? nullptr : &kByTag[row];
}

TDR VIFlexTypeOfCode(int32_t code) {
    // Built once, for every code the reader gives; read without a lock after.
    static std::array<TDR, 0x40> const held = [] {
        std::array<TDR, 0x40> types;
        RegisterTypeDescFamilies();
        for (int32_t c = 0; c < 0x40; ++c) {
            bool const sized = c == 0x30 || c == 0x32 || c == 0x33;
            // A code passed over here keeps an empty descriptor.
            if (c != 0x00 && !sized && !FlexScalarOfCode(c))
                continue;
            // Code 0x30 gives 00 08 00 30 FF FF FF FF, all 8 bytes used; code 0x03 gives 00 04 00
            // 03, and the length passed leaves the rest out.
            uint8_t const flat[8] = {0x00, static_cast<uint8_t>(sized ? 8 : 4), 0x00, static_cast<uint8_t>(c),
                                     0xFF, 0xFF, 0xFF, 0xFF};
            types[static_cast<size_t>(c)] = TDRFromFlatTD(flat, sized ? 8 : 4, 0, 0);
        }
        return types;
    }();
    return code < 0 || code >= 0x40 ? TDR() : held[static_cast<size_t>(code)];
}

TDR VIFlexVariantTD() {
    return DataBuiltInTD(kBuiltInVariant);
}
