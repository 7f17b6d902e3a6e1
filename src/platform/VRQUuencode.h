// Byte blocks as printable text for markup: lines of a length character and
// four characters per three bytes, from an alphabet without "<", ">" or "&".
#pragma once

#include "platform/VRQFlexData.h"
#include "platform/VRQText.h"

namespace ql::vrq {

NarrowString Uuencode(AutoBuffer const& bytes);
// Throws exception::UnableToConvert for text that Uuencode did not write.
AutoBuffer Uudecode(NarrowString const& text);
AutoBuffer Uudecode(char const* text, std::size_t length);

}  // namespace ql::vrq
