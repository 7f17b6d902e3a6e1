#include "typedesc/container/TDBlockContainer.h"

#include <new>

#include "manager/memory/MemoryManager.h"
#include "manager/report/DebugStream.h"
#include "typedesc/core/flat/FlatTD.h"
#include "typedesc/core/descriptor/TDCompare.h"
#include "typedesc/core/descriptor/TDFactory.h"
#include "typedesc/core/descriptor/TDKindHandles.h"
#include "typedesc/core/descriptor/TDTraverse.h"
#include "typedesc/core/descriptor/TypeManagerObjects.h"

static const char _rcsid_[] = "";

namespace {

constexpr char kModule[] = "typedesc/TDBlock";
// The comparison bits that keep a block's bytes from going into another.
constexpr int32_t kCmpNoRawCopy = 0x1318;

}  // namespace

// ---- the block containers

TDBlockContainerImp::TDBlockContainerImp(TDNameImpPtr const& name, TDTypedefImpPtr const& typedefAttr,
                                         TDImpPtr const& elt)
    : TDSingleContainerImp(elt && !elt->IsCheckedIn() ? CloneTD(elt.get()) : elt, name, typedefAttr) {}

bool TDBlockContainerImp::ReadFlatElt(TDIter flat, uint32_t options, uint32_t version, bool needed) {
    TDIter at = SkipTypedefWrappers(FlatTDWhole(flat)).Advance(FlatEltAt());
    if (!FlatTDWhole(at))
        return !needed;
    TDImpPtr elt;
    if (!ConstructEltTD(elt, &at, options, version))
        return false;
    m_elt = elt;
    return true;
}

TDIter TDBlockContainerImp::MakeFlatTD(TDIter it, int32_t allocate, uint32_t options) const {
    TDIter const outer = TDImp::MakeFlatTD(it, allocate, options);
    if (!outer || !m_elt)
        return outer;
    if (!m_elt->MakeFlatTD(SkipTypedefWrappers(outer).Advance(FlatEltAt()), 0, options)) {
        if (allocate)
            DSDisposePtr(outer.Ptr());
        return TDIter();
    }
    return outer;
}

MgErr TDBlockContainerImp::CopyDataConvertCore(TDImp const* dst, void const* src, void* dstData, int32_t) const {
    if (CmpTDs(dst, this, 0) & kCmpNoRawCopy) {
        DebugStream(kModule, __LINE__, _rcsid_, kDWarn)
            << "CopyDataConvert block reallooc? tcDst=0x" << DbgFmtNum(static_cast<long>(dst->GetTypeCode()), "%lx")
            << ", tcSrc=0x" << DbgFmtNum(static_cast<long>(GetTypeCode()), "%lx");
        return mgArgErr;
    }
    if (int32_t const n = dst->DataSizeCore(0); n > 0)
        MoveBlock(src, dstData, static_cast<uint32_t>(n));
    return mgNoErr;
}

int32_t TDBlockContainerImp::Traverse(TDVisitor visit, void* context, TDRecursePredicate recurse) {
    int32_t r = visit(this, context);
    if (r == 0) {
        if (!recurse(this) || !m_elt || !HasCopies())
            return 0;
        r = m_elt->Traverse(visit, context, recurse);
    }
    return r == kTDSkipParts ? 0 : r;
}

// ---- type and void blocks

bool TDElementBlockImp::IsSameAs(TDImp const& other) const {
    auto const* o = dynamic_cast<TDElementBlockImp const*>(&other);
    return o && TDBlockContainerImp::IsSameAs(other) && m_alignment == o->m_alignment;
}

void TDElementBlockImp::MemberCloneOrCheckOut(TDImpPtr& copy) const {
    TDBlockContainerImp::MemberCloneOrCheckOut(copy);
    if (copy)
        static_cast<TDElementBlockImp&>(*copy).m_alignment = m_alignment;
}

void TDElementBlockImp::MemberCheckIn(TDImpPtr& copy) const {
    TDBlockContainerImp::MemberCheckIn(copy);
    if (copy)
        static_cast<TDElementBlockImp&>(*copy).m_alignment = m_alignment;
}

int32_t TDElementBlockImp::CmpTD(TDImp const* other, int32_t options) const {
    TDImp const* const o = other->GetEltTDImp();
    if (!IsSameKind(*other))
        return kCmpTypeDiffers;
    // Two blocks without an element do not differ in it.
    if (m_elt.get() == o)
        return 0;
    if (!m_elt || !o)
        return kCmpTypeDiffers;
    return CmpTDs(m_elt.get(), o, options);
}

int32_t TDElementBlockImp::CompareForSorting(TDImp const* other) const {
    if (int32_t const d = TDBlockContainerImp::CompareForSorting(other))
        return d;
    auto const* o = dynamic_cast<TDElementBlockImp const*>(other);
    return o ? m_alignment - o->m_alignment : 0;
}

TDImpPtr TDTypeBlockImp::NewFromFlat(TDIter flat, uint32_t options, uint32_t version) {
    TDImpPtr td = NewPlainLeafFromFlat<TDTypeBlockImp>(flat, version);
    return td && static_cast<TDTypeBlockImp&>(*td).ReadFlatElt(flat, options, version, true) ? td : TDImpPtr();
}

TDImpPtr TDTypeBlockImp::NewInstance() const {
    return TDImpPtr(new (std::nothrow) TDTypeBlockImp(gNullNameImpPtr, gNullTypedefImpPtr));
}

int32_t TDTypeBlockImp::DataSizeCore(int32_t mode) const {
    return m_elt ? m_elt->DataSizeCore(mode) : 0;
}

int32_t TDTypeBlockImp::GetAlignment(int32_t mode) const {
    if (m_elt && m_elt->GetAlignment(mode) != GetStoredAlignment())
        DebugStream(kModule, __LINE__, _rcsid_, kDWarn);
    return GetStoredAlignment();
}

MgErr TDTypeBlockImp::CopyData(void const* src, void* dst, int32_t, ZBContext*) const {
    if (int32_t const n = DataSizeCore(0); n > 0)
        MoveBlock(src, dst, static_cast<uint32_t>(n));
    return mgNoErr;
}

TDImpPtr TDVoidBlockImp::NewFromFlat(TDIter flat, uint32_t options, uint32_t version) {
    TDImpPtr td = NewPlainLeafFromFlat<TDVoidBlockImp>(flat, version);
    return td && static_cast<TDVoidBlockImp&>(*td).ReadFlatElt(flat, options, version, false) ? td : TDImpPtr();
}

TDImpPtr TDVoidBlockImp::NewInstance() const {
    return TDImpPtr(new (std::nothrow) TDVoidBlockImp(gNullNameImpPtr, gNullTypedefImpPtr));
}
