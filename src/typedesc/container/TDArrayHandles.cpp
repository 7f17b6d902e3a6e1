#include "typedesc/container/TDArrayHandles.h"

#include <new>

#include "typedesc/container/TDArrayData.h"
#include "typedesc/container/TDSubArray.h"
#include "typedesc/core/descriptor/TDKindHandles.h"
#include "typedesc/core/descriptor/TypeManagerObjects.h"

namespace {

template <class Imp>
TDImpPtr NewArrayKind(int32_t n, TDImpPtr const& elt, unsigned char const* name) {
    TDImpPtr td(new (std::nothrow) Imp(elt, TDArrayBaseImp::DimList(n > 0 ? static_cast<size_t>(n) : 0, kVariableDim),
                                       gNullNameImpPtr, gNullTypedefImpPtr));
    if (td && name && name[0])
        td->SetName(reinterpret_cast<char const*>(name));
    return td;
}

TDImpPtr Interned(TDImpPtr const& td) {
    return td ? CheckInTD(td.get()) : TDImpPtr();
}

// A new descriptor as the handle keeps it: interned by a read-only one.
template <bool kWrite>
TDImpPtr Finished(TDImpPtr const& td) {
    return kWrite ? td : Interned(td);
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

template <class Imp, bool kWrite>
TDArrayKindHandle<Imp, kWrite>::TDArrayKindHandle(unsigned char const* name)
    : Level(Finished<kWrite>(NewArrayKind<Imp>(1, TDImpPtr(), name)), 1) {}

template <class Imp, bool kWrite>
TDArrayKindHandle<Imp, kWrite>::TDArrayKindHandle(int32_t n, TDR const& elt, unsigned char const* name)
    : Level(Finished<kWrite>(NewArrayKind<Imp>(n, kWrite ? Kept(elt) : elt.GetTDImpPtr(), name)), 1) {}

template <class Imp, bool kWrite>
TDArrayKindHandle<Imp, kWrite>::TDArrayKindHandle(TDIter flat, uint32_t options, uint32_t version)
    : Level(Finished<kWrite>(LeafThroughFactory<Imp>(flat, options, version)), 1) {}

template <class Imp, bool kWrite>
TDArrayKindHandle<Imp, kWrite>::TDArrayKindHandle(TDArrayKindHandle<Imp, true> const& w)
    requires(!kWrite)
    : Level(Interned(w.GetTDImpPtr()), 1) {}

template <class Imp, bool kWrite>
TDArrayKindHandle<Imp, kWrite>::TDArrayKindHandle(TDR const& r)
    requires(kWrite)
    : Level(CloneTD(r.GetTDImpPtr().get()), 1) {}

template class TDArrayKindHandle<TDArrayImp, false>;
template class TDArrayKindHandle<TDArrayImp, true>;
template class TDArrayKindHandle<TDSubArrayImp, false>;
template class TDArrayKindHandle<TDSubArrayImp, true>;
template class TDArrayKindHandle<TDArrayDataPtrImp, false>;
template class TDArrayKindHandle<TDArrayDataPtrImp, true>;

MgErr TDRArray::SetArraySize(DSHandle* hv, int32_t count) const {
    return Imp() ? SetArraySizeFromTDPtr(Imp(), Imp()->GetNumDims(), hv, count) : bogusError;
}

TDRSubArray TDRArray::AsSubArray() const {
    return TDRSubArray(SubArrayTDFromArrayTD(Imp()), 1);
}

TDWSubArray TDWArray::AsSubArray() const {
    return TDWSubArray(SubArrayTDFromArrayTD(Imp()), 1);
}

TDRArray TDRSubArray::AsArray() const {
    return TDRArray(ArrayTDFromSubArrayTD(Imp()), 1);
}

TDWArray TDWSubArray::AsArray() const {
    return TDWArray(ArrayTDFromSubArrayTD(Imp()), 1);
}
