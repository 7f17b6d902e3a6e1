// The VI server's error texts: formats from a string list of the
// application resource file, with a fallback when the file has none.
#pragma once

#include <cstdint>

// The string list of the VI server's error texts.
inline constexpr int32_t kVIServerErrorList = 33002;

// Item of that list formatted with arg into the Pascal string (the fallback
// format when the application resource file has none).
void FillVIServerErrorText(unsigned char* errText, int32_t item, char const* fallback, void const* arg);
