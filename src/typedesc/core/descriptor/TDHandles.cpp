/*
 * Carries out the handle operations that need more than a plain forwarded call, answering an empty
 * handle before the descriptor is touched. Turning a TDW into a TDR checks its descriptor in, and
 * turning a TDR into a TDW clones it, so edits through a writable handle stay off shared
 * descriptors. Attributes taken from a TDW are clones as well and change the descriptor only when
 * set back.
 */
#include "typedesc/core/descriptor/TDHandles.h"

#include "typedesc/core/descriptor/TDCompare.h"
#include "typedesc/core/descriptor/TypeManagerObjects.h"

TDR const gNullTD;

// TDRConst drops a descriptor that is not checked in, so a failed check-in leaves this handle
// empty. The reference into the temporary is copied before the temporary dies.
TDR::TDR(TDW const& w) : m_imp(TDRConst(CheckInTD(w.GetTDImpPtr().get()), 1).GetTDImpPtr()) {}

int32_t TDR::DeflateData(void* data, int32_t flag) const {
    if (!m_imp)
        return 0;
    // A size of 0 or less gives an empty range: 12 ends at data + 12, -1 ends at data itself.
    int32_t const size = m_imp->DataSizeCore(0);
    return m_imp->DeflateData(data, static_cast<uint8_t*>(data) + (size > 0 ? size : 0), flag);
}

int32_t TDR::ShrinkData(uint32_t size, void* start, void* end, int32_t flag) const {
    // The addresses are compared as integers, which is defined even for unrelated pointers. The
    // size serves only this check and is not passed on.
    if (!m_imp || reinterpret_cast<uintptr_t>(start) >= reinterpret_cast<uintptr_t>(end) || size % 4 != 0)
        return 0;
    return m_imp->ShrinkData(start, end, flag);
}

MgErr TDR::CopyData(void const* src, void* dst, ZBContext* context, int32_t options) const {
    // Null pointers are tested first, so they give mgArgErr even on an empty handle.
    if (!src || !dst)
        return mgArgErr;
    if (!m_imp)
        return bogusError;
    return m_imp->CopyData(src, dst, options, context);
}

MgErr TDR::ResetToDefaultData(void* data) const {
    if (!data)
        return mgArgErr;
    if (!m_imp)
        return bogusError;
    return m_imp->ResetToDefaultData(data);
}

TDRName TDR::GetNameAttribute() const {
    return m_imp ? TDRName(m_imp->GetNameImpPtr()) : TDRName();
}

TDRTypedef TDR::GetTypedefAttribute() const {
    return TDRTypedef(m_imp ? m_imp->GetTypedefImpPtr() : TDTypedefImpPtr());
}

int32_t TDR::ReadData(BinDataReader* reader, void* data, int32_t count, int32_t* err) const {
    // An error already in *err stops the read, so calls can be chained and checked once at the
    // end; a null err skips that test.
    if (!m_imp || (err && *err))
        return 0;
    return m_imp->ReadData(reader, data, count, err);
}

int32_t TDR::CmpTD(TDR const& other, int32_t options) const {
    if (!m_imp || !other.m_imp)
        return (!m_imp && !other.m_imp) ? 0 : 0x100;
    if (m_imp == other.m_imp)
        return 0;
    return CmpTDs(m_imp.get(), other.m_imp.get(), options);
}

int32_t TDR::CmpTDUnwrappingClusters(TDR const& other) const {
    if (!m_imp || !other.m_imp)
        return (!m_imp && !other.m_imp) ? 0 : 0x100;
    // One shared descriptor needs no walk through its clusters.
    if (m_imp == other.m_imp)
        return 0;
    return CmpTDsUnwrappingClusters(m_imp.get(), other.m_imp.get());
}

int32_t TDR::CompareForSorting(TDR const& other) const {
    if (!m_imp || !other.m_imp || m_imp == other.m_imp)
        return 0;
    return CompareTDAttributes(m_imp.get(), other.m_imp.get());
}

TDW::TDW(TDR const& r) : TDW(CloneTD(r.GetTDImpPtr().get()), 1) {}

MgErr TDW::SetName(char const* name) {
    return m_imp ? m_imp->SetName(name) : bogusError;
}

MgErr TDW::SetNamePStr(ConstPStr name) {
    return m_imp ? m_imp->SetNamePStr(name) : bogusError;
}

MgErr TDW::SetName(TDRName const& name) {
    return m_imp ? m_imp->SetNameImpPtr(name.GetNameImpPtr()) : bogusError;
}

MgErr TDW::RemoveName() {
    return m_imp ? m_imp->RemoveName() : bogusError;
}

MgErr TDW::SetTypedef(TDRTypedef const& typedefAttr) {
    return m_imp ? m_imp->SetTypedefImpPtr(typedefAttr.GetTypedefImpPtr()) : bogusError;
}

MgErr TDW::RemoveTypedef() {
    return m_imp ? m_imp->RemoveTypedef() : bogusError;
}

int32_t TDW::EphemeralizeTD() {
    return m_imp ? m_imp->EphemeralizeTD(0) : 0;
}

int32_t TDW::UnephemeralizeTD() {
    return m_imp ? m_imp->UnephemeralizeTD(0) : 0;
}

MgErr TDW::SetFlag8(int32_t on) {
    if (!m_imp)
        return bogusError;
    m_imp->SetFlag8(on);
    return mgNoErr;
}

TDWName TDW::GetNameAttribute() const {
    return TDWName(CloneName(m_imp ? m_imp->GetNameImpPtr().get() : nullptr));
}

TDWTypedef TDW::GetTypedefAttribute() const {
    return TDWTypedef(CloneTypedef(m_imp ? m_imp->GetTypedefImpPtr().get() : nullptr));
}

DebugStream& operator<<(DebugStream& s, TDR const& td) {
    // A Pascal string of length 0, so that a descriptor without a name, or an empty handle, prints
    // as [TD ""].
    static unsigned char const kNoName[1] = {0};
    ConstPStr const name = td.GetName();
    return s << "[TD \"" << DbgFmtPStr(name ? name : kNoName) << "\"]";
}

// Lets a temporary stream start the chain. Inside, s is an lvalue, so the overload above is called
// and not this one again; the returned reference is valid until the end of the full expression.
DebugStream& operator<<(DebugStream&& s, TDR const& td) {
    return s << td;
}
