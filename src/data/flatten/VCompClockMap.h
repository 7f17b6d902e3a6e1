// The map of compile clocks: one handle holding an int32 count and that many
// entries, each a clock name, an internal name ("Clk", "Clk1", ...) and a
// list of aliases (an int32 count and that many long strings). The holder
// frees the whole table by its type.
#pragma once

#include <cstdint>

#include "manager/memory/MemoryManager.h"
#include "manager/report/LStr.h"
#include "manager/report/MgErr.h"

struct VCompClockEntry {
    LStrHandle clockName;
    LStrHandle internalName;
    UHandle aliases;
};

static_assert(sizeof(VCompClockEntry) == 3 * sizeof(void*), "an entry is three handles");

class VCompClockMap {
public:
    VCompClockMap() = default;
    ~VCompClockMap();
    VCompClockMap(VCompClockMap const&) = delete;
    VCompClockMap& operator=(VCompClockMap const&) = delete;

    // Takes the table (null: none), freeing the old one.
    void SetTable(UHandle table);
    UHandle GetTable() const { return m_table; }

    int32_t GetNumClocks() const;
    // Null out of range.
    VCompClockEntry* GetClock(int32_t i) const;
    // The entry whose clock name equals name byte for byte.
    VCompClockEntry* FindClock(LStr const* name) const;
    // The first entry holding the alias, and the alias's index there.
    VCompClockEntry* FindClockByAlias(char const* alias, int32_t* index) const;
    // A new last entry named name, with its internal name and no aliases;
    // null when the table cannot grow.
    VCompClockEntry* AddClock(LStr const* name);
    // Appends the alias to the clock, added when missing: 2 when the table or
    // the list cannot grow.
    MgErr AddAlias(LStr const* clock, char const* alias);
    // Moves the alias to the clock from any other that holds it.
    MgErr SetAlias(LStr const* clock, char const* alias);
    // The last alias takes the place of alias i.
    void RemoveAlias(VCompClockEntry* entry, int32_t i);
    // 1 when no clock has that name.
    MgErr SetInternalName(LStr const* clock, char const* name);

private:
    UHandle m_table = nullptr;
};
