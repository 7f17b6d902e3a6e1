// Byte views for the in-house support library: CQLLBlob over a buffer object
// it owns (a long string read as bytes), CQLLBlobNoDispose over a plain
// block it never frees.
#pragma once

#include <cstdint>

#include "data/variant/QLBuffer.h"

class CQLLBlob : public IQLBlob {
public:
    // Takes the object over; it is deleted with the blob.
    explicit CQLLBlob(IQLBuffer<char>* wrapped) : m_wrapped(wrapped) {}
    ~CQLLBlob() override { delete m_wrapped; }
    CQLLBlob(CQLLBlob const&) = delete;
    CQLLBlob& operator=(CQLLBlob const&) = delete;

    HRESULT QueryInterface(GUID const&, void**) override { return E_FAIL; }
    uint32_t AddRef() override { return 0; }
    uint32_t Release() override { return 0; }
    unsigned char const* GetReadPtr() const override;
    int32_t GetSize() const override { return m_wrapped ? m_wrapped->GetSize() : 0; }
    unsigned char* GetWritePtr() override;
    HRESULT SetSize(int32_t size, bool shrink) override;

private:
    IQLBuffer<char>* m_wrapped;
};

class CQLLBlobNoDispose : public IQLBlob {
public:
    // Empty: a block SetSize allocates is its user's to free (DSDisposePtr).
    CQLLBlobNoDispose() = default;
    // Over the creator's block, which it never resizes or frees.
    CQLLBlobNoDispose(unsigned char* block, int32_t size) : m_block(block), m_size(size), m_creatorOwns(true) {}

    HRESULT QueryInterface(GUID const&, void**) override { return E_FAIL; }
    uint32_t AddRef() override { return 0; }
    uint32_t Release() override { return 0; }
    unsigned char const* GetReadPtr() const override { return m_block; }
    int32_t GetSize() const override { return m_size; }
    unsigned char* GetWritePtr() override { return m_block; }
    HRESULT SetSize(int32_t size, bool shrink) override;

private:
    unsigned char* m_block = nullptr;
    int32_t m_size = 0;
    bool m_creatorOwns = false;
};
