// GenericList<T>: a growable array of small trivially copyable values
// (pointers, int32) held through one pointer to its body, with checked
// indexing. A null body is an empty list.
//
// Reports name the module that instantiates the list: each instantiation
// defines GenericList<T>::s_reportFile (see MGInstantiations).
#pragma once

#include <cstdint>
#include <cstring>
#include <memory>
#include <new>
#include <stdexcept>
#include <type_traits>
#include <utility>
#include <vector>

#include "manager/report/DebugStream.h"
#include "manager/report/MgErr.h"
#include "manager/text/Sort.h"

template <typename T>
class GenericList {
    static_assert(std::is_trivially_copyable_v<T>, "elements are compared and moved as bytes");

public:
    static constexpr int32_t kEnd = 0x7FFFFFFF;

    GenericList() : m_body(std::make_unique<std::vector<T>>()) {}
    GenericList(GenericList const& other) : m_body(std::make_unique<std::vector<T>>(other.Elements())) {}
    GenericList& operator=(GenericList const& other) {
        if (this != &other)
            Body() = other.Elements();
        return *this;
    }
    ~GenericList() = default;

    int32_t Size() const { return m_body ? static_cast<int32_t>(m_body->size()) : 0; }
    int32_t Capacity() const { return m_body ? static_cast<int32_t>(m_body->capacity()) : 0; }

    // 1 when n is below the size; 2 when memory is short; else 0.
    int32_t Reserve(int32_t n) {
        if (n < Size())
            return 1;
        return Guarded([&] { Body().reserve(static_cast<std::size_t>(n)); });
    }

    // Appends copies of value or truncates to n; 1 for a negative n.
    int32_t Resize(int32_t n, T const& value = T()) {
        if (n < 0)
            return 1;
        return Guarded([&] { Body().resize(static_cast<std::size_t>(n), value); });
    }

    T& operator[](int32_t i) { return At(i); }
    T const& operator[](int32_t i) const { return const_cast<GenericList*>(this)->At(i); }

    // kEnd or size appends, 0..size-1 inserts before; 0, 1 (bad index) or 2.
    int32_t Insert(T const& value, int32_t index) {
        int32_t const size = Size();
        if (index == kEnd)
            index = size;
        if (index < 0 || index > size) {
            DebugStream(s_reportFile, __LINE__, "", kDWarn) << "GenericList::Insert tried to insert at " << index
                                                             << " but valid range is zero to " << size << " ";
            return 1;
        }
        return Guarded([&] { Body().insert(Body().begin() + index, value); });
    }

    // 1 when an element was removed.
    int32_t Delete(int32_t index) {
        int32_t const size = Size();
        if (index < 0 || index >= size) {
            DebugStream(s_reportFile, __LINE__, "", kDWarnInternal)
                << "GenericList delete " << index << " but " << size << " elts";
            return 0;
        }
        m_body->erase(m_body->begin() + index);
        return 1;
    }

    void Clear() {
        if (m_body)
            std::vector<T>().swap(*m_body);
    }

    // The lowest index holding value, or -1.
    int32_t Find(T const& value) const {
        for (int32_t i = 0, n = Size(); i < n; ++i)
            if (Same((*m_body)[i], value))
                return i;
        return -1;
    }

    int32_t FindAndDelete(T const& value) {
        int32_t const i = Find(value);
        return i >= 0 ? Delete(i) : 0;
    }

    // The lowest index for which compare(element, key, userData) is 0, or -1.
    int32_t FindEx(void const* key, CompareExProcPtr compare, void* userData) const {
        for (int32_t i = 0, n = Size(); i < n; ++i)
            if (compare(&(*m_body)[i], key, userData) == 0)
                return i;
        return -1;
    }

    // From start upward, elements equal to old become *replacement (only the
    // first unless all); the first index replaced, or -1.
    int32_t Replace(T const& old, T const* replacement, bool all, int32_t start) {
        int32_t first = -1;
        T const value = *replacement;
        for (int32_t i = start < 0 ? 0 : start, n = Size(); i < n; ++i) {
            if (!Same((*m_body)[i], old))
                continue;
            (*m_body)[i] = value;
            if (first < 0)
                first = i;
            if (!all)
                break;
        }
        return first;
    }

    // compare(key, element, userData) over a list sorted in that order: the
    // index found or the complement of the insertion point.
    int32_t BSearch(void const* key, CompareExProcPtr compare, void* userData) const {
        return BinSearchEx(Data(), Size(), sizeof(T), key, compare, userData);
    }

    void Sort(CompareExProcPtr compare, void* userData) {
        QSortWithData(Data(), Size(), sizeof(T), compare, userData);
    }

    void Swap(GenericList& other) { m_body.swap(other.m_body); }

    T* begin() { return Data(); }
    T* end() { return Data() + Size(); }
    T const* begin() const { return Data(); }
    T const* end() const { return Data() + Size(); }

private:
    static char const* const s_reportFile;

    static bool Same(T const& a, T const& b) { return std::memcmp(&a, &b, sizeof(T)) == 0; }

    std::vector<T>& Body() {
        if (!m_body)
            m_body = std::make_unique<std::vector<T>>();
        return *m_body;
    }

    std::vector<T> const& Elements() const {
        static std::vector<T> const s_empty;
        return m_body ? *m_body : s_empty;
    }

    T* Data() { return m_body ? m_body->data() : nullptr; }
    T const* Data() const { return m_body ? m_body->data() : nullptr; }

    // Out of range: a report and element 0, or a zeroed stand-in for an
    // empty list.
    T& At(int32_t i) {
        int32_t const size = Size();
        if (i >= 0 && i < size)
            return (*m_body)[i];
        DebugStream(s_reportFile, __LINE__, "", kDWarnInternal) << "GenericList indexed " << i << " but " << size
                                                                 << " elts";
        if (size > 0)
            return (*m_body)[0];
        thread_local T s_none;
        s_none = T();
        return s_none;
    }

    template <typename Op>
    static int32_t Guarded(Op op) {
        try {
            op();
        } catch (std::bad_alloc const&) {
            return mFullErr;
        } catch (std::length_error const&) {
            return mFullErr;
        }
        return mgNoErr;
    }

    std::unique_ptr<std::vector<T>> m_body;
};

// The engine's own instantiations, made in MGInstantiations.
template <>
char const* const GenericList<void*>::s_reportFile;
template <>
char const* const GenericList<int32_t>::s_reportFile;
extern template class GenericList<void*>;
extern template class GenericList<int32_t>;
