#include "data/core/DataBuiltInTDs.h"

#include <array>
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

// The slots are read and written under `slots` only, so that a handle is
// copied out whole while a release empties them; a descriptor is built under
// `building` (taken first), one at a time, outside the slots' lock.
struct Kept {
    std::array<TDR, kCount> held;
    std::mutex slots;
    std::mutex building;
};

// Made on first use, whenever that is.
Kept& TheKept() {
    static Kept kept;
    return kept;
}

TDR Held(Kept& k, std::size_t i) {
    std::lock_guard<std::mutex> const lock(k.slots);
    return k.held[i];
}

std::size_t IndexOf(DataBuiltInEntry entry) {
    std::size_t i = 0;
    while (i < kCount && kForms[i].entry != entry)
        ++i;
    return i;
}

}  // namespace

TDR DataBuiltInTD(DataBuiltInEntry entry) {
    std::size_t const i = IndexOf(entry);
    if (i == kCount)
        return TDR();
    Kept& k = TheKept();
    if (TDR td = Held(k, i); !td.IsEmpty())
        return td;
    // Built again while the families cannot build it yet.
    std::lock_guard<std::mutex> const build(k.building);
    if (TDR td = Held(k, i); !td.IsEmpty())
        return td;
    TDR const td = Build(kForms[i]);
    std::lock_guard<std::mutex> const lock(k.slots);
    return k.held[i] = td;
}

TDR const* DataBuiltInTDSlot(DataBuiltInEntry entry) {
    std::size_t const i = IndexOf(entry);
    if (i == kCount)
        return &gNullTD;
    // A slot that is still empty is never handed out: it may be filled later.
    if (DataBuiltInTD(entry).IsEmpty())
        return &gNullTD;
    return &TheKept().held[i];
}

void ReleaseDataBuiltInTDs() {
    Kept& k = TheKept();
    std::array<TDR, kCount> released;
    {
        std::lock_guard<std::mutex> const build(k.building);
        std::lock_guard<std::mutex> const lock(k.slots);
        released.swap(k.held);
    }
    // Let go here, outside the locks; handles copied out keep theirs.
}

TDR BuiltInTableTD(int32_t entry) {
    auto const builtIn = GetTDServices().builtInTD;
    return builtIn ? builtIn(entry) : TDR();
}
