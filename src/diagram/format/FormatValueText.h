// The text of one value under one specifier, and its padding and sign.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>

#include "manager/files/ByteStream.h"
#include "manager/report/MgErr.h"

class TDR;
struct FormatSpecifier;

struct FormatValueParams {
    int32_t separator;
    bool file;
};

struct FormatText {
    std::string text;
    // The value's own bytes when they are written as they are, instead of
    // text.
    std::string_view borrowed;
    bool isBorrowed = false;
    // A text rather than a number's: padded with blanks, as C pads "%05s",
    // whatever the pad flag, and never given a "+".
    bool isText = false;
    std::string unitLabel;
    bool hasUnitLabel = false;
};

// Whether the value formats as text by default ("%s"): strings, tags,
// substrings, paths and refnum tags.
bool IsFormatStringType(TDR const& td);

MgErr FormatValueText(FormatSpecifier const& spec, TDR const& td, void const* data, FormatValueParams const& params,
                      FormatText* out);

MgErr WritePadded(ByteStream& out, FormatSpecifier const& spec, FormatText const& text);
