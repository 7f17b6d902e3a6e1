// The format that joins a source text and its call chain: string 1 of
// string list 10008, "%P:  %P" without it; string 2 stands for a missing
// source.
#pragma once

#include <cstdint>

inline constexpr int32_t kChainFormatList = 10008;

// Points *format at the process-wide format and returns its length with two
// empty arguments; both are computed once, on first use, by one thread.
int32_t GetChainFmtStringLen(char** format);

// The format printed with the two texts for its "%P" in turn ("%%" is a
// percent sign) into out, which has room for the fixed length and both
// texts; the length written. out may be null to measure.
int32_t PrintChainFormat(char const* format, unsigned char const* first, int32_t firstLen,
                         unsigned char const* second, int32_t secondLen, unsigned char* out);
