// The one sizing table of flat identities (a 16-bit kind, then a body by
// kind), as the type layer writes them inside flat refnum descriptors.
#pragma once

#include <cstdint>

// The last version whose kind-8 identities hold the contained type right
// after the class id.
inline constexpr uint32_t kLastOldZBObjRIDoVersion = 0x08002126;

// The identity kinds whose body the sizing table knows by layout.
inline constexpr int32_t kZBObjRIDoKind = 8;
inline constexpr int32_t kEventRegRIDoKind = 23;
inline constexpr int32_t kDotNetRIDoKind = 24;
inline constexpr int32_t kIODriverRIDoKind = 2000;

// Kind-8 flag bits: a strict type follows, a class-name list follows.
inline constexpr uint32_t kZBObjStrictTypeFlag = 0x1;
inline constexpr uint32_t kZBObjClassNamesFlag = 0x2;
// .NET flag bits that say the two names follow.
inline constexpr uint32_t kDotNetNamesMask = 0x00F0;
// .NET flag bits of the refnum class, one for each name that follows: the
// assembly name, then the type name.
inline constexpr uint32_t kDotNetAssemblyFlag = 0x0001;
inline constexpr uint32_t kDotNetTypeNameFlag = 0x0002;

// The kinds sized as two padded Pascal strings: 20, 21, 29 and 2000.
bool IsUserDefinedRIDoKind(int32_t kind);
// The kinds whose body is a contained flat descriptor: 1, 17, 18, 25, 33.
bool IsContainerRIDoKind(int32_t kind);
// The kinds written as the kind word alone.
bool IsBasicRIDoKind(int32_t kind);

// Where the contained descriptor of a container identity starts, from the
// kind word: 2, or 4 after a placeholder word too small for a descriptor size.
uint32_t FlatRIDoContainedOffset(uint8_t const* block, uint32_t avail);

// The bytes of the identity at block, of data of that version (0 the
// current), its kind word included; -1 when it does not lie whole within the
// avail bytes there.
int32_t FlatRIDoSize(uint8_t const* block, uint32_t avail, uint32_t version);
