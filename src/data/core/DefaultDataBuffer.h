// A holder of one temporary default datum, for callers that parse or build
// a value without a destination of their own: data of up to 256 bytes lie
// in the holder, larger data in a zero-filled block.
#pragma once

#include <cstdint>

#include "typedesc/core/descriptor/TDHandles.h"

class DefaultDataBuffer {
public:
    static constexpr int32_t kInlineLimit = 256;

    // size 0 or less: the descriptor's data size; a size given must be at
    // least that.
    DefaultDataBuffer(TDR const& td, int32_t size);
    ~DefaultDataBuffer();
    DefaultDataBuffer(DefaultDataBuffer const&) = delete;
    DefaultDataBuffer& operator=(DefaultDataBuffer const&) = delete;

    // Null when there is no datum.
    void* GetData() const { return m_valid ? m_data : nullptr; }
    bool IsInline() const { return m_data == static_cast<void const*>(m_inline); }
    // 1 without a datum; else the bytes released by freeing its handles
    // (deflate nonzero), or 0.
    int32_t Release(int32_t deflate);

private:
    int32_t m_valid = 0;
    alignas(16) uint8_t m_inline[2048];
    void* m_data = nullptr;
    TDR m_type;
    int32_t m_size = 0;
};
