#include "typedesc/scalar/TDPtrToImp.h"

#include <new>

#include "manager/memory/MemoryManager.h"
#include "typedesc/core/flat/FlatTD.h"
#include "typedesc/core/descriptor/TDFactory.h"
#include "typedesc/core/descriptor/TDKindHandles.h"
#include "typedesc/core/descriptor/TypeManagerObjects.h"

TDPtrToImp::TDPtrToImp(TDNameImpPtr const& name, TDTypedefImpPtr const& typedefAttr)
    : TDAddressData(TDImpPtr(), name, typedefAttr) {}

TDPtrToImp::TDPtrToImp(TDNameImpPtr const& name, TDTypedefImpPtr const& typedefAttr, TDImpPtr const& elt)
    : TDAddressData(elt && !elt->IsCheckedIn() ? CloneTD(elt.get()) : elt, name, typedefAttr) {}

TDPtrToImp::TDPtrToImp(TDIter flat, uint32_t version) : TDAddressData(flat, version) {}

TDImpPtr TDPtrToImp::NewFromFlat(TDIter flat, uint32_t options, uint32_t version) {
    TDImpPtr td = NewPlainLeafFromFlat<TDPtrToImp>(flat, version);
    if (!td)
        return td;
    // The element is there only when a whole descriptor follows the header
    // within the descriptor's bytes. A name there never reads as one: its
    // length byte makes the size word at least 256 times its length, more
    // than the name's bytes.
    TDIter at = SkipTypedefWrappers(FlatTDWhole(flat)).Advance(kFlatTDHeaderSize);
    if (FlatTDWhole(at)) {
        TDImpPtr elt;
        if (!ConstructEltTD(elt, &at, options, version))
            return TDImpPtr();
        static_cast<TDPtrToImp&>(*td).m_elt = elt;
    }
    return td;
}

TDImpPtr TDPtrToImp::NewInstance() const {
    return TDImpPtr(new (std::nothrow) TDPtrToImp(gNullNameImpPtr, gNullTypedefImpPtr));
}

TDIter TDPtrToImp::MakeFlatTD(TDIter it, int32_t allocate, uint32_t options) const {
    TDIter const outer = TDImp::MakeFlatTD(it, allocate, options);
    if (!outer || !m_elt)
        return outer;
    TDIter const inner = SkipTypedefWrappers(outer);
    if (!m_elt->MakeFlatTD(inner.Advance(kFlatTDHeaderSize), 0, options)) {
        if (allocate)
            DSDisposePtr(outer.Ptr());
        return TDIter();
    }
    return outer;
}
