// The layout cache of a cluster: its default data size and alignment and the
// answers of its predicates, each used only while its valid bit is set.
// A checked-in cluster is read by many threads, and whichever asks first
// fills a field; every field and answer is atomic and its valid bit is
// published after it, so a reader that sees the bit sees the value. Every
// thread computes the same values, so it does not matter which one wins.
// Clearing happens only on a private cluster, before its list changes.
// The element offsets are one array, made by the first thread that asks;
// a thread that loses the race to publish its array frees it. Before that
// the cache holds an array of no offsets, so a reader needs no null test.
#pragma once

#include <atomic>
#include <cstdint>
#include <memory>
#include <new>

class TDClusterCache {
public:
    // The valid bits, and the bits of the answers.
    enum Bit : uint8_t {
        kNumeric = 0x01,
        kDefinedType = 0x02,  // DefinedType(0)
        kFPDCOOpData = 0x04,
        kChartHistory = 0x08,
        kShape0 = 0x10,  // DataShape(0)
        kShape1 = 0x20,  // DataShape(1)
        kAlignment = 0x40,
        kSize = 0x80
    };

    TDClusterCache() = default;
    ~TDClusterCache() { Free(m_offsets.load(std::memory_order_relaxed)); }
    TDClusterCache(TDClusterCache const&) = delete;
    TDClusterCache& operator=(TDClusterCache const&) = delete;

    void Clear() {
        m_valid.store(0, std::memory_order_release);
        Free(m_offsets.exchange(NoOffsets(), std::memory_order_acq_rel));
    }

    // The offsets array: the count, then the offsets; a count of 0 before
    // it is made.
    int32_t const* KnownOffsets() const { return m_offsets.load(std::memory_order_acquire); }
    // The offsets array, whose count offsets fill(offsets) writes on the
    // first question; null without memory.
    template <class Fill>
    int32_t const* Offsets(uint32_t count, Fill fill) const {
        int32_t* expected = m_offsets.load(std::memory_order_acquire);
        if (expected != NoOffsets())
            return expected;
        std::unique_ptr<int32_t[]> made(new (std::nothrow) int32_t[size_t(count) + 1]);
        if (!made)
            return nullptr;
        made[0] = static_cast<int32_t>(count);
        fill(made.get() + 1);
        if (m_offsets.compare_exchange_strong(expected, made.get(), std::memory_order_acq_rel))
            return made.release();
        return expected;
    }

    // The cached answer of the bit; computed and published on the first
    // question.
    template <class Compute>
    bool Answer(Bit bit, Compute compute) const {
        if (m_valid.load(std::memory_order_acquire) & bit)
            return (m_answers.load(std::memory_order_relaxed) & bit) != 0;
        bool const answer = compute();
        if (answer)
            m_answers.fetch_or(bit, std::memory_order_relaxed);
        else
            m_answers.fetch_and(static_cast<uint8_t>(~bit), std::memory_order_relaxed);
        m_valid.fetch_or(bit, std::memory_order_release);
        return answer;
    }

    // The cached size (kSize) or alignment (kAlignment), in the same way.
    template <class Compute>
    int32_t Value(Bit bit, Compute compute) const {
        std::atomic<int32_t>& field = bit == kSize ? m_size : m_alignment;
        if (m_valid.load(std::memory_order_acquire) & bit)
            return field.load(std::memory_order_relaxed);
        int32_t const value = compute();
        field.store(value, std::memory_order_relaxed);
        m_valid.fetch_or(bit, std::memory_order_release);
        return value;
    }

    // Once both the size and DataShape(1) are cached: the size when no
    // element holds handles, else -1; kUnknownPlainSize before.
    static constexpr int32_t kUnknownPlainSize = -2;
    int32_t KnownPlainSize() const {
        constexpr uint8_t kBoth = kShape1 | kSize;
        if ((m_valid.load(std::memory_order_acquire) & kBoth) != kBoth)
            return kUnknownPlainSize;
        return (m_answers.load(std::memory_order_relaxed) & kShape1) ? -1 : m_size.load(std::memory_order_relaxed);
    }

private:
    static int32_t* NoOffsets() {
        static int32_t s_none[1] = {0};
        return s_none;
    }
    static void Free(int32_t* offsets) {
        if (offsets != NoOffsets())
            delete[] offsets;
    }

    mutable std::atomic<int32_t> m_size{0};
    mutable std::atomic<int32_t> m_alignment{0};
    mutable std::atomic<uint8_t> m_answers{0};
    mutable std::atomic<uint8_t> m_valid{0};
    mutable std::atomic<int32_t*> m_offsets{NoOffsets()};
};
