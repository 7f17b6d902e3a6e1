// Arbitrary bytes as wide GUID text: parsing either succeeds with a GUID that
// writes back to the same text (ignoring digit case), reads back as an equal
// GUID and orders against the null GUID both ways alike, or raises
// BadGuidString.
#include <cstddef>
#include <cstdint>
#include <string>

#include "FuzzSupport.h"
#include "platform/VRQExceptions.h"
#include "platform/VRQGuid.h"

extern "C" int ZbFuzzTestOneInput(uint8_t const* data, size_t size) {
    std::u16string text;
    for (size_t i = 0; i + 1 < size; i += 2)
        text += static_cast<char16_t>(data[i] << 8 | data[i + 1]);
    try {
        ql::vrq::Guid const g = ql::vrq::Guid::fromString(text.data(), text.size());
        std::u16string const back = g.toString().units();
        Check(back.size() == text.size());
        for (size_t i = 0; i < back.size(); ++i) {
            char16_t c = text[i];
            if (c >= u'a' && c <= u'f')
                c = static_cast<char16_t>(c - u'a' + u'A');
            Check(back[i] == c);
        }
        Check(ql::vrq::Guid::Compare(g, ql::vrq::Guid::fromString(g.toString())) == 0);
        ql::vrq::Guid const null;
        Check(ql::vrq::Guid::Compare(g, null) == -ql::vrq::Guid::Compare(null, g));
    } catch (ql::vrq::exception::BadGuidString const&) {
    }
    return 0;
}
