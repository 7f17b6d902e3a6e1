/*
 * Carries the 16-bit kind of external data through flat forms, saved records, hashing and
 * comparison. The base class handles the common part first, and the methods here add the kind,
 * which they get from the virtual GetExtDataTypeKind. FlatKind reads the kind from the place where
 * MakeFlatTD stores it, behind the typedef wrappers.
 */
#include "typedesc/measure/TDExtData.h"

#include "manager/numeric/ByteOrder.h"
#include "manager/report/DebugStream.h"
#include "typedesc/core/descriptor/TDDataWriter.h"
#include "typedesc/measure/TDMeasureReport.h"

namespace {

constexpr int32_t kMismatch = 0x100;

void Refuse(char const* text, int line, int32_t level) {
    ReportTDMeasure(kTDVariantModule, text, line, level);
}

}  // namespace

// The length is tested before the read: fewer than 4 + 2 = 6 available bytes give 0, a kind that
// none of the kind classes accepts.
int32_t TDExtDataImp::FlatKind(TDIter inner) {
    return inner && FlatTDCode(inner) == kCode && inner.Avail() >= kKindAt + kKindSize ? GetAWord(inner.Ptr() + kKindAt)
                                                                                       : 0;
}

MgErr TDExtDataImp::GetFlatSizeForSaving(int32_t* size, TDDataWriter* writer, int32_t* index) const {
    return AddSavedRecordSize(kKindSize, size, writer, index);
}

uint32_t TDExtDataImp::ComputeHash() const {
    return TDImp::ComputeHash() + static_cast<uint32_t>(GetExtDataTypeKind());
}

bool TDExtDataImp::IsSameAs(TDImp const& other) const {
    if (&other == this)
        return true;
    auto const* ext = dynamic_cast<TDExtDataImp const*>(&other);
    return ext && TDImp::IsSameAs(other) && ext->GetExtDataTypeKind() == GetExtDataTypeKind();
}

TDIter TDExtDataImp::MakeFlatTD(TDIter it, int32_t allocate, uint32_t options) const {
    TDIter const outer = TDImp::MakeFlatTD(it, allocate, options);
    if (!outer)
        return outer;
    // The kind goes behind the wrappers, since offset 4 of the outer form may lie inside one; the
    // caller still gets the outer iterator.
    TDIter const inner = SkipTypedefWrappers(outer);
    if (inner && inner.Avail() >= kKindAt + kKindSize)
        SetAWord(inner.Ptr() + kKindAt, GetExtDataTypeKind());
    return outer;
}

MgErr TDExtDataImp::FlattenTDPartsForSaving(TDDataWriter* writer) const {
    // These two bytes are the kKindSize that GetFlatSizeForSaving counts, so both must change
    // together.
    writer->WriteI16(static_cast<int16_t>(GetExtDataTypeKind()));
    return mgNoErr;
}

int32_t TDExtDataImp::DefinedType(int32_t) const {
    Refuse("IUnknown and IDispatch are not supported by DefinedType.", __LINE__, kDWarnInternal);
    return 0;
}

int32_t TDExtDataImp::CmpTD(TDImp const* other, int32_t) const {
    if (!other || !other->IsExtData())
        return kMismatch;
    if (IsOleVariant())
        return other->IsOleVariant() ? 0 : kMismatch;
    // The interface kinds are reported even when the result below is a match.
    Refuse("Can't compare IUnknown or IDispatch types.", __LINE__, kDWarnInternal);
    auto const* ext = dynamic_cast<TDExtDataImp const*>(other);
    return ext && ext->GetExtDataTypeKind() == GetExtDataTypeKind() ? 0 : kMismatch;
}

int32_t TDExtDataImp::CompareForSorting(TDImp const* other) const {
    // The cast gives null for a null or foreign descriptor, which then sorts as equal; kind 3
    // against kind 1 gives 2.
    auto const* ext = dynamic_cast<TDExtDataImp const*>(other);
    return ext ? GetExtDataTypeKind() - ext->GetExtDataTypeKind() : 0;
}
