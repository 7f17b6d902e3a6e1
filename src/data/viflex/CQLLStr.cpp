/*
 * Keeps a text in one long-string handle. The constructors and the SetFrom methods end in
 * SetFromBuf, which fills m_handle, and the read methods go through the handle on each call,
 * taking a null one as empty. A pointer obtained from GetReadPtr or GetWritePtr must be fetched
 * again after a change of text or size, as the block may move.
 */
#include "data/viflex/CQLLStr.h"

#include <algorithm>
#include <cstring>

#include "data/core/DataSources.h"
#include "manager/memory/MemoryManager.h"
#include "manager/report/DebugStream.h"
#include "manager/text/StringLStr.h"
#include "manager/text/ZBSubString.h"

static const char _rcsid_[] = "";

CQLLStr::CQLLStr(LStrHandle source) {
    SetFromLStr(source);
}

CQLLStr::CQLLStr(char const* text) {
    SetFromCStr(text);
}

CQLLStr::CQLLStr(uint8_t const* buffer, int32_t length) {
    SetFromBuf(buffer, length);
}

CQLLStr::~CQLLStr() {
    DSDisposeHandle(reinterpret_cast<UHandle>(m_handle));
    m_handle = nullptr;
}

HRESULT CQLLStr::QueryInterface(GUID const&, void**) {
    return E_FAIL;
}

char const* CQLLStr::GetReadPtr() const {
    return m_handle && *m_handle ? reinterpret_cast<char const*>(LStrBuf(*m_handle)) : nullptr;
}

int32_t CQLLStr::GetSize() const {
    return m_handle && *m_handle ? LStrLen(*m_handle) : 0;
}

char* CQLLStr::GetWritePtr() {
    return m_handle && *m_handle ? reinterpret_cast<char*>(LStrBuf(*m_handle)) : nullptr;
}

HRESULT CQLLStr::SetSize(int32_t size, bool) {
    // The shrink flag is ignored: a smaller size is passed on like a larger one.
    return LStrHandleSetSize(&m_handle, size);
}

MgErr CQLLStr::SetFromLStr(LStrHandle source) {
    LStr const* const s = source ? *source : nullptr;
    return SetFromBuf(s ? LStrBuf(s) : nullptr, s ? LStrLen(s) : 0);
}

MgErr CQLLStr::SetFromCStr(char const* text) {
    return SetFromBuf(reinterpret_cast<uint8_t const*>(text), text ? static_cast<int32_t>(std::strlen(text)) : 0);
}

MgErr CQLLStr::SetFromBuf(uint8_t const* buffer, int32_t length) {
    return LStrHandleSetFromBuf(&m_handle, buffer, length);
}

MgErr CQLLStr::CopyToCStr(int32_t bufferSize, char* buffer) const {
    if (!buffer || bufferSize <= 0) {
        DebugStream(kZbVariantSource, __LINE__, _rcsid_, kDWarnInternal) << "CQLLStr::CopyToCStr: bad buffer";
        return mgArgErr;
    }
    return LToCStrN(&m_handle, buffer, bufferSize);
}

void CQLLStr::CopyToPStr(uint8_t* pascalString) const {
    if (!pascalString)
        return;
    // The length byte holds 255 at most, so a 300-byte text is cut to its first 255 bytes. The
    // caller's buffer needs n + 1 bytes.
    int32_t const n = std::min(GetSize(), 255);
    pascalString[0] = static_cast<uint8_t>(n);
    if (n)
        std::memcpy(pascalString + 1, GetReadPtr(), static_cast<size_t>(n));
}

LStrHandle CQLLStr::TakeHandle() {
    LStrHandle const h = m_handle;
    // Without this the destructor would free the handle that the caller now owns.
    m_handle = nullptr;
    return h;
}
