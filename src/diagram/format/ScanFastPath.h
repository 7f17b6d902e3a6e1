// The common scan formats read without the scan walk: "%d" into integer
// outputs and "%f", "%e" or "%g" into real outputs, with blanks and plain
// bytes between them. Each gives the outputs and the bytes read that the
// walk gives, and each passes the format check.
#pragma once

#include <cstdint>

#include "diagram/format/FormatValueList.h"

class DSTM;

// The bytes read from text (length bytes) when the format is one of these,
// has one conversion per output and every conversion reads: the outputs are
// stored and word 0 of values cleared. -1 otherwise, with nothing stored
// (the walk then scans).
int32_t FastScan(unsigned char const* format, int32_t formatLength, unsigned char const* text, int32_t length,
                 int32_t count, FormatValueList* values, DSTM const* map, int32_t separator);
