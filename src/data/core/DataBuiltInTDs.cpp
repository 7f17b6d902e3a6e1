#include "data/core/DataBuiltInTDs.h"

#include <array>
#include <atomic>
#include <mutex>

#include "typedesc/TypeDescFamilies.h"
#include "typedesc/core/descriptor/TDFlatForm.h"
#include "typedesc/core/descriptor/TDServices.h"

namespace {

struct FlatForm {
    DataBuiltInEntry entry;
    std::array<uint8_t, 50> bytes;
    uint32_t length;
};

// Each flat form: size word, flags, code, parts.
constexpr FlatForm kForms[] = {
    {kBuiltInVoid, {0x00, 0x04, 0x00, 0x00}, 4},
    {kBuiltInInt32, {0x00, 0x04, 0x00, 0x03}, 4},
    {kBuiltInUInt32, {0x00, 0x04, 0x00, 0x07}, 4},
    {kBuiltInFloat64, {0x00, 0x04, 0x00, 0x0A}, 4},
    {kBuiltInString, {0x00, 0x08, 0x00, 0x30, 0xFF, 0xFF, 0xFF, 0xFF}, 8},
    {kBuiltInBoolean, {0x00, 0x04, 0x00, 0x21}, 4},
    {kBuiltInVariant, {0x00, 0x04, 0x00, 0x53}, 4},
    // Measurement data of the time-stamp flavour over a cluster of four Int32.
    {kBuiltInTimestamp,
     {0x00, 0x1C, 0x00, 0x54, 0x00, 0x06, 0x00, 0x16, 0x00, 0x50, 0x00, 0x04, 0x00, 0x04,
      0x00, 0x03, 0x00, 0x04, 0x00, 0x03, 0x00, 0x04, 0x00, 0x03, 0x00, 0x04, 0x00, 0x03},
     28},
    // One variable dimension of clusters {String, Variant}.
    {kBuiltInAttributeList,
     {0x00, 0x1C, 0x00, 0x40, 0x00, 0x01, 0xFF, 0xFF, 0xFF, 0xFF, 0x00, 0x12, 0x00, 0x50,
      0x00, 0x02, 0x00, 0x08, 0x00, 0x30, 0xFF, 0xFF, 0xFF, 0xFF, 0x00, 0x04, 0x00, 0x53},
     28},
    // One variable dimension of clusters {String, String, one variable
    // dimension of String}.
    {kBuiltInClockTable,
     {0x00, 0x32, 0x00, 0x40, 0x00, 0x01, 0xFF, 0xFF, 0xFF, 0xFF, 0x00, 0x28, 0x00, 0x50, 0x00, 0x03, 0x00,
      0x08, 0x00, 0x30, 0xFF, 0xFF, 0xFF, 0xFF, 0x00, 0x08, 0x00, 0x30, 0xFF, 0xFF, 0xFF, 0xFF, 0x00, 0x12,
      0x00, 0x40, 0x00, 0x01, 0xFF, 0xFF, 0xFF, 0xFF, 0x00, 0x08, 0x00, 0x30, 0xFF, 0xFF, 0xFF, 0xFF},
     50},
    {kBuiltInInt64, {0x00, 0x04, 0x00, 0x04}, 4},
    {kBuiltInUInt64, {0x00, 0x04, 0x00, 0x08}, 4},
    {kBuiltInComplex64, {0x00, 0x04, 0x00, 0x0C}, 4},
    {kBuiltInComplex128, {0x00, 0x04, 0x00, 0x0D}, 4},
    {kBuiltInPath, {0x00, 0x08, 0x00, 0x32, 0xFF, 0xFF, 0xFF, 0xFF}, 8},
    // No elements, no function flags.
    {kBuiltInEmptyFunction, {0x00, 0x08, 0x00, 0xF0, 0x00, 0x00, 0x00, 0x00}, 8},
};

constexpr std::size_t kCount = sizeof kForms / sizeof kForms[0];

TDR Build(FlatForm const& form) {
    if (auto const builtIn = GetTDServices().builtInTD) {
        TDR td = builtIn(form.entry);
        if (!td.IsEmpty())
            return td;
    }
    RegisterTypeDescFamilies();
    return TDRFromFlatTD(form.bytes.data(), form.length, 0, 0);
}

struct Kept {
    std::array<TDR, kCount> held;
    std::array<std::atomic<bool>, kCount> ready{};
    std::mutex building;
};

// Made on first use, whenever that is.
Kept& TheKept() {
    static Kept kept;
    return kept;
}

}  // namespace

TDR const& DataBuiltInTD(DataBuiltInEntry entry) {
    Kept& k = TheKept();
    for (std::size_t i = 0; i < kCount; ++i) {
        if (kForms[i].entry != entry)
            continue;
        if (k.ready[i].load(std::memory_order_acquire))
            return k.held[i];
        // Built again while the families cannot build it yet.
        std::lock_guard<std::mutex> const lock(k.building);
        if (k.held[i].IsEmpty())
            k.held[i] = Build(kForms[i]);
        if (!k.held[i].IsEmpty())
            k.ready[i].store(true, std::memory_order_release);
        return k.held[i];
    }
    return gNullTD;
}

void ReleaseDataBuiltInTDs() {
    Kept& k = TheKept();
    std::lock_guard<std::mutex> const lock(k.building);
    for (std::size_t i = 0; i < kCount; ++i) {
        k.ready[i].store(false, std::memory_order_release);
        k.held[i] = TDR();
    }
}

TDR BuiltInTableTD(int32_t entry) {
    auto const builtIn = GetTDServices().builtInTD;
    return builtIn ? builtIn(entry) : TDR();
}
