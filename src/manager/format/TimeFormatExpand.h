// Time formats made ready for the time text conversions: a "T" or "t"
// specifier, or a bare absolute-time format, becomes a plain time format in
// which "%c", "%X" and "%x" are the locale's own formats; and the default
// relative-time formats ("%H:%M:%S", "%M:%S", "%S" with the locale's time
// separator).
#pragma once

#include <cstdint>

#include "manager/report/MgErr.h"
#include "manager/text/ZBSubString.h"

class FormatSpecParser;

// The plain format of the specifier that spec is positioned on, or of the
// absolute-time format text when spec is null. For a "t" specifier without
// custom text the format follows the input text about to be scanned, or,
// when text is null, the value about to be written. out is set only when all
// went well; 1 for an unusable format or specifier.
int32_t GetExpandedTimeFormat(FormatSpecParser const* spec, ZBSubString const* text, ZBSubString* out,
                              double value);

// "%H" s "%M" s "%S" with the locale's time separator s.
MgErr LocaleClockFormat(ZBSubString* out);

// The relative-time format of as many separated parts as text has from
// *offset (0 when null), with spec's "#" flag and precision; *offset moves
// past what was stepped over.
int32_t RelTimeFormatFromText(ZBSubString const* text, int32_t* offset, FormatSpecParser const* spec,
                              ZBSubString* out);
// The relative-time format whose largest unit fits value.
int32_t RelTimeFormatFromValue(FormatSpecParser const* spec, ZBSubString* out, double value);
