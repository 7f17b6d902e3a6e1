// The text object over a long-string handle that the in-house support
// library reads and writes; it holds its own copy of the text.
#pragma once

#include <cstdint>

#include "data/variant/QLBuffer.h"
#include "manager/report/LStr.h"
#include "manager/report/MgErr.h"

class CQLLStr : public IQLStr {
public:
    // The text of the handle (null: empty).
    explicit CQLLStr(LStrHandle source);
    // The StrLen bytes of the C string.
    explicit CQLLStr(char const* text);
    CQLLStr(uint8_t const* buffer, int32_t length);
    ~CQLLStr() override;
    CQLLStr(CQLLStr const&) = delete;
    CQLLStr& operator=(CQLLStr const&) = delete;

    HRESULT QueryInterface(GUID const& iid, void** out) override;
    uint32_t AddRef() override { return 0; }
    uint32_t Release() override { return 0; }
    char const* GetReadPtr() const override;
    int32_t GetSize() const override;
    char* GetWritePtr() override;
    // The handle resized to size bytes (made when null); the engine error code.
    HRESULT SetSize(int32_t size, bool shrink) override;

    MgErr SetFromLStr(LStrHandle source);
    MgErr SetFromCStr(char const* text);
    MgErr SetFromBuf(uint8_t const* buffer, int32_t length);
    // Truncated to fit and zero-terminated; a null buffer or a size below 1
    // is reported and nothing is copied.
    MgErr CopyToCStr(int32_t bufferSize, char* buffer) const;
    // At most 255 bytes, the length byte first.
    void CopyToPStr(uint8_t* pascalString) const;
    // The handle, now the caller's; the object is left empty.
    LStrHandle TakeHandle();

private:
    LStrHandle m_handle = nullptr;
};
