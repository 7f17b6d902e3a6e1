/*
 * Finds the two trailing words of a function descriptor and reads or overwrites them where they
 * lie. Both entry points go through TrailerOf, whose pointers lead into the caller's own bytes and
 * last only as long as those do.
 */
#include "data/core/FunctionTDTrailer.h"

#include "manager/numeric/ByteOrder.h"
#include "typedesc/core/flat/FlatTD.h"
#include "typedesc/core/flat/FlatTDChildren.h"

namespace {

constexpr uint32_t kWordAt = 4;
constexpr uint32_t kTrailerCount = 2;

// The two words of the trailer, null when the function has none.
struct Trailer {
    uint8_t* words[kTrailerCount] = {nullptr, nullptr};
};

Trailer TrailerOf(TDIter fn) {
    Trailer t;
    TDIter const d = SkipTypedefWrappers(FlatTDWhole(fn));
    if (!d || FlatTDCode(d) != kFunctionCode)
        return t;
    int32_t const n = flattd::I16(d, 4);
    if (n < 0)
        return t;
    // Skips the fixed fields and one 16-bit word per element: 3 elements start at 14.
    uint32_t off = 8 + 2 * static_cast<uint32_t>(n);
    uint32_t index = 0;
    uint8_t* found[kTrailerCount] = {nullptr, nullptr};
    bool const whole = flattd::EachFrom(d, off, static_cast<uint32_t>(n) + kTrailerCount, [&](TDIter e) {
        if (index >= static_cast<uint32_t>(n)) {
            // A trailing descriptor needs 8 bytes, a header plus the word.
            if (e.Avail() < kWordAt + 4)
                return false;
            found[index - static_cast<uint32_t>(n)] = e.Ptr() + kWordAt;
        }
        ++index;
        return true;
    });
    // Both pointers are set together or not at all, so callers need to test only the first.
    if (whole) {
        t.words[0] = found[0];
        t.words[1] = found[1];
    }
    return t;
}

}  // namespace

MgErr GetFunctionTDTrailer(TDIter fn, int32_t* first, int32_t* second) {
    Trailer const t = TrailerOf(fn);
    if (!t.words[0] || !first || !second)
        return mgArgErr;
    *first = GetALong(t.words[0]);
    *second = GetALong(t.words[1]);
    return mgNoErr;
}

MgErr SetFunctionTDTrailer(TDIter fn, int32_t first, int32_t second) {
    Trailer const t = TrailerOf(fn);
    if (!t.words[0])
        return mgArgErr;
    SetALong(t.words[0], first);
    SetALong(t.words[1], second);
    return mgNoErr;
}
