// Pieces of the component model shared by the fake libraries and the tests
// that drive them: a text object over a std::string, and reference counting
// that deletes the object at 0.
#pragma once

#include <atomic>
#include <cstdint>
#include <string>

#include "data/variant/QLBuffer.h"

class StringQLStr final : public IQLStr {
public:
    explicit StringQLStr(std::string text = {}) : m_text(std::move(text)) {}
    HRESULT QueryInterface(GUID const&, void**) override { return E_FAIL; }
    uint32_t AddRef() override { return 1; }
    uint32_t Release() override { return 1; }
    char const* GetReadPtr() const override { return m_text.data(); }
    int32_t GetSize() const override { return static_cast<int32_t>(m_text.size()); }
    char* GetWritePtr() override { return m_text.data(); }
    HRESULT SetSize(int32_t size, bool) override {
        m_text.resize(static_cast<std::size_t>(size < 0 ? 0 : size));
        return S_OK;
    }

private:
    std::string m_text;
};

template <class Interface>
class FakeRefCounted : public Interface {
public:
    uint32_t AddRef() override { return ++m_refs; }
    uint32_t Release() override {
        uint32_t const left = --m_refs;
        if (left == 0)
            delete this;
        return left;
    }
    uint32_t Refs() const { return m_refs; }
    virtual ~FakeRefCounted() = default;

private:
    std::atomic<uint32_t> m_refs{1};
};
