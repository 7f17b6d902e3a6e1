/*
 * Exposes and resizes byte buffers: CQLLBlob forwards to its wrapped object, while
 * CQLLBlobNoDispose works on a plain block, with an ownership flag deciding whether SetSize may
 * replace it.
 */
#include "data/viflex/CQLLBlob.h"

#include "data/core/DataSources.h"
#include "manager/memory/MemoryManager.h"
#include "manager/report/DebugStream.h"

static const char _rcsid_[] = "";

unsigned char const* CQLLBlob::GetReadPtr() const {
    return m_wrapped ? reinterpret_cast<unsigned char const*>(m_wrapped->GetReadPtr()) : nullptr;
}

unsigned char* CQLLBlob::GetWritePtr() {
    return m_wrapped ? reinterpret_cast<unsigned char*>(m_wrapped->GetWritePtr()) : nullptr;
}

HRESULT CQLLBlob::SetSize(int32_t size, bool shrink) {
    return m_wrapped ? m_wrapped->SetSize(size, shrink) : E_FAIL;
}

HRESULT CQLLBlobNoDispose::SetSize(int32_t size, bool shrink) {
    if (size == m_size)
        return S_OK;
    if (size < 0)
        return E_FAIL;
    // Without shrink a smaller request keeps block and size: from 10 bytes, asking for 4 leaves
    // GetSize at 10.
    if (size < m_size && !shrink)
        return m_block ? S_OK : E_OUTOFMEMORY;
    if (m_creatorOwns) {
        DebugStream(kZbVariantSource, __LINE__, _rcsid_, kDWarnInternal)
            << "CQLLBlobNoDispose::SetSize(): Trying to free a pointer we didn't allocate";
        return E_FAIL;
    }
    // The old bytes are not carried over, and a failed allocation leaves a null block of size 0.
    DSDisposePtr(m_block);
    m_block = size > 0 ? DSNewPtr(static_cast<uint32_t>(size)) : nullptr;
    m_size = m_block ? size : 0;
    m_creatorOwns = false;
    return m_block || size == 0 ? S_OK : E_OUTOFMEMORY;
}
