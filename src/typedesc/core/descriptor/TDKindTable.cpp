/*
 * Maps each of the 256 type codes to a class pointer; the release store pairs with the acquire
 * load, so a reader that finds a class also sees the fields written before registration.
 */
#include "typedesc/core/descriptor/TDKindTable.h"

#include <array>
#include <atomic>

namespace {

// Read without a lock while descriptors are built on any thread.
std::array<std::atomic<TDKindClass const*>, 256> s_kinds{};

}  // namespace

void RegisterTDKind(uint8_t code, TDKindClass const* kind) {
    s_kinds[code].store(kind, std::memory_order_release);
}

void RegisterTDKinds(uint8_t first, uint8_t last, TDKindClass const* kind) {
    // The counter is wider than uint8_t, so a range ending at 255 stops instead of wrapping to 0.
    for (uint32_t code = first; code <= last; ++code)
        RegisterTDKind(static_cast<uint8_t>(code), kind);
}

TDKindClass const* FindTDKind(int32_t code) {
    if (code < 0 || code >= static_cast<int32_t>(s_kinds.size()))
        return nullptr;
    return s_kinds[static_cast<uint32_t>(code)].load(std::memory_order_acquire);
}
