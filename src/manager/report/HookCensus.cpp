#include "manager/report/HookCensus.h"

#include <algorithm>

namespace {

struct RegisteredSlot {
    char const* name;
    bool (*installed)(void const* slot);
    void const* slot;
};

// Made by the first registration, so it outlives every slot.
std::vector<RegisteredSlot>& Slots() {
    static std::vector<RegisteredSlot> slots;
    return slots;
}

}  // namespace

void RegisterHookSlot(char const* name, bool (*installed)(void const* slot), void const* slot) {
    Slots().push_back({name, installed, slot});
}

HookNames EmptyHookSlots() {
    HookNames empty;
    for (RegisteredSlot const& s : Slots())
        if (!s.installed(s.slot))
            empty.emplace_back(s.name);
    std::sort(empty.begin(), empty.end());
    return empty;
}
