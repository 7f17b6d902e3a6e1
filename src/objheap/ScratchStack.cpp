/*
 * Builds and recycles the stacks that hold scratch values. A ScratchStack changes only at its top,
 * and growth fills with zeros. A ScratchStackTable owns the stacks and names each by a nonzero id
 * that fits a 32-bit field; freed ids are handed out again before the table lengthens. Memory
 * shortage comes back as false, null or id 0, not as an exception.
 */
#include "objheap/ScratchStack.h"

#include <new>

#include "manager/report/DebugStream.h"

static const char _rcsid_[] = "";

namespace {

constexpr char kSource[] = "objheap/ScratchStack";

}  // namespace

// Entries added before memory ran out stay; a depth of n or more is left alone.
bool ScratchStack::Grow(int32_t n) {
    try {
        while (Depth() < n)
            m_entries.push_back(0);
    } catch (std::bad_alloc const&) {
        return false;
    }
    return true;
}

void ScratchStack::Trim(int32_t i) {
    if (i < 0)
        i = 0;
    while (Depth() > i)
        m_entries.pop_back();
}

bool ScratchStack::Push(uint32_t value) {
    if (!Grow(Depth() + 1))
        return false;
    m_entries.back() = value;
    return true;
}

uint32_t* ScratchStack::Top() {
    return m_entries.empty() ? nullptr : &m_entries.back();
}

uint32_t* ScratchStack::Bottom() {
    return m_entries.empty() ? nullptr : &m_entries.front();
}

// With three entries, Entry(1) reports and gives entry 2, so a caller that wants entry 1 must
// Trim(2) first.
uint32_t* ScratchStack::Entry(int32_t i, char const* belowTopText) {
    if (Depth() > i + 1)
        DebugStream(kSource, __LINE__, _rcsid_, kDWarn) << belowTopText;
    else if (!Grow(i + 1))
        return nullptr;
    return Top();
}

uint32_t ScratchStackTable::New() {
    std::unique_ptr<ScratchStack> stack(new (std::nothrow) ScratchStack);
    if (!stack)
        return 0;
    if (!m_freeIds.empty()) {
        // Free ids are taken last in, first out: after Free(2), the next New gives 2 again.
        uint32_t const id = m_freeIds.back();
        m_freeIds.pop_back();
        m_stacks[id - 1] = std::move(stack);
        return id;
    }
    try {
        m_freeIds.reserve(m_stacks.size() + 1);  // so that freeing it later cannot fail
        m_stacks.push_back(std::move(stack));
    } catch (std::bad_alloc const&) {
        return 0;
    }
    return static_cast<uint32_t>(m_stacks.size());
}

ScratchStack* ScratchStackTable::Get(uint32_t id) const {
    return id >= 1 && id <= m_stacks.size() ? m_stacks[id - 1].get() : nullptr;
}

void ScratchStackTable::Free(uint32_t id) {
    // A second Free of the same id stops here; otherwise the id would be listed twice and two
    // objects could share a stack.
    if (!Get(id))
        return;
    m_stacks[id - 1].reset();
    m_freeIds.push_back(id);
}

void ScratchStackTable::Clear() {
    m_stacks.clear();
    m_freeIds.clear();
}
