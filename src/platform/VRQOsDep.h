// The operating-system side of the support library: number text, string
// comparison, path text, and the allocators of strings and blocks handed to
// callers.
#pragma once

#include <cstddef>
#include <cstdint>

#include "platform/VRQText.h"

namespace ql::vrq {

// Blocks handed across the project interfaces; null when no memory.
void* DLLMallocNoThrow(std::size_t size);
void DLLFree(void* block);

namespace osdep {

// Radix 10 or 16; text that is not all digits of the radix, the empty text
// and values out of range throw exception::UnableToConvert. Radix 10 takes a
// leading "-" for the signed form.
int32_t StringToInt32(WideString const& text, int radix);
uint32_t StringToUInt32(WideString const& text, int radix);
WideString Int32ToString(int32_t value, int radix);
WideString UInt32ToString(uint32_t value, int radix);

// 0 when equal, else the sign of the first difference.
int StringExactCompare(WideString const& a, WideString const& b);
// The same, ASCII letters compared without case.
int StringCaseCompare(WideString const& a, WideString const& b);

// A copy with NUL that the caller frees with SystemFreeString; null when no
// memory, or for a null text.
char16_t* SystemAllocString(char16_t const* text);
char16_t* SystemAllocString(char16_t const* text, std::size_t length);
void SystemFreeString(char16_t* text);

namespace path {

inline constexpr char16_t kSeparator = u'/';
WideString Join(WideString const& folder, WideString const& name);
WideString BaseName(WideString const& path);

}  // namespace path

}  // namespace osdep

}  // namespace ql::vrq
