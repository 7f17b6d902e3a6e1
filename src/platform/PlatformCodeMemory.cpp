/*
 * Maps anonymous pages for code and keeps a table of the blocks by start address. Allocation adds
 * an entry, a switch of access updates it once the host has agreed, and freeing removes it after
 * the unmapping; queries answer from the table without asking the host. One mutex guards the
 * table, and the free functions at the end forward to a single shared instance.
 */
#include "platform/PlatformCodeMemory.h"

#include <sys/mman.h>
#include <unistd.h>

#include <cerrno>
#include <cstdint>
#include <map>
#include <mutex>

#include "platform/PlatformStatus.h"

namespace {

struct CodeBlock {
    std::size_t size;
    PlatformCodeAccess access;
};

// Every mapped block by its start address.
class CodeBlocks {
public:
    static CodeBlocks& Get() {
        static CodeBlocks blocks;
        return blocks;
    }

    int Alloc(std::size_t size, void** block) {
        *block = nullptr;
        std::size_t const page = PlatformCodePageSize();
        if (size == 0)
            return Fail(EINVAL);
        // Keeps the rounding below from wrapping around to a small size.
        if (size > SIZE_MAX - page)
            return Fail(ENOMEM);
        // Rounds up to whole pages. With 4096-byte pages, 1 and 4096 both give 4096, and 4097
        // gives 8192.
        std::size_t const mapped = (size + page - 1) / page * page;
        void* const p = mmap(nullptr, mapped, PROT_READ | PROT_WRITE, MAP_PRIVATE | MAP_ANONYMOUS, -1, 0);
        if (p == MAP_FAILED)
            return Fail(ENOMEM);
        // The block is recorded before the caller receives its address, so it can be switched or
        // freed at once.
        std::lock_guard lock(mutex_);
        blocks_[Address(p)] = CodeBlock{mapped, PlatformCodeAccess::kReadWrite};
        *block = p;
        return 0;
    }

    int Protect(void* block, PlatformCodeAccess access) {
        // kNone has no protection of its own: it becomes -1 and is refused below.
        int const prot = access == PlatformCodeAccess::kReadWrite     ? PROT_READ | PROT_WRITE
                         : access == PlatformCodeAccess::kReadExecute ? PROT_READ | PROT_EXEC
                                                                      : -1;
        std::lock_guard lock(mutex_);
        auto const it = blocks_.find(Address(block));
        if (it == blocks_.end() || prot < 0)
            return Fail(EINVAL);
        if (it->second.access == access)
            return 0;
        // The switch covers the whole mapped size, not just the bytes asked for. The record
        // changes only after success, so it keeps matching the pages.
        if (mprotect(block, it->second.size, prot) != 0)
            return Fail(errno);
        it->second.access = access;
        return 0;
    }

    PlatformCodeAccess AccessOf(const void* address) {
        std::lock_guard lock(mutex_);
        auto const it = Holder(Address(address));
        return it == blocks_.end() ? PlatformCodeAccess::kNone : it->second.access;
    }

    std::size_t Size(const void* block) {
        std::lock_guard lock(mutex_);
        auto const it = blocks_.find(Address(block));
        return it == blocks_.end() ? 0 : it->second.size;
    }

    int Free(void* block) {
        std::lock_guard lock(mutex_);
        auto const it = blocks_.find(Address(block));
        if (it == blocks_.end())
            return Fail(EINVAL);
        // Unmapping and erasing happen under one lock. Otherwise another thread could be given the
        // same address in between, and its new entry would be erased. If the unmapping fails, the
        // entry stays.
        if (munmap(block, it->second.size) != 0)
            return Fail(errno);
        blocks_.erase(it);
        return 0;
    }

private:
    using Map = std::map<std::uintptr_t, CodeBlock>;

    static std::uintptr_t Address(const void* p) { return reinterpret_cast<std::uintptr_t>(p); }

    // Stores the error for the calling task and also returns it, so the two ways of reporting
    // agree.
    static int Fail(int error) {
        errnoSet(error);
        return error;
    }

    // The block whose pages hold the address.
    Map::iterator Holder(std::uintptr_t address) {
        // upper_bound finds the first block that starts after the address, so only the block
        // before it can hold the address. A block at 0x10000 of size 0x1000 holds 0x10FFF but not
        // 0x11000.
        auto it = blocks_.upper_bound(address);
        if (it == blocks_.begin())
            return blocks_.end();
        --it;
        return address - it->first < it->second.size ? it : blocks_.end();
    }

    std::mutex mutex_;
    Map blocks_;
};

}  // namespace

int PlatformCodeAlloc(std::size_t size, void** block) {
    return CodeBlocks::Get().Alloc(size, block);
}

int PlatformCodeProtect(void* block, PlatformCodeAccess access) {
    return CodeBlocks::Get().Protect(block, access);
}

PlatformCodeAccess PlatformCodeAccessOf(const void* address) {
    return CodeBlocks::Get().AccessOf(address);
}

std::size_t PlatformCodeSize(const void* block) {
    return CodeBlocks::Get().Size(block);
}

int PlatformCodeFree(void* block) {
    return CodeBlocks::Get().Free(block);
}

std::size_t PlatformCodePageSize() {
    // The host is asked once and the answer kept; 4096 is used if it gives no usable size.
    static std::size_t const page = [] {
        long const n = sysconf(_SC_PAGESIZE);
        return n > 0 ? static_cast<std::size_t>(n) : std::size_t{4096};
    }();
    return page;
}
