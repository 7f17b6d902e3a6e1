/*
 * Keeps the vector a heap by running std::push_heap after each push_back and std::pop_heap before
 * each pop_back.
 */
#include "linker/linkobj/LinkObjQueue.h"

#include <algorithm>

#include "linker/linkobj/LinkObj.h"

namespace {

bool Below(LinkObj const* a, LinkObj const* b) {
    return a->CloseOpCompare(*b);
}

}  // namespace

void LinkObjQueue::Push(LinkObj* obj) {
    m_heap.push_back(obj);
    std::push_heap(m_heap.begin(), m_heap.end(), Below);
}

LinkObj* LinkObjQueue::Pop() {
    if (m_heap.empty())
        return nullptr;
    // Moves the highest to the back, where pop_back takes it.
    std::pop_heap(m_heap.begin(), m_heap.end(), Below);
    LinkObj* const top = m_heap.back();
    m_heap.pop_back();
    return top;
}
