// A hash computed on first use and kept until invalidated. Interned objects
// are hashed from several threads at once: the value is stored before it is
// marked valid, so a reader sees either no value or the whole one (two
// threads may compute the same value, which is harmless).
#pragma once

#include <atomic>
#include <cstdint>

class HashCache {
public:
    HashCache() = default;
    HashCache(HashCache const& other)
        : m_hash(other.m_hash.load(std::memory_order_relaxed)),
          m_valid(other.m_valid.load(std::memory_order_acquire)) {}
    HashCache& operator=(HashCache const&) = delete;

    template <class Compute>
    uint32_t Get(Compute compute) const {
        if (m_valid.load(std::memory_order_acquire))
            return m_hash.load(std::memory_order_relaxed);
        uint32_t const hash = compute();
        m_hash.store(hash, std::memory_order_relaxed);
        m_valid.store(1, std::memory_order_release);
        return hash;
    }
    void Invalidate() { m_valid.store(0, std::memory_order_release); }
    // Both hashes are known and differ: the objects cannot be alike.
    bool KnownToDiffer(HashCache const& other) const {
        return m_valid.load(std::memory_order_acquire) && other.m_valid.load(std::memory_order_acquire) &&
               m_hash.load(std::memory_order_relaxed) != other.m_hash.load(std::memory_order_relaxed);
    }

private:
    mutable std::atomic<uint32_t> m_hash{0};
    mutable std::atomic<uint32_t> m_valid{0};
};
