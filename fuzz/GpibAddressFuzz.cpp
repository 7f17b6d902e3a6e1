// Arbitrary bytes as GPIB address texts: the error is 0 or 30, the board
// one of 0 to 999, and the address word none or a primary of 0 to 30 with
// no secondary or one of 0 to 30; the exported entry agrees with the parser.
#include <cstddef>
#include <cstdint>

#include "FuzzSupport.h"
#include "IO/instruments/GpibParse.h"
#include "manager/text/StringLStr.h"

namespace {

bool IsAddressWord(uint16_t word) {
    if (word == kGpibNoAddress)
        return true;
    unsigned const primary = word & 0xFF;
    unsigned const high = word >> 8;
    return primary <= 30 && (high == 0 || (high >= 96 && high <= 126));
}

}  // namespace

extern "C" int ZbFuzzTestOneInput(uint8_t const* data, size_t size) {
    static bool const s_ready = MemManagerInit(nullptr) == mgNoErr;
    if (!s_ready || size > 4096)
        return 0;
    char const* const text = reinterpret_cast<char const*>(data);
    GpibAddressText const parsed = ParseGpibAddress(text, size);
    Check(parsed.error == 0 || parsed.error == 30);
    Check(parsed.board >= 0 && parsed.board <= 999);
    Check(IsAddressWord(parsed.address));

    LStrHandle handle = nullptr;
    if (LStrFromPtr(&handle, static_cast<int32_t>(size), data) == mgNoErr) {
        int32_t board = -1;
        uint16_t address = 0;
        MgErr error = -1;
        Check(ParseAddressString(handle, &board, &address, &error) == mgNoErr);
        Check(board == parsed.board && address == parsed.address && error == parsed.error);
    }
    DSDisposeHandle(reinterpret_cast<UHandle>(handle));
    return 0;
}
