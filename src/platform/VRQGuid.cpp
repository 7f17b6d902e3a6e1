#include "platform/VRQGuid.h"

#include <random>

#include "platform/VRQExceptions.h"

namespace ql::vrq {

namespace {

// The 16 bytes in text order, most significant first.
void ToBytes(Guid const& g, uint8_t (&b)[16]) {
    for (int i = 0; i < 4; ++i)
        b[i] = static_cast<uint8_t>(g.Data1 >> (24 - 8 * i));
    b[4] = static_cast<uint8_t>(g.Data2 >> 8), b[5] = static_cast<uint8_t>(g.Data2);
    b[6] = static_cast<uint8_t>(g.Data3 >> 8), b[7] = static_cast<uint8_t>(g.Data3);
    for (int i = 0; i < 8; ++i)
        b[8 + i] = g.Data4[i];
}

Guid FromBytes(uint8_t const (&b)[16]) {
    Guid g;
    g.Data1 = uint32_t{b[0]} << 24 | uint32_t{b[1]} << 16 | uint32_t{b[2]} << 8 | b[3];
    g.Data2 = static_cast<uint16_t>(b[4] << 8 | b[5]);
    g.Data3 = static_cast<uint16_t>(b[6] << 8 | b[7]);
    for (int i = 0; i < 8; ++i)
        g.Data4[i] = b[8 + i];
    return g;
}

template <class T>
int Order(T a, T b) {
    return a < b ? -1 : (b < a ? 1 : 0);
}

}  // namespace

int Guid::Compare(Guid const& a, Guid const& b) {
    if (int c = Order(a.Data1, b.Data1))
        return c;
    if (int c = Order(a.Data2, b.Data2))
        return c;
    if (int c = Order(a.Data3, b.Data3))
        return c;
    for (int i = 0; i < 8; ++i)
        if (int c = Order(a.Data4[i], b.Data4[i]))
            return c;
    return 0;
}

Guid Guid::make() {
    static thread_local std::random_device source;
    uint8_t b[16];
    for (int i = 0; i < 16; i += 4) {
        uint32_t const r = source();
        for (int k = 0; k < 4; ++k)
            b[i + k] = static_cast<uint8_t>(r >> (8 * k));
    }
    b[6] = static_cast<uint8_t>((b[6] & 0x0F) | 0x40);
    b[8] = static_cast<uint8_t>((b[8] & 0x3F) | 0x80);
    return FromBytes(b);
}

Guid Guid::fromString(WideString const& text) {
    return fromString(text.c_str(), text.size());
}

Guid Guid::fromString(char16_t const* text, std::size_t length) {
    uint8_t b[16] = {};
    if (!text || length != kTextLength || text[0] != u'{' || text[kTextLength - 1] != u'}' ||
        !GuidFromText(text + 1, kGuidTextLength, b))
        throw exception::BadGuidString(__LINE__, __FILE__);
    return FromBytes(b);
}

WideString Guid::toString() const {
    uint8_t b[16];
    ToBytes(*this, b);
    std::u16string text = u"{" + GuidToText(b).units() + u"}";
    for (char16_t& c : text)
        if (c >= u'a' && c <= u'f')
            c = static_cast<char16_t>(c - u'a' + u'A');
    return WideString(std::move(text));
}

}  // namespace ql::vrq
