/*
 * Builds the text of a unit vector. EachPiece alone decides the wording and hands the pieces to a
 * callback; UnitStringOf gathers them in a buffer and WriteUnitString sends them to a stream, so
 * both give the same text. Symbols come from gUtable, and defined ones are found only while its
 * conversions are built.
 */
#include "diagram/format/UnitString.h"

#include <cstdio>
#include <cstring>

#include "manager/files/ByteStream.h"

namespace {

constexpr int32_t kMaxTerm = 16;  // "$9^-32768 " and more

// The symbol of the first defined unit that is exactly the vector; null.
char const* DefinedSymbolOf(UnitVector const& units) {
    for (int32_t i = 0; gUtable[i].symbol; ++i) {
        UnitConversion const* const cvt = gUtable[i].conversion;
        // Table order settles ties: s^-1 gives "Hz", not the later "Bq".
        if (gUtable[i].definition && cvt && cvt->offset == 0 && cvt->factor == 1 && cvt->units == units)
            return gUtable[i].symbol;
    }
    return nullptr;
}

// Calls put(text, n) for each piece of the unit string.
template <class Put>
void EachPiece(UnitVector const& units, Put&& put) {
    if (units.IsEmpty())
        return;
    if (char const* const symbol = DefinedSymbolOf(units)) {
        put(symbol, static_cast<int32_t>(std::strlen(symbol)));
        return;
    }
    bool first = true;
    // Placeholder slots are negative and so come first, the highest number leading: "$2 $1".
    for (int32_t slot = kUnitSlotMin; slot <= kUnitSlotMax; ++slot) {
        int32_t const e = units.Get(slot);
        if (!e)
            continue;
        // Exponents are 16-bit, so the longest term, " mol^-32768", fits and n is its true length.
        char term[kMaxTerm + 8];
        int n = slot < 0 ? std::snprintf(term, sizeof term, "%s$%d", first ? "" : " ", -slot)
                : slot < kBaseUnitCount ? std::snprintf(term, sizeof term, "%s%s", first ? "" : " ", gUtable[slot].symbol)
                                        : std::snprintf(term, sizeof term, "%s??", first ? "" : " ");
        if (e != 1)
            n += std::snprintf(term + n, sizeof term - static_cast<size_t>(n), "^%d", e);
        put(term, n);
        first = false;
    }
}

}  // namespace

int32_t UnitStringOf(UnitVector const& units, char* buffer, int32_t capacity) {
    int32_t length = 0;
    EachPiece(units, [&](char const* text, int32_t n) {
        if (buffer && capacity > 0 && length < capacity - 1) {
            int32_t const room = capacity - 1 - length;
            std::memcpy(buffer + length, text, static_cast<size_t>(n < room ? n : room));
        }
        // Counts the full piece even when it was cut, so a null buffer can be used to measure.
        // With capacity 4, "s^-1 m" stores "s^-" and returns 6.
        length += n;
    });
    if (buffer && capacity > 0)
        buffer[length < capacity - 1 ? length : capacity - 1] = '\0';
    return length;
}

int32_t UnitStringOf(TDRUnits const& units, char* buffer, int32_t capacity) {
    return UnitStringOf(UnitVector::Of(units), buffer, capacity);
}

int32_t WriteUnitString(UnitVector const& units, ByteStream* stream, int16_t* status) {
    int32_t length = 0;
    bool failed = !stream;
    EachPiece(units, [&](char const* text, int32_t n) {
        // Nothing more is written after a failure, but earlier pieces may already be on the
        // stream.
        if (!failed && stream->WriteBytes(reinterpret_cast<unsigned char const*>(text), n))
            failed = true;
        length += n;
    });
    if (status)
        *status = failed ? 6 : 0;
    // An empty vector also returns 0, so only *status tells it from a failure.
    return failed ? 0 : length;
}
