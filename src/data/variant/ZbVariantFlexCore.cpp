// The identity, counting, transaction and copy slots of the flexible-data
// interface, the VI flex form of the contents (read into a nested variant)
// and the reserved slots.
#include "data/core/DataBuiltInTDs.h"
#include "data/core/DataSources.h"
#include "data/variant/ZbVariant.h"
#include "data/variant/ZbVariantFlexForm.h"
#include "manager/report/DebugStream.h"
#include "manager/report/NativeBytes.h"

static const char _rcsid_[] = "";

namespace {

// The interface adds no storage: the variant's one vtable pointer serves it.
struct PlainVariantLayout {
    virtual ~PlainVariantLayout() = default;
    uint8_t keepAttributes;
    void* data;
    UHandle attributes;
    int32_t refCount;
    int32_t transactionDepth;
    TDR type;
};
static_assert(sizeof(ZbVariant) == sizeof(PlainVariantLayout));

}  // namespace

HRESULT ZbVariant::QueryInterface(GUID const&, void**) {
    return E_FAIL;
}

uint32_t ZbVariant::AddRef() {
    ++m_refCount;
    return 0;
}

uint32_t ZbVariant::Release() {
    if (--m_refCount == 0)
        delete this;
    return 0;
}

HRESULT ZbVariant::BeginTransaction(int32_t) {
    ++m_transactionDepth;
    return S_OK;
}

HRESULT ZbVariant::EndTransaction() {
    if (--m_transactionDepth < 0) {
        DebugStream(kZbVariantSource, __LINE__, _rcsid_, kDWarn)
            << "Too many calls to QLZbVariantImp::EndTransaction()";
        m_transactionDepth = 0;
    }
    return S_OK;
}

// Between two variants the copy is made here; any other object is asked
// to hand it over.
HRESULT ZbVariant::SetFlexData(IFlexData const* src) {
    if (src == this)
        return S_OK;
    if (!src)
        return mgArgErr;
    if (auto const* variant = dynamic_cast<ZbVariant const*>(src))
        return CopyFrom(variant, 0);
    return src->GetFlexData(this);
}

HRESULT ZbVariant::GetFlexData(IFlexData* dst) const {
    if (dst == this)
        return S_OK;
    if (!dst)
        return mgArgErr;
    if (auto* variant = dynamic_cast<ZbVariant*>(dst))
        return variant->CopyFrom(this, 0);
    return dst->SetFlexData(this);
}

HRESULT ZbVariant::SetFlexDataStr(IQLBlob const* blob) {
    bool const holdsVariant = m_type.IsZbVariant();
    ZbVariant* nested = holdsVariant && m_data ? zb::LoadNative<ZbVariant*>(m_data) : nullptr;
    ZbVariant* made = nullptr;
    if (!nested) {
        if (!(made = nested = NewZbVariant()))
            return mFullErr;
    } else {
        nested->DeleteAllAttributes(0);
    }
    nested->m_keepAttributes = m_keepAttributes;
    unsigned char const* const bytes = blob ? blob->GetReadPtr() : nullptr;
    MgErr const err = bytes && blob->GetSize() >= 0
                          ? ReadZbVariantFlexForm(nested, bytes, static_cast<std::size_t>(blob->GetSize()),
                                                  nested->m_keepAttributes != 0)
                          : mgArgErr;
    TDR const variantTD = DataBuiltInTD(kBuiltInVariant);
    if (!holdsVariant) {
        ClearContents(1);
        AdoptDatum(variantTD, nullptr);
    }
    if (made) {
        // Exchanged in: this variant owns it, and the slot receives the null
        // pointer held before.
        ZbVariant* slot = made;
        MgErr const stored = SetContents(&slot, variantTD, 1, 0, 1);
        ZbVariantDestroy(slot);
        if (stored)
            return stored;
    }
    return err;
}

HRESULT ZbVariant::GetFlexDataStr(IQLBlob* blob) const {
    return blob ? WriteZbVariantFlexForm(this, blob) : mgArgErr;
}

HRESULT ZbVariant::Reserved1(void*, int32_t) {
    return E_NOTIMPL;
}

HRESULT ZbVariant::Reserved2(void*, int32_t) {
    return E_NOTIMPL;
}

HRESULT ZbVariant::Reserved3(void*, int32_t) {
    return E_NOTIMPL;
}

HRESULT ZbVariant::Reserved4(void*, int32_t) {
    return E_NOTIMPL;
}
