// Reads arbitrary bytes as a unit text in user mode and in definition mode;
// a text that parses prints to a unit string that reads back to the same
// exponents, and the reader never leaves the bytes it was given.
#include <cstddef>
#include <cstdint>
#include <cstring>
#include <memory>

#include "FuzzSupport.h"
#include "diagram/format/UnitParser.h"
#include "diagram/format/UnitString.h"
#include "diagram/format/UnitTable.h"

extern "C" int ZbFuzzTestOneInput(uint8_t const* data, size_t size) {
    EnsureZoneAndQuietReports();
    InitUnits();
    if (size > 1 << 12)
        return 0;
    // An exact copy, so that a read past the end is caught.
    auto const text = std::make_unique<char[]>(size ? size : 1);
    std::memcpy(text.get(), data, size);
    char const* const end = text.get() + size;
    for (bool const definitionMode : {false, true}) {
        char const* cursor = text.get();
        UnitConversion cvt;
        int16_t prefix = 0;
        int16_t const err = ParseUnitString(&cursor, end, &cvt, definitionMode, &prefix);
        Check(cursor >= text.get() && cursor <= end);
        Check(err >= kUnitOK && err <= kUnitNotAllowed);
        Check(definitionMode ? prefix == kNoPrefix : prefix == kNoPrefix || (prefix >= -24 && prefix <= 24));
        if (err != kUnitOK)
            continue;
        int32_t const length = UnitStringOf(cvt.units, nullptr, 0);
        auto const printed = std::make_unique<char[]>(static_cast<size_t>(length) + 1);
        Check(UnitStringOf(cvt.units, printed.get(), length + 1) == length);
        Check(std::strlen(printed.get()) == static_cast<size_t>(length));
        char const* again = printed.get();
        UnitConversion back;
        Check(ParseUnitString(&again, printed.get() + length, &back, false, nullptr) == kUnitOK);
        Check(back.units == cvt.units);
    }
    return 0;
}
