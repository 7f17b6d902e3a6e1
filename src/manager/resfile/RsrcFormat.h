// The resource-file format: a 32-byte header, a data block of length-prefixed records padded to
// 4 bytes, and a map that indexes the records by four-character type, 32-bit id and optional
// name. The in-memory map is the stored map byte for byte; every field is big-endian and is read
// and written at its offset through the byte-order helpers.
//
//   map:        header copy (32), reserved (4), reserved (4), attributes (4), type-list offset
//               (4, always 52), name-list offset (4, 0 while nothing is named), type list ...
//   type list:  count - 1, then per type: code, reference count - 1, offset of its reference
//               list from the start of the type list
//   reference:  id, name offset (-1 none), attributes, data offset, slot (0 in files)
//   names:      Pascal strings, one per named resource, up to the end of the map
//
// The layout this system keeps and writes: type list at 52, reference lists right behind it in
// type order with ids ascending, names last. In memory the slot word of a reference holds the
// 1-based number of its loaded resource in its file's table, never an address.
#pragma once

#include <cstdint>

#include "manager/numeric/ByteOrder.h"
#include "manager/report/MgErr.h"
#include "manager/resfile/RsrcErrors.h"

namespace rsrc {

inline constexpr uint32_t kMagic = 0x52535243;  // "RSRC"
inline constexpr int32_t kMarker = 0x0D0A;
inline constexpr int32_t kVersion = 3;  // the version written
inline constexpr int32_t kHeaderSize = 32;
inline constexpr int32_t kDataStart = 32;  // where this system places the data block

// Header fields (also the first 32 bytes of the map).
inline constexpr int32_t kHMagic = 0;
inline constexpr int32_t kHMarker = 4;
inline constexpr int32_t kHVersion = 6;
inline constexpr int32_t kHFileType = 8;
inline constexpr int32_t kHCreator = 12;
inline constexpr int32_t kHMapOffset = 16;
inline constexpr int32_t kHMapSize = 20;
inline constexpr int32_t kHDataOffset = 24;
inline constexpr int32_t kHDataSize = 28;

// Map fields.
inline constexpr int32_t kMAttrs = 40;
inline constexpr int32_t kMTypeListOffset = 44;
inline constexpr int32_t kMNameListOffset = 48;
inline constexpr int32_t kMTypeList = 52;
inline constexpr int32_t kEmptyMapSize = 52;

inline constexpr int32_t kTypeEntrySize = 12;  // code, count - 1, list offset
inline constexpr int32_t kRefEntrySize = 20;   // id, name offset, attributes, data offset, slot
inline constexpr int32_t kRefId = 0;
inline constexpr int32_t kRefName = 4;
inline constexpr int32_t kRefAttrs = 8;
inline constexpr int32_t kRefData = 12;
inline constexpr int32_t kRefSlot = 16;

// Map attributes.
inline constexpr int32_t kMapReadOnly = 0x80;
inline constexpr int32_t kMapChanged = 0x20;
// Reference attributes.
inline constexpr int32_t kResChanged = 0x02;
inline constexpr int32_t kResProtected = 0x08;

inline uint32_t U32(uint8_t const* p) { return static_cast<uint32_t>(GetALong(p)); }
inline int32_t S32(uint8_t const* p) { return GetALong(p); }
inline void Put32(uint8_t* p, uint32_t v) { SetALong(p, static_cast<int32_t>(v)); }
inline void Put32(uint8_t* p, int32_t v) { SetALong(p, v); }

// Bytes a data record of n data bytes occupies: its length word, the data, padding to 4.
inline uint64_t RecordSize(uint64_t n) { return (n + 7) & ~uint64_t(3); }

enum class HeaderState { kInvalid, kValid, kTooNew };
// A header is "RSRC" with version 2 (any marker) or above 2 with marker 0x0D0A; from version 4
// on it is too new.
HeaderState CheckHeader(uint8_t const* header);
// Writes the header of a file with no map: version 3, map and data at 32, both empty.
void PutEmptyHeader(uint8_t* header, uint32_t creator, uint32_t type);
// The five identifying fields (magic, marker, version, type, creator) agree.
bool SameIdentity(uint8_t const* a, uint8_t const* b);

// Reading a map in the layout above. Offsets are from the start of the map block.
inline bool HoldsResources(uint8_t const* map) { return U32(map + kHMapSize) > uint32_t(kHeaderSize); }
inline int32_t TypeCount(uint8_t const* map) { return HoldsResources(map) ? S32(map + kMTypeList) + 1 : 0; }
inline int32_t TypeEntry(int32_t index) { return kMTypeList + 4 + kTypeEntrySize * index; }
inline uint32_t TypeCode(uint8_t const* map, int32_t index) { return U32(map + TypeEntry(index)); }
inline int32_t RefCount(uint8_t const* map, int32_t index) { return S32(map + TypeEntry(index) + 4) + 1; }
inline int32_t RefList(uint8_t const* map, int32_t index) {
    return kMTypeList + S32(map + TypeEntry(index) + 8);
}
inline int32_t NameListOffset(uint8_t const* map) { return S32(map + kMNameListOffset); }
// The name of the reference at entry, or null when it has none.
inline uint8_t const* EntryName(uint8_t const* map, int32_t entry) {
    const int32_t offset = S32(map + entry + kRefName);
    return offset < 0 ? nullptr : map + NameListOffset(map) + offset;
}
// Index of the type in the type list, or -1.
int32_t FindType(uint8_t const* map, uint32_t type);
// Entry offset of the id in the type's list, or -1 with the insertion entry in *insertAt.
int32_t FindId(uint8_t const* map, int32_t typeIndex, int32_t id, int32_t* insertAt = nullptr);
// Total references of all types.
int32_t TotalRefs(uint8_t const* map);

// Order of ids, as 32-bit signed values.
inline int32_t CompareIds(int32_t a, int32_t b) { return a < b ? -1 : a > b ? 1 : 0; }

}  // namespace rsrc

extern "C" {

// Sort order of two reference entries by their ids.
int32_t RsrcIDCompare(void const* a, void const* b);

}  // extern "C"
