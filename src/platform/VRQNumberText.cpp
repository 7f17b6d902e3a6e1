#include "platform/VRQOsDep.h"

#include "platform/VRQExceptions.h"

namespace ql::vrq::osdep {

namespace {

int DigitOf(char16_t c, int radix) {
    int d = -1;
    if (c >= u'0' && c <= u'9')
        d = c - u'0';
    else if (c >= u'a' && c <= u'f')
        d = c - u'a' + 10;
    else if (c >= u'A' && c <= u'F')
        d = c - u'A' + 10;
    return d < radix ? d : -1;
}

// The magnitude of the digits in [at, end), at most limit.
uint64_t Magnitude(std::u16string const& t, std::size_t at, int radix, uint64_t limit) {
    if ((radix != 10 && radix != 16) || at >= t.size())
        throw exception::UnableToConvert(__LINE__, __FILE__);
    uint64_t v = 0;
    for (; at < t.size(); ++at) {
        int const d = DigitOf(t[at], radix);
        if (d < 0)
            throw exception::UnableToConvert(__LINE__, __FILE__);
        v = v * static_cast<uint64_t>(radix) + static_cast<uint64_t>(d);
        if (v > limit)
            throw exception::UnableToConvert(__LINE__, __FILE__);
    }
    return v;
}

WideString Digits(uint64_t v, bool negative, int radix) {
    if (radix != 10 && radix != 16)
        throw exception::UnableToConvert(__LINE__, __FILE__);
    static constexpr char16_t kDigits[] = u"0123456789ABCDEF";
    std::u16string out;
    do {
        out.insert(out.begin(), kDigits[v % static_cast<uint64_t>(radix)]);
        v /= static_cast<uint64_t>(radix);
    } while (v);
    if (negative)
        out.insert(out.begin(), u'-');
    return WideString(std::move(out));
}

}  // namespace

int32_t StringToInt32(WideString const& text, int radix) {
    std::u16string const& t = text.units();
    bool const negative = radix == 10 && !t.empty() && t[0] == u'-';
    if (negative)
        return static_cast<int32_t>(-static_cast<int64_t>(Magnitude(t, 1, radix, uint64_t{1} << 31)));
    uint64_t const limit = radix == 16 ? 0xFFFFFFFFu : 0x7FFFFFFFu;
    return static_cast<int32_t>(static_cast<uint32_t>(Magnitude(t, 0, radix, limit)));
}

uint32_t StringToUInt32(WideString const& text, int radix) {
    return static_cast<uint32_t>(Magnitude(text.units(), 0, radix, 0xFFFFFFFFu));
}

WideString Int32ToString(int32_t value, int radix) {
    if (radix == 16)
        return Digits(static_cast<uint32_t>(value), false, radix);
    int64_t const v = value;
    return Digits(static_cast<uint64_t>(v < 0 ? -v : v), v < 0, radix);
}

WideString UInt32ToString(uint32_t value, int radix) {
    return Digits(value, false, radix);
}

}  // namespace ql::vrq::osdep
