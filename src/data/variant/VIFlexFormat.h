// The VI flex-data form: a self-describing, little-endian form of a variant's
// contents. A blob is a u32 total (itself included, always even) and one
// item: its type description, then its value. Tags are u16: the top three
// bits the kind (0 type, 0x4000 record, 0x8000 bare marker), the low 13 the
// number.
#pragma once

#include <cstdint>
#include <type_traits>

#include "manager/numeric/ByteOrder.h"

namespace viflex {

// Writer and reader modes.
enum Mode : int32_t {
    kTypeMode = 0x8000,
    kValueMode = 0x4000,
    kPadMode = 0x2000,
    kNestedMode = 0x0100,
    kNoMarkerMode = 0x0080,
};

enum Tag : uint16_t {
    kVoidTag = 0x0001,
    kInt8Tag = 0x0100,
    kUInt8Tag = 0x0101,
    kBoolTag = 0x0102,
    kInt16Tag = 0x0200,
    kUInt16Tag = 0x0201,
    kBool16Tag = 0x0202,
    kInt32Tag = 0x0300,
    kUInt32Tag = 0x0301,
    kFloat32Tag = 0x0302,
    kEmptyTag = 0x0305,
    kInt64Tag = 0x0400,
    kUInt64Tag = 0x0401,
    kFloat64Tag = 0x0402,
    kComplex64Tag = 0x0403,
    kExtTag = 0x0500,
    kComplex128Tag = 0x0501,
    kString16Tag = 0x0502,
    kTimestampTag = 0x0504,
    kComplexExtTag = 0x0600,
    kArrayTag = 0x0800,
    kClusterTag = 0x0801,
    kStringTag = 0x0900,
    kVariantTag = 0x0902,
    kPictTag = 0x0904,
    kPathTag = 0x0905,
    kWideStringTag = 0x0A00,
    kAttrRecordTag = 0x4002,
    kAttrNameTag = 0x4003,
};

inline constexpr uint16_t kKindMask = 0xE000;
inline constexpr uint16_t kRecordKind = 0x4000;
inline constexpr uint16_t kMarkerKind = 0x8000;

// The deepest array the form carries.
inline constexpr int32_t kMaxDims = 31;

// The name of the waveform marker record, and the record without its
// trailing 16-bit flavour.
inline constexpr char kMDTName[] = "_QL_MDT";
inline constexpr int32_t kMDTNameLength = 7;
inline constexpr int32_t kMDTMarkerSize = 52;
inline constexpr uint8_t kMDTMarker[50] = {
    0x02, 0x40, 50, 0, 0, 0, 0x03, 0x40, 18, 0, 0, 0, 0x00, 0x09, 7, 0, 0, 0, '_', 'Q', 'L', '_', 'M',
    'D', 'T', 0, 0x01, 0x08, 2, 0, 6, 0, 0, 0, 0x00, 0x09, 6, 0, 0, 0, 0x00, 0x02, 3, 0, 0, 0, 'M', 'D', 'T', 0};

// The little-endian value of U's width at p, assembled inline by shifts.
template <class U>
inline U LoadLittle(uint8_t const* p) {
    if constexpr (sizeof(U) == 1) {
        return p[0];
    } else {
        using Half = std::conditional_t<sizeof(U) == 8, uint32_t, std::conditional_t<sizeof(U) == 4, uint16_t, uint8_t>>;
        return static_cast<U>(static_cast<U>(LoadLittle<Half>(p)) |
                              static_cast<U>(static_cast<U>(LoadLittle<Half>(p + sizeof(Half))) << (8 * sizeof(Half))));
    }
}
inline uint16_t LoadU16(uint8_t const* p) {
    return LoadLittle<uint16_t>(p);
}
inline uint32_t LoadU32(uint8_t const* p) {
    return LoadLittle<uint32_t>(p);
}
inline void StoreU16(uint8_t* p, uint16_t v) {
    kLittleEndianizer.Write2ByteVal(&v, p);
}
inline void StoreU32(uint8_t* p, uint32_t v) {
    kLittleEndianizer.Write4ByteVal(&v, p);
}

}  // namespace viflex
