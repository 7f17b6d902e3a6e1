// Arbitrary bytes as uuencoded text: decoding either raises UnableToConvert
// or gives bytes that encode back to the same text.
#include <cstddef>
#include <cstdint>
#include <cstring>
#include <vector>

#include "FuzzSupport.h"
#include "platform/VRQExceptions.h"
#include "platform/VRQUuencode.h"

extern "C" int ZbFuzzTestOneInput(uint8_t const* data, size_t size) {
    // An exact copy, so that a read past the text is caught.
    std::vector<char> text(data, data + size);
    try {
        ql::vrq::AutoBuffer const bytes = ql::vrq::Uudecode(text.data(), text.size());
        ql::vrq::NarrowString const again = ql::vrq::Uuencode(bytes);
        Check(again.size() == size && (size == 0 || std::memcmp(again.c_str(), text.data(), size) == 0));
    } catch (ql::vrq::exception::UnableToConvert const&) {
    }
    return 0;
}
