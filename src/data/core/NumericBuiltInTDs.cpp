/*
 * Hands out one lazily built, shared descriptor per plain numeric kind, along with the kinds' data
 * sizes. Both lookups reduce the code through Kind first, where 0 means not numeric.
 */
#include "data/core/NumericBuiltInTDs.h"

#include <array>
#include <mutex>

#include "typedesc/TypeDescFamilies.h"
#include "typedesc/core/descriptor/TDFlatForm.h"
#include "typedesc/core/descriptor/TDServices.h"

namespace {

constexpr int32_t kFirst = 1;
constexpr int32_t kLast = 14;
constexpr int32_t kSizes[kLast + 1] = {0, 1, 2, 4, 8, 1, 2, 4, 8, 4, 8, 8, 8, 16, 16};

int32_t Kind(int32_t code) {
    // Clearing bit 0x10 maps attributed codes to plain ones: 0x15 becomes 5 and 0x1E becomes 14.
    int32_t const kind = (code & 0xFF) >= 1 && (code & 0xFF) <= 30 ? code & ~0x10 : code;
    return kind >= kFirst && kind <= kLast ? kind : 0;
}

TDR Build(int32_t kind) {
    if (auto const builtIn = GetTDServices().builtInTD) {
        TDR td = builtIn(kind);
        // A supplied descriptor of another type code is ignored and one is built instead.
        if (!td.IsEmpty() && td.GetTypeCode() == kind)
            return td;
    }
    RegisterTypeDescFamilies();
    uint8_t const flat[4] = {0x00, 0x04, 0x00, static_cast<uint8_t>(kind)};
    return TDRFromFlatTD(flat, sizeof flat, 0, 0);
}

}  // namespace

TDR const& NumericBuiltInTD(int32_t code) {
    static std::array<TDR, kLast + 1> held;
    static std::mutex building;
    int32_t const kind = Kind(code);
    if (!kind)
        return gNullTD;
    // The reference outlives the lock, which works because a filled entry is never replaced.
    std::lock_guard<std::mutex> const lock(building);
    if (held[static_cast<size_t>(kind)].IsEmpty())
        held[static_cast<size_t>(kind)] = Build(kind);
    return held[static_cast<size_t>(kind)];
}

int32_t NumericCodeSize(int32_t code) {
    return kSizes[Kind(code)];
}
