#include "exec/sched/GenCallbacks.h"

#include <atomic>

#include "exec/sched/AutomationStubs.h"
#include "manager/app/GenCallbackRoutines.h"
#include "manager/app/GenCallbackSlotNumbers.h"
#include "manager/app/GenCallbackSlots.h"
#include "manager/report/DebugStream.h"

static const char _rcsid_[] = "";

static_assert(kGenCallbackSlotTotal == kGenCallbackCount && kSlotGenCallbacks == kGenCallbackSelfSlot,
              "the slot list and the table disagree on its size");

namespace {

constexpr char kFile[] = "exec/GenCallbacks";

// The stand-in of a slot whose routine is not served yet. It reports only,
// which throws nothing.
template <int32_t Slot>
MgErr NotServedYet() noexcept {
    DebugStream(kFile, __LINE__, _rcsid_, kDWarn)
        << "callback slot " << Slot << " (" << GenCallbackSlotName(Slot) << ") is not served yet";
    return mgNotSupported;
}

}  // namespace

#define ZB_CB_EMPTY(slot) reinterpret_cast<uintptr_t>(&NonExistantRoutine),
#define ZB_CB_ROUTINE(slot, routine) reinterpret_cast<uintptr_t>(routine),
#define ZB_CB_LATER(slot) reinterpret_cast<uintptr_t>(&NotServedYet<slot>),
#define ZB_CB_SELF(slot) reinterpret_cast<uintptr_t>(gGenCallbacks),

uintptr_t gGenCallbacks[kGenCallbackCount] = {
#include "manager/app/GenCallbackTable.inc"
};

namespace {

// The table as built, for a removed routine's slot to return to.
uintptr_t const kDelivered[kGenCallbackCount] = {
#include "manager/app/GenCallbackTable.inc"
};

}  // namespace

#undef ZB_CB_SELF
#undef ZB_CB_LATER
#undef ZB_CB_ROUTINE
#undef ZB_CB_EMPTY

void CheckCallbackTable(void) {
    if (gGenCallbacks[kGenCallbackSelfSlot] != reinterpret_cast<uintptr_t>(gGenCallbacks))
        DebugStream(kFile, __LINE__, _rcsid_, kDAbort) << "Callback table is out of sync";
}

void NonExistantRoutine(void) noexcept {
    DebugStream(kFile, __LINE__, _rcsid_, kDPrintf) << "Call to non existant Zembrol routine!!!";
    DebugStream(kFile, __LINE__, _rcsid_, kDAbort) << "Call to non existant Zembrol routine";
    DebugStreamAbort();
}

MgErr ReturnNotSupported(void) noexcept {
    return mgNotSupported;
}

void ServeGenCallbackSlot(int32_t slot, uintptr_t address) {
    if (slot < 0 || static_cast<size_t>(slot) >= kGenCallbackSelfSlot)
        return;
    // Compiled code reads the slot at any time.
    std::atomic_ref<uintptr_t>(gGenCallbacks[slot])
        .store(address ? address : kDelivered[slot], std::memory_order_release);
}
