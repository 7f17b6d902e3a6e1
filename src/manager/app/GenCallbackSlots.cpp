#include "manager/app/GenCallbackSlots.h"

#include <atomic>
#include <cstring>
#include <mutex>

#include "manager/app/GenCallbackRoutines.h"
#include "manager/app/GenCallbackSlotNumbers.h"
#include "manager/report/HookCensus.h"

// Function addresses are link-time constants, so the table is still built
// without running code, though not as a constant expression.
#define ZB_BASE_SLOT(number, name, routine) {number, name, reinterpret_cast<uintptr_t>(routine)},
#define ZB_INSTALLED_SLOT(number, name) {number, name, {}},

const GenCallbackSlot gGenCallbackSlots[] = {
#include "manager/app/GenCallbackBaseRows.inc"
};

const size_t gGenCallbackSlotCount = sizeof gGenCallbackSlots / sizeof gGenCallbackSlots[0];

namespace {

struct InstalledSlot {
    int32_t slot;
    char const* name;
    std::atomic<uintptr_t> address;
};

InstalledSlot gInstalledSlots[] = {
#include "manager/app/GenCallbackInstalledRows.inc"
};

constexpr size_t kInstalledSlotCount = sizeof gInstalledSlots / sizeof gInstalledSlots[0];

char const* const kSlotNames[kGenCallbackSlotTotal] = {
#include "manager/app/GenCallbackSlotNames.inc"
};

// Installs and the sink's replay take turns, so the sink sees every change
// in order.
std::mutex gInstallMutex;
HookSlot<GenCallbackSlotSink> gSink{"app.SetGenCallbackSlotSink"};

MgErr StoreSlotRoutine(int32_t slot, char const* name, uintptr_t address) {
    for (InstalledSlot& row : gInstalledSlots) {
        if (row.slot == slot && name && std::strcmp(row.name, name) == 0) {
            std::lock_guard<std::mutex> lock(gInstallMutex);
            row.address.store(address, std::memory_order_release);
            if (GenCallbackSlotSink const sink = gSink.load())
                sink(slot, address);
            return mgNoErr;
        }
    }
    return mgArgErr;
}

}  // namespace

size_t GenCallbackInstalledSlotCount() {
    return kInstalledSlotCount;
}

GenCallbackSlot GenCallbackInstalledSlot(size_t index) {
    if (index >= kInstalledSlotCount)
        return {0, "", 0};
    InstalledSlot const& row = gInstalledSlots[index];
    return {row.slot, row.name, row.address.load(std::memory_order_acquire)};
}

MgErr InstallGenCallbackSlots(GenCallbackSlot const* rows, size_t count) {
    for (size_t i = 0; i < count; ++i)
        if (MgErr err = StoreSlotRoutine(rows[i].slot, rows[i].name, rows[i].address))
            return err;
    return mgNoErr;
}

HookNames EmptyGenCallbackSlots() {
    HookCensus census("GenCallbacks");
    for (InstalledSlot const& row : gInstalledSlots)
        census.Note(row.name, row.address.load(std::memory_order_acquire) != 0);
    return census.Take();
}

uintptr_t GenCallbackSlotRoutine(int32_t slot) {
    for (size_t i = 0; i < gGenCallbackSlotCount; ++i)
        if (gGenCallbackSlots[i].slot == slot)
            return gGenCallbackSlots[i].address;
    for (InstalledSlot const& row : gInstalledSlots)
        if (row.slot == slot)
            return row.address.load(std::memory_order_acquire);
    return 0;
}

char const* GenCallbackSlotName(int32_t slot) {
    return slot >= 0 && slot < kGenCallbackSlotTotal ? kSlotNames[slot] : nullptr;
}

void SetGenCallbackSlotSink(GenCallbackSlotSink sink) {
    std::lock_guard<std::mutex> lock(gInstallMutex);
    gSink.store(sink);
    if (sink)
        for (InstalledSlot const& row : gInstalledSlots)
            sink(row.slot, row.address.load(std::memory_order_acquire));
}

#undef ZB_INSTALLED_SLOT
#undef ZB_BASE_SLOT
