// Spreadsheet strings: arrays of any rank to delimited text tables and
// back, with a header line before each 2-D page of three or more dimensions.
#pragma once

#include <cstdint>

#include "manager/memory/MemoryManager.h"
#include "manager/report/LStr.h"
#include "manager/report/MgErr.h"

class DSTM;

// A view of array data: the first element, then per dimension its count and
// its byte stride.
struct SpreadsheetSubArray {
    unsigned char* data;
    int32_t pairs[2];
};

extern "C" {

// *result becomes the table of the array, each element formatted with the
// format and followed by the delimiter, or the end of line at a row's end.
MgErr ArrayToTable(SpreadsheetSubArray const* array, DSTM const* map, int32_t typeIndex, int32_t formatLength,
                   unsigned char const* format, LStrHandle* result, int32_t delimiterLength,
                   unsigned char const* delimiter);
// *result becomes the array the table holds, every cell scanned with the
// format. With multiple set, delimiter is a handle of delimiter strings.
MgErr TableToArray(int32_t tableLength, unsigned char const* table, int32_t formatLength, unsigned char const* format,
                   DSTM const* map, int32_t typeIndex, UHandle* result, int32_t delimiterLength, void const* delimiter,
                   int32_t multiple);

}  // extern "C"
