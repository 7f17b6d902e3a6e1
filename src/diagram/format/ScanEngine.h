// The scan engine: values read out of text under a format string. List mode
// (count > 0) fills the outputs of value-list pairs, each from the text or
// from its default; single-value mode (count 0) fills one output.
#pragma once

#include <cstdint>

#include "diagram/format/FormatValueList.h"
#include "manager/files/ByteStream.h"
#include "manager/report/MgErr.h"

class DSTM;
class TDR;

inline constexpr MgErr kScanMismatch = 85;

// The blanks of a format, which skip the input's blanks.
constexpr bool IsScanFormatBlank(unsigned char c) { return c == ' ' || c == '\t' || c == '\f'; }

struct ScanInput {
    TDR const* td = nullptr;        // single-value mode
    void const* defaultValue = nullptr;
    void* output = nullptr;
    FormatValueList* values = nullptr;  // list mode
    void* const* defaults = nullptr;    // one per output; null means zero
    int32_t count = 0;
    DSTM const* map = nullptr;
};

// The input bytes left after the scan. A nonzero incoming *status scans
// nothing and only gives the outputs their defaults; the final status (0,
// 85 or an error) is stored back. In list mode word 0 of the value list
// receives the 1-based number of the output at which a scan stopped.
int32_t ScanFromStream(ScanInput const& in, unsigned char const* format, int32_t formatLength, ByteStream& stream,
                       MgErr* status, int32_t fileFlag);
