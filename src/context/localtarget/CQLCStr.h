// A text object over a C string for the in-house string interface; it lives
// on its user's stack, so its count operations do nothing.
#pragma once

#include <cstdint>
#include <cstring>

#include "data/variant/QLBuffer.h"

class CQLCStr : public IQLStr {
public:
    // A read-only string over the text.
    explicit CQLCStr(char const* text)
        : m_read(text), m_size(static_cast<int32_t>(std::strlen(text))), m_capacity(m_size + 1) {}
    // A writable string over a buffer of capacity bytes holding size characters.
    CQLCStr(char* buffer, int32_t size, int32_t capacity)
        : m_read(buffer), m_write(buffer), m_size(size), m_capacity(capacity) {}

    HRESULT QueryInterface(GUID const&, void**) override { return E_FAIL; }
    uint32_t AddRef() override { return 0; }
    uint32_t Release() override { return 0; }
    char const* GetReadPtr() const override { return m_read; }
    int32_t GetSize() const override { return m_size; }
    char* GetWritePtr() override { return m_write; }
    // Only a writable string shrinks or grows, and only below its capacity.
    HRESULT SetSize(int32_t size, bool) override {
        if (!m_write || size < 0 || size >= m_capacity)
            return E_FAIL;
        m_size = size;
        m_write[size] = '\0';
        return S_OK;
    }

private:
    char const* m_read;
    char* m_write = nullptr;
    int32_t m_size;
    int32_t m_capacity;
};
