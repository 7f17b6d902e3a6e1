// The string slots of the flexible-data interface: only a held String
// answers, without a nested path. Wide strings and blobs are accepted and
// ignored.
#include <cstring>

#include "data/variant/ZbVariant.h"
#include "manager/report/NativeBytes.h"
#include "manager/text/StringLStr.h"
#include "manager/text/ZBSubString.h"

HRESULT ZbVariant::SetQLStr(IQLStr const* text) {
    if (!m_type.IsString())
        return kFlexTypeMismatch;
    if (!text)
        return mgArgErr;
    void* const datum = HeldDatum();
    if (!datum)
        return mFullErr;
    // A text without bytes to read is empty.
    char const* const bytes = text->GetReadPtr();
    int32_t const n = bytes && text->GetSize() > 0 ? text->GetSize() : 0;
    // An empty text leaves no handle; a failed resize leaves the old text.
    auto handle = zb::LoadNative<LStrHandle>(datum);
    MgErr const err = LStrHandleSetFromBuf(&handle, bytes, n);
    zb::StoreNative(datum, handle);
    return err;
}

HRESULT ZbVariant::GetQLStr(IQLStr* text) const {
    if (!m_type.IsString())
        return kFlexTypeMismatch;
    if (!text)
        return mgArgErr;
    LStrHandle const handle = m_data ? zb::LoadNative<LStrHandle>(m_data) : nullptr;
    if (!handle) {
        text->SetSize(0, true);
        return S_OK;
    }
    int32_t const n = *handle ? LStrLen(*handle) : 0;
    if (HRESULT const status = text->SetSize(n, true))
        return status;
    if (n > 0) {
        char* const to = text->GetWritePtr();
        if (!to)
            return mFullErr;
        std::memcpy(to, LStrBuf(*handle), static_cast<size_t>(n));
    }
    return mgNoErr;
}

HRESULT ZbVariant::SetQLWStr(IQLWStr const*) {
    return m_type.IsString() ? S_OK : kFlexTypeMismatch;
}

HRESULT ZbVariant::GetQLWStr(IQLWStr*) const {
    return m_type.IsString() ? S_OK : kFlexTypeMismatch;
}

HRESULT ZbVariant::SetQLBlob(IQLBlob const*) {
    return m_type.IsString() ? S_OK : kFlexTypeMismatch;
}

HRESULT ZbVariant::GetQLBlob(IQLBlob*) const {
    return m_type.IsString() ? S_OK : kFlexTypeMismatch;
}
