// The format engine: values as text under a format string of conversion
// specifiers, written into a byte stream. List mode (count > 0) takes the
// values from value-list pairs described by a type map; single-value mode
// (count 0) formats one value of a given descriptor with the first
// specifier.
#pragma once

#include <cstdint>

#include "diagram/format/FormatValueList.h"
#include "manager/files/ByteStream.h"
#include "manager/report/LStr.h"
#include "manager/report/MgErr.h"

class DSTM;
class TDR;

inline constexpr int32_t kMaxFormatPrecision = 63;

// The text that fits a local buffer of this size is formatted there first.
inline constexpr int32_t kFormatLocalText = 512;

// What the engine formats: td and data in single-value mode, pairs, count
// and map in list mode.
struct FormatInput {
    TDR const* td = nullptr;
    void const* data = nullptr;
    FormatValuePair const* pairs = nullptr;
    int32_t count = 0;
    DSTM const* map = nullptr;
};

// Bytes written, or -1 with the error in *status (cleared first; may be
// null). fileFlag writes line feeds as the platform's end of line.
int32_t FormatToStream(FormatInput const& in, unsigned char const* format, int32_t formatLength, ByteStream& stream,
                       MgErr* status, int32_t fileFlag);

// The bytes FormatToStream writes in string mode for the same inputs, never
// fewer; -1 when the walk itself fails.
int32_t FormatSizeBound(FormatInput const& in, unsigned char const* format, int32_t formatLength);

// One value formatted into buffer; the end of the text, or buffer on error.
unsigned char* FormatValueToBuffer(TDR const& td, void const* data, unsigned char const* format, int32_t formatLength,
                                   unsigned char* buffer, int32_t bufferSize);

// *result becomes the prefix followed by the value formatted with format
// ("%s" for strings, "%g" otherwise when there is none).
MgErr FormatAppend(int32_t prefixLength, unsigned char const* prefix, TDR const& td, void const* data,
                   int32_t formatLength, unsigned char const* format, LStrHandle* result);

// *result becomes the prefix followed by the n bytes of text. The prefix
// may lie in the result itself, which can move as it grows.
MgErr PlaceFormattedText(int32_t prefixLength, unsigned char const* prefix, unsigned char const* text, int32_t n,
                         LStrHandle* result);

extern "C" {

MgErr FormatConcat(int32_t prefixLength, unsigned char const* prefix, DSTM const* map, int32_t typeIndex, void* data,
                   int32_t formatLength, unsigned char const* format, LStrHandle* result);

}  // extern "C"
