#include "manager/report/HookCensus.h"

#include <algorithm>

namespace {

struct RegisteredSlot {
    char const* name;
    AnyHookProc (*get)(void const* slot);
    void (*set)(void* slot, AnyHookProc fn);
    void* slot;
};

// Made by the first registration, so it outlives every slot.
std::vector<RegisteredSlot>& Slots() {
    static std::vector<RegisteredSlot> slots;
    return slots;
}

}  // namespace

void RegisterHookSlot(char const* name, AnyHookProc (*get)(void const* slot), void (*set)(void* slot, AnyHookProc fn),
                      void* slot) {
    Slots().push_back({name, get, set, slot});
}

HookNames EmptyHookSlots() {
    HookNames empty;
    for (RegisteredSlot const& s : Slots())
        if (!s.get(s.slot))
            empty.emplace_back(s.name);
    std::sort(empty.begin(), empty.end());
    return empty;
}

HookSlotValues::HookSlotValues() {
    m_values.reserve(Slots().size());
    for (RegisteredSlot const& s : Slots())
        m_values.push_back(s.get(s.slot));
}

void HookSlotValues::Restore() const {
    std::vector<RegisteredSlot> const& slots = Slots();
    for (std::size_t i = 0; i < m_values.size(); ++i)
        slots[i].set(slots[i].slot, m_values[i]);
}

HookNames HookSlotValues::Changed() const {
    HookNames changed;
    std::vector<RegisteredSlot> const& slots = Slots();
    for (std::size_t i = 0; i < m_values.size(); ++i)
        if (slots[i].get(slots[i].slot) != m_values[i])
            changed.emplace_back(slots[i].name);
    std::sort(changed.begin(), changed.end());
    return changed;
}
