// Arbitrary bytes as GPIB command texts: the error is one of the parser's,
// a command is named only without a board error, its data lie inside the
// text, its value fits a byte and its address word is none or well formed
// (a secondary address above 30 never reaches the word).
#include <cstddef>
#include <cstdint>

#include "FuzzSupport.h"
#include "IO/instruments/GpibParse.h"

extern "C" int ZbFuzzTestOneInput(uint8_t const* data, size_t size) {
    if (size > 4096)
        return 0;
    char const* const text = reinterpret_cast<char const*>(data);
    GpibCommandText const c = ParseGpibCommand(text, size);
    Check(c.error == 0 || c.error == 30 || c.error == 38 || c.error == 39);
    Check(c.command >= 0 && c.command <= kGpibMiscCount);
    Check(c.command < kGpibMiscCount || c.error != 0);
    Check(c.board >= 0 && c.board <= 999);
    Check(c.value >= 0 && c.value <= 255);
    if (c.data) {
        Check(c.data > text && c.data + c.length == text + size);
        Check(c.command == 1 && c.error == 0);
    } else {
        Check(c.length == 0);
    }
    if (c.address != kGpibNoAddress) {
        unsigned const high = c.address >> 8;
        Check((c.address & 0xFF) <= 30 && (high == 0 || (high >= 96 && high <= 126)));
    }
    uint16_t made = 0;
    MgErr const err = MakeAddress(data && size ? data[0] : 0, size > 1 ? data[1] : 31, &made);
    Check(err == 0 || err == 38);
    return 0;
}
