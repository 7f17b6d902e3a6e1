// Ordered lists of object-manager entities: the list holds one reference on
// each non-null element it receives and releases it when the element leaves
// or the list goes. Not locked: the owner guards a list that threads share.
#pragma once

#include <cstddef>
#include <cstdint>
#include <utility>
#include <vector>

#include "manager/report/MgErr.h"

// Reports of the lists: assignment refused, storage that failed to grow.
void ReportOMRefListAssignment();
void ReportOMRefListInsertFailure();

template <class T>
class OMRefList {
public:
    // The index that appends, and that names the last element.
    static constexpr int32_t kEnd = 0x7fffffff;

    OMRefList() = default;
    OMRefList(OMRefList const& other) : m_items(other.m_items) { AddRefAll(); }
    virtual ~OMRefList() { DeleteAll(); }
    // Refused with a report; the list stays as it was.
    OMRefList& operator=(OMRefList const&) {
        ReportOMRefListAssignment();
        return *this;
    }

    // This list becomes a copy of the other: 0, also for itself; 2 when the
    // copy cannot be made (this list unchanged).
    MgErr Copy(OMRefList const& other) {
        if (&other == this)
            return mgNoErr;
        std::vector<T> copy;
        try {
            copy = other.m_items;
        } catch (...) {
            return mFullErr;
        }
        DeleteAll();
        m_items.swap(copy);
        AddRefAll();
        return mgNoErr;
    }
    // Before the element at index; an index at or past the count appends.
    // 1 for a negative index; 2 when the storage cannot grow (reported).
    MgErr Insert(T element, int32_t index) {
        if (index < 0)
            return mgArgErr;
        try {
            auto const at = index < Count() ? m_items.begin() + index : m_items.end();
            m_items.insert(at, element);
        } catch (...) {
            ReportOMRefListInsertFailure();
            return mFullErr;
        }
        if (element)
            element->AddRef();
        return mgNoErr;
    }
    MgErr Append(T element) { return Insert(element, kEnd); }
    // The element at index (kEnd: the last) leaves and is released; 1 when
    // there is none.
    MgErr Delete(int32_t index) {
        int32_t const at = Resolve(index);
        if (at < 0)
            return mgArgErr;
        T const gone = m_items[static_cast<std::size_t>(at)];
        m_items.erase(m_items.begin() + at);
        ReleaseOne(gone);
        return mgNoErr;
    }
    // The element at index (kEnd: the last) is released and the new one held
    // there; 1 when there is none.
    MgErr Replace(int32_t index, T element) {
        int32_t const at = Resolve(index);
        if (at < 0)
            return mgArgErr;
        if (element)
            element->AddRef();
        ReleaseOne(std::exchange(m_items[static_cast<std::size_t>(at)], element));
        return mgNoErr;
    }
    // The first element equal to the pointer leaves; 1 when none is.
    MgErr Remove(T element) {
        int32_t const at = IndexOf(element);
        return at < 0 ? mgArgErr : Delete(at);
    }
    int32_t IndexOf(T element) const {
        for (std::size_t i = 0; i < m_items.size(); ++i)
            if (m_items[i] == element)
                return static_cast<int32_t>(i);
        return -1;
    }
    int32_t Count() const { return static_cast<int32_t>(m_items.size()); }
    // Null when index is not below the count.
    T Get(int32_t index) const {
        return index >= 0 && index < Count() ? m_items[static_cast<std::size_t>(index)] : T();
    }
    // Releases every element from the first to the last; 0.
    MgErr DeleteAll() {
        std::vector<T> gone;
        gone.swap(m_items);
        for (T e : gone)
            ReleaseOne(e);
        return mgNoErr;
    }

    auto begin() const { return m_items.begin(); }
    auto end() const { return m_items.end(); }

private:
    int32_t Resolve(int32_t index) const {
        if (index == kEnd)
            return Count() - 1;
        return index >= 0 && index < Count() ? index : -1;
    }
    void AddRefAll() {
        for (T e : m_items)
            if (e)
                e->AddRef();
    }
    static void ReleaseOne(T e) {
        if (e)
            e->Release();
    }

    std::vector<T> m_items;
};
