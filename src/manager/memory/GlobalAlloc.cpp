// The program-wide allocation operators: blocks come straight from the C heap.
// Always linked into every program (see CMakeLists.txt), not only when referenced.

#include <cstdlib>
#include <new>

namespace {

[[noreturn]] void ThrowBadAlloc() {
    throw std::bad_alloc();
}

void* Allocate(std::size_t size) {
    void* p = std::malloc(size ? size : 1);
    if (!p)
        ThrowBadAlloc();
    return p;
}

}  // namespace

void* operator new(std::size_t size) {
    return Allocate(size);
}

void* operator new[](std::size_t size) {
    return Allocate(size);
}

void* operator new(std::size_t size, std::nothrow_t const&) noexcept {
    try {
        return ::operator new(size);
    } catch (...) {
        return nullptr;
    }
}

void* operator new[](std::size_t size, std::nothrow_t const&) noexcept {
    try {
        return ::operator new[](size);
    } catch (...) {
        return nullptr;
    }
}

void operator delete(void* p) noexcept {
    if (p)
        std::free(p);
}

void operator delete[](void* p) noexcept {
    ::operator delete(p);
}

void operator delete(void* p, std::nothrow_t const&) noexcept {
    ::operator delete(p);
}

void operator delete[](void* p, std::nothrow_t const&) noexcept {
    ::operator delete(p);
}

void operator delete(void* p, std::size_t) noexcept {
    ::operator delete(p);
}

void operator delete[](void* p, std::size_t) noexcept {
    ::operator delete(p);
}
