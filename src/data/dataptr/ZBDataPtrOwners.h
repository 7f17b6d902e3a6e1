// Typed pointers that own their datum: in the object or a block it frees
// (ZBLocalDataPtr), an array handle held in the object (ZBLocalArray), a
// default-valued block on the heap (ZBHeapDataPtr). None can be copied or
// assigned; assignment is refused with an abort-level report.
#pragma once

#include <cstddef>
#include <cstdint>

#include "data/dataptr/ZBDataPtr.h"

class ZBLocalDataPtr : public ZBDataPtr {
public:
    static constexpr int32_t kInlineSize = 127;

    // The datum cleared in the inline storage up to 127 bytes, else in a
    // block; *err 2 and no data without memory.
    ZBLocalDataPtr(TDR const& type, MgErr* err);
    ~ZBLocalDataPtr();
    ZBLocalDataPtr(ZBLocalDataPtr const&) = delete;
    ZBLocalDataPtr& operator=(ZBLocalDataPtr const& other);

private:
    alignas(std::max_align_t) unsigned char m_inline[kInlineSize + 1];
};

class ZBLocalArray : public ZBArrayDataPtr {
public:
    explicit ZBLocalArray(TDR const& arrayType);
    // A one-dimensional array of the numeric type code's values.
    explicit ZBLocalArray(int32_t code);
    ~ZBLocalArray();
    ZBLocalArray(ZBLocalArray const&) = delete;
    ZBLocalArray& operator=(ZBLocalArray const& other);

private:
    DSHandle m_handle = nullptr;
};

class ZBHeapDataPtr : public ZBDataPtr {
public:
    explicit ZBHeapDataPtr(TDR const& type) : ZBDataPtr(type, nullptr) {}
    ~ZBHeapDataPtr();
    ZBHeapDataPtr(ZBHeapDataPtr const&) = delete;
    ZBHeapDataPtr& operator=(ZBHeapDataPtr const&) = delete;

    // A zero-filled default-valued block: 0 and nothing for a null or void
    // type, 2 without memory.
    MgErr Alloc();
    // The same without the null and void test.
    MgErr AllocAny();
};
