// The field forms the saved link records share: padded Pascal strings, name
// lists and int32 lists, each count checked against the bytes left in the
// stream before anything is made for it.
#pragma once

#include <cstdint>

#include "manager/report/MgErr.h"
#include "manager/text/GenericList.h"

class BinDataWriter;
class CPStrList;
class TDDataReader;

// A count larger than the bytes that remain could hold, or negative.
inline constexpr MgErr kBadSavedCount = 74;

// The bytes the reader's buffer still holds; -1 when it cannot tell.
int64_t SavedBytesLeft(TDDataReader* reader);
// Whether count items of at least itemSize bytes each can follow; sets the
// reader's error (kBadSavedCount) when they cannot.
bool SavedCountFits(TDDataReader* reader, int64_t count, uint32_t itemSize);

// The length byte and the text, one zero byte after them when 1 + length is
// odd.
void WritePaddedPStr(BinDataWriter* writer, unsigned char const* s);
void ReadPaddedPStr(TDDataReader* reader, unsigned char* dst);

// An int32 count and that many int32.
void WriteInt32List(BinDataWriter* writer, GenericList<int32_t> const& list);
// Replaces the list's members; a null list skips them. The first error of
// the list (the reader keeps its own).
MgErr ReadInt32List(TDDataReader* reader, GenericList<int32_t>* list);

// An int32 count and that many Pascal strings; the count is checked first.
MgErr ReadNameList(TDDataReader* reader, CPStrList* list);
