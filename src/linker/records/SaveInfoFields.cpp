/*
 * Reads and writes the small field forms inside saved link records, and tests counts from the
 * stream before memory is set aside for them. SavedBytesLeft feeds SavedCountFits, which both list
 * readers call first. A refused count lands in the reader's own error, so callers must look there
 * as well as at the returned one.
 */
#include "linker/records/SaveInfoFields.h"

#include "manager/format/BinDataWriter.h"
#include "manager/text/StringCPStr.h"
#include "typedesc/core/descriptor/TDDataReader.h"

int64_t SavedBytesLeft(TDDataReader* reader) {
    InputBuf* const buffer = reader->GetBuffer();
    if (!buffer)
        return 0;
    int32_t const size = buffer->GetSize();
    if (size < 0)
        return -1;
    int64_t const left = int64_t(size) - int64_t(buffer->GetBytesRead());
    return left > 0 ? left : 0;
}

bool SavedCountFits(TDDataReader* reader, int64_t count, uint32_t itemSize) {
    if (reader->GetError())
        return false;
    int64_t const left = SavedBytesLeft(reader);
    // With 16 bytes left, 5 items of 4 bytes need 20 and are refused, while 4 just fit. An unknown
    // size (-1) lets every non-negative count through.
    if (count < 0 || (left >= 0 && count * int64_t(itemSize) > left)) {
        reader->SetError(kBadSavedCount);
        return false;
    }
    return true;
}

void WritePaddedPStr(BinDataWriter* writer, unsigned char const* s) {
    static unsigned char const kEmpty[1] = {0};
    writer->WritePStr(s ? s : kEmpty, 2);
}

void ReadPaddedPStr(TDDataReader* reader, unsigned char* dst) {
    reader->ReadPStr(dst, 2);
}

void WriteInt32List(BinDataWriter* writer, GenericList<int32_t> const& list) {
    int32_t const n = list.Size();
    writer->WriteI32(n);
    for (int32_t i = 0; i < n; ++i)
        writer->WriteI32(list[i]);
}

MgErr ReadInt32List(TDDataReader* reader, GenericList<int32_t>* list) {
    if (list)
        list->Clear();
    int32_t const n = reader->ReadI32();
    // A refused count returns no error here, because the reader already holds it.
    if (!SavedCountFits(reader, n, 4))
        return mgNoErr;
    // Room for all only when the stream's size bounds the count.
    if (list && SavedBytesLeft(reader) >= 0)
        if (MgErr const err = list->Reserve(n))
            return err;
    for (int32_t i = 0; i < n && !reader->GetError(); ++i) {
        int32_t const offset = reader->ReadI32();
        if (list)
            if (MgErr const err = list->Insert(offset, GenericList<int32_t>::kEnd))
                return err;
    }
    return mgNoErr;
}

MgErr ReadNameList(TDDataReader* reader, CPStrList* list) {
    // Each member takes at least its length byte, after the count's 4 bytes.
    uint8_t const* const count = reader->PeekBytes(4);
    int64_t const n = count ? reader->GetEndianizer().ReadALong(count) : 0;
    // The count was only peeked, so its 4 bytes are still among those left: 3 names need at least
    // 4 + 3 = 7. A negative count is passed unchanged so that it is refused.
    if (count && !SavedCountFits(reader, n < 0 ? n : n + 4, 1))
        return reader->GetError();
    return list->UnFlatten(reader);
}
