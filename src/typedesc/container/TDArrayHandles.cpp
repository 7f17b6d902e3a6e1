#include "typedesc/container/TDArrayHandles.h"

#include <new>

#include "typedesc/container/TDArrayData.h"
#include "typedesc/core/TDKindHandles.h"
#include "typedesc/core/TypeManagerObjects.h"

namespace {

TDImpPtr NewArray(int32_t n, TDImpPtr const& elt, unsigned char const* name) {
    TDImpPtr td(new (std::nothrow)
                    TDArrayImp(elt, TDArrayImp::DimList(n > 0 ? static_cast<size_t>(n) : 0, kVariableDim),
                               gNullNameImpPtr, gNullTypedefImpPtr));
    if (td && name && name[0])
        td->SetName(reinterpret_cast<char const*>(name));
    return td;
}

TDImpPtr Interned(TDImpPtr const& td) {
    return td ? CheckInTD(td.get()) : TDImpPtr();
}

// A private element as a private array keeps it: cloned.
TDImpPtr Kept(TDR const& elt) {
    TDImpPtr const& e = elt.GetTDImpPtr();
    return e && !e->IsCheckedIn() ? CloneTD(e.get()) : e;
}

template <class Edit>
MgErr Edited(TDArrayBaseImp* imp, Edit edit) {
    return imp ? edit(*imp) : bogusError;
}

}  // namespace

MgErr TDWArrayBase::SetNumDims(int32_t n) {
    return Edited(Imp(), [n](TDArrayBaseImp& a) { return a.SetNumDims(n); });
}

MgErr TDWArrayBase::InsertDim(int32_t value, int32_t i) {
    return Edited(Imp(), [value, i](TDArrayBaseImp& a) { return a.InsertDim(value, i); });
}

MgErr TDWArrayBase::SetDimSize(uint32_t i, int32_t value) {
    return Edited(Imp(), [value, i](TDArrayBaseImp& a) { return a.SetDimSize(i, value); });
}

MgErr TDWArrayBase::RemoveDim(uint32_t i) {
    return Edited(Imp(), [i](TDArrayBaseImp& a) { return a.RemoveDim(i); });
}

MgErr TDWArrayBase::RemoveAllDims() {
    return Edited(Imp(), [](TDArrayBaseImp& a) { return a.RemoveAllDims(); });
}

TDRArray::TDRArray(unsigned char const* name) : TDContainerLevel(Interned(NewArray(1, TDImpPtr(), name)), 1) {}

TDRArray::TDRArray(int32_t n, TDR const& elt, unsigned char const* name)
    : TDContainerLevel(Interned(NewArray(n, elt.GetTDImpPtr(), name)), 1) {}

TDRArray::TDRArray(TDIter flat, uint32_t options, uint32_t version)
    : TDContainerLevel(Interned(LeafThroughFactory<TDArrayImp>(flat, options, version)), 1) {}

TDRArray::TDRArray(TDWArray const& w) : TDContainerLevel(Interned(w.GetTDImpPtr()), 1) {}

MgErr TDRArray::SetArraySize(DSHandle* hv, int32_t count) const {
    return Imp() ? SetArraySizeFromTDPtr(Imp(), Imp()->GetNumDims(), hv, count) : bogusError;
}

TDWArray::TDWArray(unsigned char const* name) : TDContainerLevel(NewArray(1, TDImpPtr(), name), 1) {}

TDWArray::TDWArray(int32_t n, TDR const& elt, unsigned char const* name)
    : TDContainerLevel(NewArray(n, Kept(elt), name), 1) {}

TDWArray::TDWArray(TDIter flat, uint32_t options, uint32_t version)
    : TDContainerLevel(LeafThroughFactory<TDArrayImp>(flat, options, version), 1) {}

TDWArray::TDWArray(TDRArray const& r) : TDContainerLevel(CloneTD(r.GetTDImpPtr().get()), 1) {}
