// The kinds the notation names by a word alone: new writable descriptors
// without name or attributes.
#pragma once

#include <cstdint>
#include <string_view>

#include "typedesc/core/descriptor/TDHandles.h"

// The scalar of the word; a string, path, picture or substring of that size
// word. Null for a word of no scalar kind.
TDW MakeTDNotationScalar(std::string_view word, uint32_t sizeWord);
// The analog waveform of samples of the numeric word, or the old-style one;
// null when there is no such waveform.
TDW MakeTDNotationWaveform(std::string_view sampleWord, bool old);
