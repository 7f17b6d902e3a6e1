// Words of the shared records that several threads touch: read and written
// atomically in place, at the record's own width, so that the records keep
// their plain layout for compiled code.
#pragma once

#include <atomic>

template <class T>
T RelaxedLoad(T const& word) {
    return std::atomic_ref<T>(const_cast<T&>(word)).load(std::memory_order_relaxed);
}

template <class T, class U>
void RelaxedStore(T& word, U value) {
    std::atomic_ref<T>(word).store(static_cast<T>(value), std::memory_order_relaxed);
}

// For flags that publish what was written before them.
template <class T>
T AcquireLoad(T const& word) {
    return std::atomic_ref<T>(const_cast<T&>(word)).load(std::memory_order_acquire);
}

template <class T, class U>
void ReleaseStore(T& word, U value) {
    std::atomic_ref<T>(word).store(static_cast<T>(value), std::memory_order_release);
}
