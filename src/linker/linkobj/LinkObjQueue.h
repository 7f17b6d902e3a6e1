// The removal queue of the close operation: link objects kept as a binary
// heap by CloseOpCompare, so that the highest QueuePriority comes out first.
// Among equal priorities the order is the heap's.
#pragma once

#include <cstdint>
#include <vector>

class LinkObj;

class LinkObjQueue {
public:
    bool Empty() const { return m_heap.empty(); }
    int32_t Size() const { return static_cast<int32_t>(m_heap.size()); }
    // Throws std::bad_alloc when memory fails.
    void Push(LinkObj* obj);
    // The object of the highest priority, taken out; null when empty.
    LinkObj* Pop();
    // The objects still queued, in heap order.
    std::vector<LinkObj*> const& Elements() const { return m_heap; }

private:
    std::vector<LinkObj*> m_heap;
};
