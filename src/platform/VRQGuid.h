// The support library's GUID: fields held natively, ordered field by field
// as unsigned numbers, written "{XXXXXXXX-XXXX-XXXX-XXXX-XXXXXXXXXXXX}".
#pragma once

#include <cstdint>

#include "platform/VRQText.h"

namespace ql::vrq {

struct Guid {
    uint32_t Data1 = 0;
    uint16_t Data2 = 0;
    uint16_t Data3 = 0;
    uint8_t Data4[8] = {};

    // 38 code units, braces included.
    static constexpr std::size_t kTextLength = 38;

    // A new random (version 4) GUID from the system's random source.
    static Guid make();
    // Either digit case; any other text throws exception::BadGuidString.
    static Guid fromString(WideString const& text);
    static Guid fromString(char16_t const* text, std::size_t length);
    // Upper-case digits.
    WideString toString() const;
    bool isNull() const { return *this == Guid(); }

    friend bool operator==(Guid const& a, Guid const& b) { return Compare(a, b) == 0; }
    friend bool operator!=(Guid const& a, Guid const& b) { return Compare(a, b) != 0; }
    friend bool operator<(Guid const& a, Guid const& b) { return Compare(a, b) < 0; }
    static int Compare(Guid const& a, Guid const& b);

    // From and to a plain record of the same four fields.
    template <class Plain>
    static Guid From(Plain const& g) {
        Guid out{g.Data1, g.Data2, g.Data3, {}};
        for (int i = 0; i < 8; ++i)
            out.Data4[i] = g.Data4[i];
        return out;
    }
    template <class Plain>
    Plain To() const {
        Plain out{Data1, Data2, Data3, {}};
        for (int i = 0; i < 8; ++i)
            out.Data4[i] = Data4[i];
        return out;
    }

    // The GUID whose text is d1-d2-d3-d4-d5 (d5 the last 48 bits).
    static constexpr Guid Of(uint32_t d1, uint16_t d2, uint16_t d3, uint16_t d4, uint64_t d5) {
        return {d1, d2, d3,
                {static_cast<uint8_t>(d4 >> 8), static_cast<uint8_t>(d4), static_cast<uint8_t>(d5 >> 40),
                 static_cast<uint8_t>(d5 >> 32), static_cast<uint8_t>(d5 >> 24), static_cast<uint8_t>(d5 >> 16),
                 static_cast<uint8_t>(d5 >> 8), static_cast<uint8_t>(d5)}};
    }
};

}  // namespace ql::vrq
