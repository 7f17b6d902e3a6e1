// Holders of a loaded resource's bytes: a data-space handle the holder owns, or a range inside a
// resource-file image held in memory, copied into a handle only when one is asked for.
#pragma once

#include <cstdint>

#include "manager/memory/MemoryManager.h"

class ResourceData {
public:
    virtual ~ResourceData() = default;
    // Forgets the bytes without freeing them: whoever took the handle keeps it.
    virtual void ReleaseData() = 0;
    virtual int32_t GetSize() const = 0;
    virtual void* GetDataPtr() const = 0;
    // The handle that holds the bytes; null when there is none (or no memory for a copy).
    virtual UHandle GetSharedDSHandle() = 0;
    // True for the holder's own handle, never for null.
    virtual bool ContainsHandle(UHandle h) const = 0;

protected:
    ResourceData() = default;
    ResourceData(ResourceData const&) = delete;
    ResourceData& operator=(ResourceData const&) = delete;
};

// Owns one handle and frees it when destroyed.
class DSHandleResource final : public ResourceData {
public:
    explicit DSHandleResource(UHandle h) : m_handle(h) {}
    ~DSHandleResource() override;

    void ReleaseData() override { m_handle = nullptr; }
    int32_t GetSize() const override;
    void* GetDataPtr() const override;
    UHandle GetSharedDSHandle() override { return m_handle; }
    bool ContainsHandle(UHandle h) const override { return h && h == m_handle; }

private:
    UHandle m_handle;
};

// Bytes inside an image that outlives the holder; the handle copy is made on the first request
// (tried again after a failure) and freed with the holder.
class MappedResource final : public ResourceData {
public:
    MappedResource(uint8_t* data, int32_t size) : m_data(data), m_size(size) {}
    ~MappedResource() override;

    void ReleaseData() override;
    int32_t GetSize() const override { return m_size; }
    void* GetDataPtr() const override { return m_data; }
    UHandle GetSharedDSHandle() override;
    bool ContainsHandle(UHandle h) const override { return h && h == m_copy; }

private:
    uint8_t* m_data;
    int32_t m_size;
    UHandle m_copy = nullptr;
};
