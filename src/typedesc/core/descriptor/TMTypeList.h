// An ordered list of descriptor slots: the descriptors of a saved type list,
// the records a saved-form reader has read, the types of a data-space map.
// A slot is empty or shares one reference to a descriptor. Positions are
// 0-based where they are read and 1-based where they are handed back or in.
#pragma once

#include <cstdint>
#include <memory>
#include <vector>

#include "manager/report/MgErr.h"
#include "typedesc/core/descriptor/TD.h"

class TMTypeList {
public:
    // Empty, with room for 100 slots.
    TMTypeList();
    // The same descriptors in the same order, with the source's capacity.
    TMTypeList(TMTypeList const& other);
    TMTypeList& operator=(TMTypeList const&) = delete;
    ~TMTypeList();

    // Appends the descriptor (empty allowed), first growing the room by 100
    // slots when it is full; *count, when given, receives the new size.
    MgErr AppendType(TDImpPtr const& td, int32_t* count = nullptr);
    // The same, returning the new slot (valid until the list next grows);
    // the shared null holder when the list is missing or cannot grow.
    TDImpPtr const& AppendTypeSlot(TDImpPtr const& td, int32_t* count = nullptr);
    // Fills the highest empty slot (*position = its index + 1) or appends.
    MgErr AddType(TDImpPtr const& td, int32_t* position = nullptr);
    // The highest empty slot, -1 when there is none.
    int32_t FindLastEmptySlot() const;
    // Slot i; the shared null holder past the end.
    TDImpPtr const& GetType(uint32_t i) const;
    int32_t GetCount() const;
    // Room reserved for slots; 0 for a missing list.
    int32_t GetCapacity() const;
    // Replaces slot position - 1: 0, or 1 (nothing changed) when there is no
    // such slot.
    MgErr SetType(uint32_t position, TDImpPtr const& td);
    MgErr ClearType(uint32_t position);
    MgErr Reserve(uint32_t n);
    // Releases every slot and the storage; the next append reserves anew.
    MgErr RemoveAll();
    // A new zeroed block (the caller's, DSDisposePtr) with one int32 per slot:
    // equal descriptors (CmpTD with 0x41 gives 0) share the number of the
    // first of them, every other slot takes *counter, which then goes up.
    // An empty slot always takes a fresh number. 1 for a missing argument,
    // 2 without memory.
    MgErr MakeUniqueIndexMap(int32_t** map, int32_t* counter) const;

private:
    using Slots = std::vector<TDImpPtr>;

    // True, with the report of a missing list, when there is no vector.
    bool Missing(char const* text, int line) const;
    // Room for one more slot, growing by 100.
    MgErr Grow();

    std::unique_ptr<Slots> m_slots;
};
