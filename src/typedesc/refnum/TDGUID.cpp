/*
 * Orders, hashes and converts 16-byte GUIDs one field at a time, so the byte order of the struct
 * in memory does not matter. The flat pair works on raw bytes and the saved pair on a reader or
 * writer; within each pair both sides must keep the same field order and widths.
 */
#include "typedesc/refnum/TDGUID.h"

#include "manager/format/BinDataReader.h"
#include "manager/format/BinDataWriter.h"
#include "manager/numeric/ByteOrder.h"
#include "typedesc/core/descriptor/TDUtility.h"

_TDGUID const mEmptyGUID{};

namespace {

template <class T>
int32_t Order(T a, T b) {
    // Comparing avoids the overflow a subtraction could have, as with INT32_MIN and 1.
    return a < b ? -1 : a > b ? 1 : 0;
}

}  // namespace

int32_t CmpGUIDs(_TDGUID const& a, _TDGUID const& b) {
    if (int32_t const d = Order(a.data1, b.data1))
        return d;
    if (int32_t const d = Order(a.data2, b.data2))
        return d;
    if (int32_t const d = Order(a.data3, b.data3))
        return d;
    for (uint32_t i = 0; i < 8; ++i)
        if (int32_t const d = Order(a.data4[i], b.data4[i]))
            return d;
    return 0;
}

uint32_t HashGUID(_TDGUID const& guid) {
    // The 16-bit parts are sign-extended before the unsigned sum: parts 1, 2 and -1 give 2. Eight
    // zero bytes then rotate it by 1 + 2 + ... + 8 = 36 places, in effect 4, which gives 32.
    uint32_t h = static_cast<uint32_t>(guid.data1) + static_cast<uint32_t>(static_cast<int32_t>(guid.data2)) +
                 static_cast<uint32_t>(static_cast<int32_t>(guid.data3));
    for (uint32_t i = 0; i < 8; ++i)
        h = TDUtilityRotateLeft(h + guid.data4[i], i + 1);
    return h;
}

uint8_t* MakeFlatGUID(uint8_t* p, _TDGUID const& guid) {
    SetALong(p, guid.data1);
    SetAWord(p + 4, guid.data2);
    SetAWord(p + 6, guid.data3);
    for (uint32_t i = 0; i < 8; ++i)
        p[8 + i] = guid.data4[i];
    return p + 16;
}

void ReadFlatGUID(uint8_t const* p, _TDGUID* guid) {
    guid->data1 = GetALong(p);
    guid->data2 = static_cast<int16_t>(GetAWord(p + 4));
    guid->data3 = static_cast<int16_t>(GetAWord(p + 6));
    for (uint32_t i = 0; i < 8; ++i)
        guid->data4[i] = p[8 + i];
}

void FlattenGUIDForSaving(BinDataWriter* writer, _TDGUID const& guid) {
    writer->WriteI32(guid.data1);
    writer->WriteI16(guid.data2);
    writer->WriteI16(guid.data3);
    for (uint8_t const b : guid.data4)
        writer->WriteI8(static_cast<int8_t>(b));
}

void ConstructGUID(BinDataReader* reader, _TDGUID* guid) {
    guid->data1 = reader->ReadI32();
    guid->data2 = reader->ReadI16();
    guid->data3 = reader->ReadI16();
    for (uint8_t& b : guid->data4)
        b = static_cast<uint8_t>(reader->ReadI8());
}
