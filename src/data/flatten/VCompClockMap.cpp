/*
 * Edits a table of clocks held in one handle and looks entries up by position, clock name or
 * alias. The table and each entry's alias list share one layout, a count word and then the slots,
 * and growing either takes two steps: resize the handle by its element type, then write the new
 * count. Entry pointers lead straight into the table's block, so one taken before AddClock must
 * not be used after it. The text searches are linear and compare bytes through SameText.
 */
#include "data/flatten/VCompClockMap.h"

#include <cstdio>
#include <cstring>

#include "data/core/ArraySizing.h"
#include "data/core/DataBuiltInTDs.h"
#include "data/core/DefaultData.h"
#include "data/core/TDParts.h"
#include "manager/text/StringLStr.h"

namespace {

TDR TableTD() {
    return DataBuiltInTD(kBuiltInClockTable);
}

TDR EntryTD() {
    return EltOf(TableTD());
}

TDR AliasTD() {
    return DataBuiltInTD(kBuiltInString);
}

int32_t CountOf(UHandle h) {
    return ArrayLengthWord(h);
}

// Writes the count word alone; when a list grows, the handle must already have room for n slots.
void SetCount(UHandle h, int32_t n) {
    std::memcpy(*h, &n, sizeof n);
}

// The header size depends on the element type, since alignment may leave a gap after the count, so
// it is asked for rather than taken as 4.
template <class T>
T* SlotsOf(UHandle h, TDR const& elt) {
    return reinterpret_cast<T*>(*h + ArrayHeaderSize(elt, 1));
}

LStrHandle* Aliases(VCompClockEntry const* entry) {
    return entry->aliases ? SlotsOf<LStrHandle>(entry->aliases, AliasTD()) : nullptr;
}

// A null handle equals an empty text, and with n of 0 neither pointer is read.
bool SameText(LStrHandle h, void const* text, int32_t n) {
    int32_t const held = h && *h ? (*h)->cnt : 0;
    return held == n && (n == 0 || std::memcmp((*h)->str, text, static_cast<size_t>(n)) == 0);
}

int32_t CStrLength(char const* s) {
    return s ? static_cast<int32_t>(std::strlen(s)) : 0;
}

}  // namespace

VCompClockMap::~VCompClockMap() {
    SetTable(nullptr);
}

void VCompClockMap::SetTable(UHandle table) {
    // Setting the table already held must free nothing, or m_table would keep a dead handle.
    if (m_table && m_table != table)
        DeflateDataTDR(TableTD(), &m_table);
    m_table = table;
}

int32_t VCompClockMap::GetNumClocks() const {
    return CountOf(m_table);
}

VCompClockEntry* VCompClockMap::GetClock(int32_t i) const {
    if (i < 0 || i >= GetNumClocks())
        return nullptr;
    return SlotsOf<VCompClockEntry>(m_table, EntryTD()) + i;
}

VCompClockEntry* VCompClockMap::FindClock(LStr const* name) const {
    if (!name)
        return nullptr;
    for (int32_t i = 0; i < GetNumClocks(); ++i)
        if (SameText(GetClock(i)->clockName, name->str, name->cnt))
            return GetClock(i);
    return nullptr;
}

VCompClockEntry* VCompClockMap::FindClockByAlias(char const* alias, int32_t* index) const {
    int32_t const n = CStrLength(alias);
    for (int32_t i = 0; i < GetNumClocks(); ++i) {
        VCompClockEntry* const entry = GetClock(i);
        for (int32_t k = 0; k < CountOf(entry->aliases); ++k) {
            if (SameText(Aliases(entry)[k], alias, n)) {
                if (index)
                    *index = k;
                return entry;
            }
        }
    }
    return nullptr;
}

VCompClockEntry* VCompClockMap::AddClock(LStr const* name) {
    int32_t const i = GetNumClocks();
    if (!name || SetArraySizeFromTDR(EntryTD(), 1, &m_table, i + 1) || !m_table)
        return nullptr;
    SetCount(m_table, i + 1);
    // Cleared before the names are made, so that the clean-up below meets null handles and not
    // stale bytes.
    VCompClockEntry* const entry = GetClock(i);
    *entry = VCompClockEntry{};
    // Entry 0 is "Clk" and entry 1 "Clk1"; the largest index takes 13 characters and the
    // terminator, within the 16.
    char internal[16] = "Clk";
    if (i > 0)
        std::snprintf(internal, sizeof internal, "Clk%d", static_cast<int>(i));
    if (LStrFromPtr(&entry->clockName, name->cnt, name->str) ||
        LStrFromPtr(&entry->internalName, CStrLength(internal), internal)) {
        DeflateDataTDR(EntryTD(), entry);
        SetCount(m_table, i);
        return nullptr;
    }
    return entry;
}

MgErr VCompClockMap::AddAlias(LStr const* clock, char const* alias) {
    VCompClockEntry* entry = FindClock(clock);
    if (!entry && !(entry = AddClock(clock)))
        return mFullErr;
    int32_t const n = CountOf(entry->aliases);
    if (SetArraySizeFromTDR(AliasTD(), 1, &entry->aliases, n + 1) || !entry->aliases)
        return mFullErr;
    SetCount(entry->aliases, n + 1);
    Aliases(entry)[n] = nullptr;
    return LStrFromPtr(&Aliases(entry)[n], CStrLength(alias), alias);
}

MgErr VCompClockMap::SetAlias(LStr const* clock, char const* alias) {
    int32_t index = 0;
    if (VCompClockEntry* const holder = FindClockByAlias(alias, &index)) {
        if (clock && SameText(holder->clockName, clock->str, clock->cnt))
            return mgNoErr;
        // Removed before the alias is added again, because AddAlias may grow the table and leave
        // holder pointing at the old block.
        RemoveAlias(holder, index);
    }
    return AddAlias(clock, alias);
}

void VCompClockMap::RemoveAlias(VCompClockEntry* entry, int32_t i) {
    int32_t const n = entry ? CountOf(entry->aliases) : 0;
    if (i < 0 || i >= n)
        return;
    LStrHandle* const slots = Aliases(entry);
    DSDisposeHandle(reinterpret_cast<UHandle>(slots[i]));
    // Removing 0 from A, B, C leaves C, B. The last slot is then nulled so that two slots don't
    // hold one handle; when i is the last, the nulling alone clears it.
    slots[i] = slots[n - 1];
    slots[n - 1] = nullptr;
    SetCount(entry->aliases, n - 1);
}

MgErr VCompClockMap::SetInternalName(LStr const* clock, char const* name) {
    VCompClockEntry* const entry = FindClock(clock);
    if (!entry)
        return mgArgErr;
    return LStrFromPtr(&entry->internalName, CStrLength(name), name);
}
