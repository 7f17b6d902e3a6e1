/*
 * Checks the allocator of memory pages for machine code: blocks start out cleared and writable,
 * and are later switched between writable and executable. A holder object owns the block of a
 * test, and the tests compare the library's answers with what the pages really allow. That is seen
 * from the kernel's list of mappings, from running a small routine and from a write that must kill
 * the process. The refusals of bad sizes, addresses and repeated frees are checked by their error
 * codes.
 */
#include "platform/PlatformCodeMemory.h"

#include <gtest/gtest.h>

#include <cerrno>
#include <cstdint>
#include <cstring>
#include <fstream>
#include <sstream>
#include <string>

#include "platform/PlatformStatus.h"

namespace ZB_FILE_LOCAL {

// A block allocated for one test and freed after it.
class CodeBlockHolder {
public:
    // The error is kept instead of asserted because a fatal gtest assertion cannot be used in a
    // constructor. Each test must check Error() before it touches the block.
    explicit CodeBlockHolder(std::size_t size) { err_ = PlatformCodeAlloc(size, &block_); }
    ~CodeBlockHolder() {
        // A failed allocation leaves a null pointer, so there is nothing to give back.
        if (block_)
            PlatformCodeFree(block_);
    }
    int Error() const { return err_; }
    uint8_t* Bytes() const { return static_cast<uint8_t*>(block_); }
    void* Block() const { return block_; }

private:
    void* block_ = nullptr;
    int err_ = 0;
};

std::uintptr_t Address(const void* p) {
    return reinterpret_cast<std::uintptr_t>(p);
}

// The permission field ("rw-p", "r-xp") of every line of /proc/self/maps
// whose range overlaps [start, start + size).
std::string MappedPermissions(const void* start, std::size_t size) {
    std::ifstream maps("/proc/self/maps");
    std::string line, found;
    while (std::getline(maps, line)) {
        std::istringstream fields(line);
        std::string range, permissions;
        fields >> range >> permissions;
        // A line starts with "from-to" in hexadecimal without a prefix, so both halves are parsed
        // in base 16.
        auto const dash = range.find('-');
        std::uintptr_t const from = std::stoull(range.substr(0, dash), nullptr, 16);
        std::uintptr_t const to = std::stoull(range.substr(dash + 1), nullptr, 16);
        // Both ranges are half open, so a mapping that merely touches the block at either end does
        // not count. Several overlapping mappings are joined by spaces, so a block with mixed
        // permissions cannot equal a single field such as "r-xp".
        if (from < Address(start) + size && Address(start) < to)
            found += (found.empty() ? "" : " ") + permissions;
    }
    return found;
}

TEST(PlatformCodeMemory, BlocksAreWholeClearedWritablePages) {
    std::size_t const page = PlatformCodePageSize();
    struct Case {
        std::size_t size;
        std::size_t mapped;
    };
    // Sizes are rounded up to whole pages. With 4096-byte pages, 1 gives 4096, 4097 gives 8192 and
    // 12281 gives 12288.
    for (Case c : {Case{1, page}, Case{page, page}, Case{page + 1, 2 * page}, Case{3 * page - 7, 3 * page}}) {
        SCOPED_TRACE(c.size);
        CodeBlockHolder const code(c.size);
        ASSERT_EQ(0, code.Error());
        EXPECT_EQ(0u, Address(code.Block()) % page);
        EXPECT_EQ(c.mapped, PlatformCodeSize(code.Block()));
        for (std::size_t i = 0; i < c.mapped; ++i)
            ASSERT_EQ(0, code.Bytes()[i]) << i;
        // The last mapped byte lies beyond the requested size in three of the cases, but still
        // belongs to the block.
        EXPECT_EQ(PlatformCodeAccess::kReadWrite, PlatformCodeAccessOf(code.Bytes() + c.mapped - 1));
        std::memset(code.Bytes(), 0xA5, c.mapped);
        EXPECT_EQ(0xA5, code.Bytes()[c.mapped - 1]);
    }
}

TEST(PlatformCodeMemory, EachBlockIsWritableOrExecutableNeverBoth) {
    CodeBlockHolder const code(2 * PlatformCodePageSize());
    ASSERT_EQ(0, code.Error());
    // Looking at the last byte as well as the first shows a change that reached just part of the
    // two pages.
    uint8_t* const last = code.Bytes() + PlatformCodeSize(code.Block()) - 1;
    struct Step {
        PlatformCodeAccess access;
        char const* maps;
    };
    // The repeated first step shows that asking for the access a block already has succeeds. The
    // later steps go back to writable and to executable again.
    for (Step s : {Step{PlatformCodeAccess::kReadExecute, "r-xp"}, Step{PlatformCodeAccess::kReadExecute, "r-xp"},
                   Step{PlatformCodeAccess::kReadWrite, "rw-p"}, Step{PlatformCodeAccess::kReadExecute, "r-xp"}}) {
        ASSERT_EQ(0, PlatformCodeProtect(code.Block(), s.access));
        EXPECT_EQ(s.access, PlatformCodeAccessOf(code.Block()));
        EXPECT_EQ(s.access, PlatformCodeAccessOf(last));
        // The kernel's own view of the pages: one mapping, never "rwx".
        EXPECT_EQ(s.maps, MappedPermissions(code.Block(), PlatformCodeSize(code.Block())));
    }
}

TEST(PlatformCodeMemory, AddressesOutsideEveryBlockHaveNoAccess) {
    CodeBlockHolder const code(1);
    ASSERT_EQ(0, code.Error());
    int local = 0;
    EXPECT_EQ(PlatformCodeAccess::kNone, PlatformCodeAccessOf(&local));
    // The bytes directly before and directly after the block pin down both ends of its range.
    EXPECT_EQ(PlatformCodeAccess::kNone, PlatformCodeAccessOf(code.Bytes() - 1));
    EXPECT_EQ(PlatformCodeAccess::kNone, PlatformCodeAccessOf(code.Bytes() + PlatformCodeSize(code.Block())));
    EXPECT_EQ(PlatformCodeAccess::kNone, PlatformCodeAccessOf(nullptr));
}

TEST(PlatformCodeMemory, RefusesWhatIsNoBlock) {
    // Starts non-null, so the null checks below prove that a refused allocation clears the result.
    void* out = &out;
    errnoSet(0);
    EXPECT_EQ(EINVAL, PlatformCodeAlloc(0, &out));
    EXPECT_EQ(nullptr, out);
    EXPECT_EQ(EINVAL, errnoGet());
    // Rounding SIZE_MAX up to whole pages would wrap around to a small size, so this must fail
    // instead of returning a tiny block.
    EXPECT_EQ(ENOMEM, PlatformCodeAlloc(SIZE_MAX, &out));
    EXPECT_EQ(nullptr, out);

    CodeBlockHolder const code(1);
    ASSERT_EQ(0, code.Error());
    // Only a block's start names it.
    EXPECT_EQ(EINVAL, PlatformCodeProtect(code.Bytes() + 1, PlatformCodeAccess::kReadExecute));
    // kNone is an answer for foreign addresses and not an access that can be set. The refused
    // calls leave the block writable.
    EXPECT_EQ(EINVAL, PlatformCodeProtect(code.Block(), PlatformCodeAccess::kNone));
    EXPECT_EQ(PlatformCodeAccess::kReadWrite, PlatformCodeAccessOf(code.Block()));
    EXPECT_EQ(0u, PlatformCodeSize(code.Bytes() + 1));
    EXPECT_EQ(EINVAL, PlatformCodeFree(code.Bytes() + 1));

    void* gone = nullptr;
    ASSERT_EQ(0, PlatformCodeAlloc(1, &gone));
    ASSERT_EQ(0, PlatformCodeFree(gone));
    // After the free the address no longer names a block, so a second free is an error and the
    // size reads as 0.
    EXPECT_EQ(EINVAL, PlatformCodeFree(gone));
    EXPECT_EQ(0u, PlatformCodeSize(gone));
    EXPECT_EQ(PlatformCodeAccess::kNone, PlatformCodeAccessOf(gone));
}

#if defined(__x86_64__)
TEST(PlatformCodeMemory, ExecutableBlocksRunWhatWasWritten) {
    CodeBlockHolder const code(16);
    ASSERT_EQ(0, code.Error());
    static uint8_t const kReturn42[] = {0xB8, 0x2A, 0x00, 0x00, 0x00, 0xC3};  // mov eax, 42; ret
    std::memcpy(code.Bytes(), kReturn42, sizeof kReturn42);
    // A fresh block is writable but not executable, so the bytes must be copied before this switch
    // and can be called only after it.
    ASSERT_EQ(0, PlatformCodeProtect(code.Block(), PlatformCodeAccess::kReadExecute));
    auto const f = reinterpret_cast<int (*)()>(code.Block());
    EXPECT_EQ(42, f());
}
#endif

TEST(PlatformCodeMemoryDeathTest, ExecutableBlocksCannotBeWritten) {
    // In this style the child process starts the test program anew and runs this test up to the
    // death statement, instead of going on from a fork of a process that may have threads.
    GTEST_FLAG_SET(death_test_style, "threadsafe");
    CodeBlockHolder const code(1);
    ASSERT_EQ(0, code.Error());
    ASSERT_EQ(0, PlatformCodeProtect(code.Block(), PlatformCodeAccess::kReadExecute));
    // Without volatile the compiler could drop a store whose value is never read.
    volatile uint8_t* const p = code.Bytes();
    EXPECT_DEATH(*p = 1, "");
}

}  // namespace ZB_FILE_LOCAL
