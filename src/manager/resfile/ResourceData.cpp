#include "manager/resfile/ResourceData.h"

#include <cstring>

DSHandleResource::~DSHandleResource() {
    DSDisposeHandle(m_handle);
}

int32_t DSHandleResource::GetSize() const {
    return m_handle ? DSGetHandleSize(m_handle) : 0;
}

void* DSHandleResource::GetDataPtr() const {
    return m_handle ? *m_handle : nullptr;
}

MappedResource::~MappedResource() {
    DSDisposeHandle(m_copy);
}

void MappedResource::ReleaseData() {
    m_data = nullptr;
    m_size = 0;
    m_copy = nullptr;
}

UHandle MappedResource::GetSharedDSHandle() {
    if (!m_copy && m_data) {
        m_copy = DSNewHandle(uint32_t(m_size));
        if (m_copy)
            std::memcpy(*m_copy, m_data, size_t(m_size));
    }
    return m_copy;
}
