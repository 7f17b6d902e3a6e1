/*
 * Calls the global allocation operators directly and checks what they promise: plain, array,
 * nothrow and sized forms. Blocks come mostly from explicit operator calls, so a size of zero or
 * one far too large reaches the allocator unchanged. Each block goes back through a delete form
 * that fits the new form it came from. The two failure tests share one oversized request and
 * differ only in how the refusal shows, as null or as an exception.
 */
#include <gtest/gtest.h>

#include <cstdint>
#include <limits>
#include <new>
#include <set>
#include <vector>

namespace ZB_FILE_LOCAL {

// A size the heap cannot supply, kept out of the compiler's sight.
volatile std::size_t gImpossibleSize = std::numeric_limits<std::size_t>::max() / 2 + 1;

TEST(GlobalAllocTest, ZeroByteBlocksAreDistinct) {
    std::vector<void*> blocks;
    for (int i = 0; i < 8; ++i) {
        blocks.push_back(::operator new(0));
        blocks.push_back(::operator new[](0));
        blocks.push_back(::operator new(0, std::nothrow));
        blocks.push_back(::operator new[](0, std::nothrow));
    }
    std::set<void*> distinct(blocks.begin(), blocks.end());
    EXPECT_EQ(distinct.size(), blocks.size());
    EXPECT_EQ(distinct.count(nullptr), 0u);
    // The step of 4 follows the push order above: i came from plain new, i + 1 from new[], and i +
    // 2 and i + 3 from their nothrow forms.
    for (std::size_t i = 0; i < blocks.size(); i += 4) {
        ::operator delete(blocks[i]);
        ::operator delete[](blocks[i + 1]);
        ::operator delete(blocks[i + 2], std::nothrow);
        ::operator delete[](blocks[i + 3], std::nothrow);
    }
}

TEST(GlobalAllocTest, BlocksHoldTheirBytes) {
    constexpr std::size_t kSize = 1000;
    auto* bytes = static_cast<unsigned char*>(::operator new(kSize));
    for (std::size_t i = 0; i < kSize; ++i)
        bytes[i] = static_cast<unsigned char>(i);
    // Reading starts only after the whole block is written, so bytes that overlap would show. The
    // pattern wraps at 256: byte 999 holds 231.
    for (std::size_t i = 0; i < kSize; ++i)
        ASSERT_EQ(bytes[i], static_cast<unsigned char>(i));
    ::operator delete(bytes, kSize);
    auto* objects = new std::uint64_t[3]{1, 2, 3};
    EXPECT_EQ(objects[2], 3u);
    delete[] objects;
}

TEST(GlobalAllocTest, DeletingNullDoesNothing) {
    ::operator delete(nullptr);
    ::operator delete[](nullptr);
    ::operator delete(nullptr, std::nothrow);
    ::operator delete[](nullptr, std::nothrow);
    ::operator delete(nullptr, std::size_t{8});
    ::operator delete[](nullptr, std::size_t{8});
}

TEST(GlobalAllocTest, NothrowFormsGiveNullForAnImpossibleSize) {
    EXPECT_EQ(::operator new(gImpossibleSize, std::nothrow), nullptr);
    EXPECT_EQ(::operator new[](gImpossibleSize, std::nothrow), nullptr);
}

TEST(GlobalAllocTest, ThrowingFormsRaiseBadAlloc) {
    // The volatile sink gives each result a visible use, so the calls cannot be dropped. The throw
    // comes before the assignment, which is why it is still null at the end.
    void* volatile sink = nullptr;
    EXPECT_THROW(sink = ::operator new(gImpossibleSize), std::bad_alloc);
    EXPECT_THROW(sink = ::operator new[](gImpossibleSize), std::bad_alloc);
    EXPECT_EQ(sink, nullptr);
}

}  // namespace ZB_FILE_LOCAL
