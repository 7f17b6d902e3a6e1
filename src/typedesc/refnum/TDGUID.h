// The 16-byte GUIDs of automation classes: a signed 32-bit part, two signed
// 16-bit parts and eight bytes. Flat and saved forms hold them field by
// field, big-endian.
#pragma once

#include <cstdint>

class BinDataReader;
class BinDataWriter;

struct _TDGUID {
    int32_t data1 = 0;
    int16_t data2 = 0;
    int16_t data3 = 0;
    uint8_t data4[8] = {};
};

// The all-zero GUID: a GUID that is not held.
extern _TDGUID const mEmptyGUID;

// data1, data2 and data3 as signed values, then the eight bytes unsigned,
// the first that differs deciding: 1 when a's is greater, -1 when smaller, 0
// when all agree.
int32_t CmpGUIDs(_TDGUID const& a, _TDGUID const& b);
// The sum of the three parts, then each byte added and the sum rotated left
// by its place (1 to 8 bits); wraps at 32 bits.
uint32_t HashGUID(_TDGUID const& guid);

// The 16 flat bytes at p; the byte after them.
uint8_t* MakeFlatGUID(uint8_t* p, _TDGUID const& guid);
void ReadFlatGUID(uint8_t const* p, _TDGUID* guid);
// The saved form: int32, int16, int16 and eight bytes.
void FlattenGUIDForSaving(BinDataWriter* writer, _TDGUID const& guid);
void ConstructGUID(BinDataReader* reader, _TDGUID* guid);
