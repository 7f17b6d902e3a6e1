// The census of hooks: procedures that a higher layer installs into a lower
// one at start-up. Slots of single procedures register themselves at static
// initialisation; tables of procedures are counted by their own census
// functions through HookCensus. Either lists, by name, what is still empty.
#pragma once

#include <atomic>
#include <string>
#include <utility>
#include <vector>

using HookNames = std::vector<std::string>;

// Records a slot for the census: installed(slot) tells whether it holds a
// procedure. Called only while static objects are made.
void RegisterHookSlot(char const* name, bool (*installed)(void const* slot), void const* slot);
// The names of the registered slots that hold no procedure, sorted.
HookNames EmptyHookSlots();

// One installable procedure (a pointer to function), read and written
// atomically, listed under its name while it is empty.
template <class Fn>
class HookSlot {
public:
    explicit HookSlot(char const* name) { RegisterHookSlot(name, &Installed, this); }
    HookSlot(HookSlot const&) = delete;
    HookSlot& operator=(HookSlot const&) = delete;

    Fn load(std::memory_order order = std::memory_order_seq_cst) const { return m_fn.load(order); }
    void store(Fn fn, std::memory_order order = std::memory_order_seq_cst) { m_fn.store(fn, order); }

private:
    static bool Installed(void const* slot) { return static_cast<HookSlot const*>(slot)->load() != nullptr; }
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
