// The scalar tags of the VI flex-data form and the descriptors the reader
// gives its items.
#pragma once

#include <cstdint>

#include "typedesc/core/descriptor/TDHandles.h"

// One scalar: its tag and type code, and per part (complex values have two)
// the bytes in the form (16 for an extended value) and in memory.
struct FlexScalar {
    uint16_t tag;
    uint8_t code;
    uint8_t parts;
    uint8_t flatBytes;
    uint8_t memBytes;
    bool boolean;
};

// The bytes of a cluster element that is a scalar entry alone: its length
// word and its tag.
inline constexpr uint32_t kFlexScalarEntryBytes = 6;

// The bytes of f's value in the form, a 1-byte value padded to 2 when padded.
inline uint32_t FlexValueBytes(FlexScalar const& f, bool padded) {
    return uint32_t{f.parts} * f.flatBytes + (padded && f.flatBytes == 1 ? 1 : 0);
}

// The writer's row for a type code; null for a code that is not a scalar.
FlexScalar const* FlexScalarOfCode(int32_t code);
// The reader's row for a tag; null for a tag it does not read as a scalar.
FlexScalar const* FlexScalarOfTag(uint16_t tag);

// count 1-byte values; a Boolean becomes 0 or trueByte.
inline void CopyByteRun(FlexScalar const& f, unsigned char const* src, unsigned char* dst, uint32_t count,
                        uint8_t trueByte) {
    for (uint32_t i = 0; i < count; ++i)
        dst[i] = f.boolean ? (src[i] ? trueByte : 0) : src[i];
}

// The plain descriptor of a type code the reader gives (numerics, Booleans,
// void, strings, paths, pictures); empty for others.
TDR VIFlexTypeOfCode(int32_t code);
TDR VIFlexVariantTD();

// The cursor moved up to the alignment of the type (data blocks and array
// elements start at addresses aligned for any type).
inline unsigned char* AlignedFor(TDR const& type, unsigned char* p) {
    auto const offset = static_cast<int32_t>(reinterpret_cast<uintptr_t>(p) & 15);
    return p + (type.AlignDatumCore(offset, 0) - offset);
}
