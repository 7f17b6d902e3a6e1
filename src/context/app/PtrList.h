// The lists of the context hierarchy: pointers in order of addition, not
// counted; removal takes out the first equal entry and keeps the order.
#pragma once

#include <algorithm>
#include <cstddef>
#include <vector>

template <typename T>
class PtrList {
public:
    void Add(T* p) { m_items.push_back(p); }
    // False when the pointer was not listed.
    bool Remove(T const* p) {
        auto const it = std::find(m_items.begin(), m_items.end(), p);
        if (it == m_items.end())
            return false;
        m_items.erase(it);
        return true;
    }
    bool Contains(T const* p) const {
        return p && std::find(m_items.begin(), m_items.end(), p) != m_items.end();
    }
    bool Empty() const { return m_items.empty(); }
    std::size_t Size() const { return m_items.size(); }
    T* At(std::size_t i) const { return i < m_items.size() ? m_items[i] : nullptr; }
    T* First() const { return At(0); }
    std::vector<T*> const& Items() const { return m_items; }

private:
    std::vector<T*> m_items;
};

// Walks the children of one parent; the parent's list must not change
// meanwhile.
template <typename Parent, typename Child>
class DZBNodeChldrnIter {
public:
    explicit DZBNodeChldrnIter(Parent parent) : m_parent(parent) {}
    virtual ~DZBNodeChldrnIter() = default;

    virtual Child GetChild() { return m_parent ? ChildrenOf(m_parent).At(m_position) : nullptr; }
    virtual Child NextChild() {
        if (!GetChild())
            return nullptr;
        ++m_position;
        return GetChild();
    }
    virtual Child Reset() {
        m_position = 0;
        return GetChild();
    }

private:
    Parent m_parent;
    std::size_t m_position = 0;
};
