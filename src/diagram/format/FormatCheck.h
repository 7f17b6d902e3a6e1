// The format check of the format and scan nodes: each conversion against
// the type of the value it takes, and the default format of a value list.
#pragma once

#include <cstdint>

#include "diagram/format/FormatValueList.h"
#include "manager/report/LStr.h"
#include "manager/report/MgErr.h"

class DSTM;

// Check codes, returned negated by the nodes.
inline constexpr int32_t kFormatBadType = 81;
inline constexpr int32_t kFormatBadLetter = 82;
inline constexpr int32_t kFormatTooFewSpecs = 83;
inline constexpr int32_t kFormatTooManySpecs = 84;

// 0 or a check code; word 0 of values receives the 1-based number of the
// value concerned for 81 and 82.
int32_t CheckFormatSpecs(unsigned char const* format, int32_t length, int32_t count, FormatValueList* values,
                         DSTM const* map);

// "%s ", "%d ", "%f " or "%T " per value into the Pascal string out (room
// for 255 characters): 0, 81 for a value of no default conversion (word 0
// receives its 0-based position) or 84 when it would not fit.
int32_t BuildDefaultFormat(FormatValueList* values, DSTM const* map, int32_t count, unsigned char out[256]);

// The node's format: the checked format string, or the default format built
// in defaults when it is absent or empty. 0 or a check code.
int32_t NodeFormat(LStrHandle format, int32_t count, FormatValueList* values, DSTM const* map,
                   unsigned char defaults[256], unsigned char const** text, int32_t* length);
