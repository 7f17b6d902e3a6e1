// The census of hooks: procedures that a higher layer installs into a lower
// one at start-up. Slots of single procedures register themselves at static
// initialisation; tables of procedures are counted by their own census
// functions through HookCensus. Either lists, by name, what is still empty.
// The registered slots' procedures can also be taken at one moment and put
// back later (HookSlotValues).
#pragma once

#include <atomic>
#include <string>
#include <type_traits>
#include <utility>
#include <vector>

using HookNames = std::vector<std::string>;

// Any slot's procedure, as the registry reads and writes it.
using AnyHookProc = void (*)();

// Records a slot for the census: get(slot) reads its procedure, set(slot, fn)
// writes it. Called only while static objects are made.
void RegisterHookSlot(char const* name, AnyHookProc (*get)(void const* slot), void (*set)(void* slot, AnyHookProc fn),
                      void* slot);
// The names of the registered slots that hold no procedure, sorted.
HookNames EmptyHookSlots();

// The procedure of every registered slot when the object was made.
class HookSlotValues {
public:
    HookSlotValues();
    // Puts every slot's procedure back.
    void Restore() const;
    // The names of the slots whose procedure is another now, sorted.
    HookNames Changed() const;

private:
    std::vector<AnyHookProc> m_values;
};

// One installable procedure (a pointer to function), read and written
// atomically, listed under its name while it is empty.
template <class Fn>
class HookSlot {
    static_assert(std::is_function_v<std::remove_pointer_t<Fn>>, "a slot holds a pointer to function");

public:
    explicit HookSlot(char const* name) { RegisterHookSlot(name, &Get, &Set, this); }
    HookSlot(HookSlot const&) = delete;
    HookSlot& operator=(HookSlot const&) = delete;

    Fn load(std::memory_order order = std::memory_order_seq_cst) const { return m_fn.load(order); }
    void store(Fn fn, std::memory_order order = std::memory_order_seq_cst) { m_fn.store(fn, order); }

private:
    static AnyHookProc Get(void const* slot) {
        return reinterpret_cast<AnyHookProc>(static_cast<HookSlot const*>(slot)->load());
    }
    static void Set(void* slot, AnyHookProc fn) { static_cast<HookSlot*>(slot)->store(reinterpret_cast<Fn>(fn)); }
    std::atomic<Fn> m_fn{nullptr};
};

// Collects the empty entries of one table, as "Table.entry".
class HookCensus {
public:
    explicit HookCensus(char const* table) : m_table(table) {}
    void Note(char const* entry, bool installed) {
        if (!installed)
            m_empty.push_back(m_table + "." + entry);
    }
    HookNames Take() { return std::move(m_empty); }

private:
    std::string m_table;
    HookNames m_empty;
};

// Notes the member of the table by its own name.
#define ZB_HOOK_ENTRY(census, table, member) (census).Note(#member, (table).member != nullptr)
