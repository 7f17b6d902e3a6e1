// Stacks of 32-bit scratch values: the reservation entries of an object heap,
// and each object's values by nesting level while two or more are reserved.
#pragma once

#include <cstddef>
#include <cstdint>
#include <list>
#include <memory>
#include <vector>

// Entries keep their addresses while the stack grows.
class ScratchStack {
public:
    int32_t Depth() const { return static_cast<int32_t>(m_entries.size()); }
    // Adds zero entries until the top index is at least n - 1; false when
    // memory is short.
    bool Grow(int32_t n);
    // Drops the entries whose index is i or above (a negative i: all).
    void Trim(int32_t i);
    bool Push(uint32_t value);
    // The top entry; null for an empty stack.
    uint32_t* Top();
    // The bottom entry; null for an empty stack.
    uint32_t* Bottom();
    // Entry i, the stack first brought to i + 1 entries: a shorter one grows;
    // a taller one reports the text and gives its top. Null when memory is short.
    uint32_t* Entry(int32_t i, char const* belowTopText);

private:
    std::list<uint32_t> m_entries;
};

// The stacks of a heap's objects. A scratch field is 32 bits, too narrow for
// a pointer on every build, so it holds the id of its object's stack here; 0
// names none.
class ScratchStackTable {
public:
    // The id of a new empty stack; 0 when memory is short.
    uint32_t New();
    // The stack of an id; null for 0 or an id that names none.
    ScratchStack* Get(uint32_t id) const;
    void Free(uint32_t id);
    void Clear();
    size_t Count() const { return m_stacks.size() - m_freeIds.size(); }

private:
    std::vector<std::unique_ptr<ScratchStack>> m_stacks;  // at id - 1
    std::vector<uint32_t> m_freeIds;
};
