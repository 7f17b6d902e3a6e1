/*
 * Implements what the integer, floating-point and complex descriptors share, mainly carrying an
 * enumeration or units through the flat, saved, cloned and interned forms. The overrides leave the
 * common part to TDImp and add the attributes' share, so size, contents, hash and identity must
 * keep agreeing on which attributes take part. Later changes to an attribute go through
 * SetAttribute, which drops the cached hash and checks the kind.
 */
#include "typedesc/numeric/TDNumericImp.h"

#include <new>

#include "manager/memory/MemoryManager.h"
#include "manager/numeric/NumTypes.h"
#include "typedesc/core/flat/FlatTD.h"
#include "typedesc/numeric/TDNumericCodes.h"

// The attributes are stored as given, without the kind check the setters make, so the caller must
// pass only what the leaf can carry.
TDBasicNumericImp::TDBasicNumericImp(TDNameImpPtr const& name, TDTypedefImpPtr const& typedefAttr,
                                     TDEnumImpPtr const& enumAttr, TDUnitsImpPtr const& unitsAttr)
    : TDNumericImp(name, typedefAttr), m_enum(enumAttr), m_units(unitsAttr) {}

TDBasicNumericImp::TDBasicNumericImp(TDIter flat, uint32_t version) : TDNumericImp(flat, version) {
    // The code is read behind the typedef wrappers, but the attribute constructors get the whole
    // flat form. The two code ranges do not overlap, so at most one attribute is built; without an
    // inner descriptor both stay null.
    TDIter const inner = SkipTypedefWrappers(flat);
    if (!inner)
        return;
    TDTypeCode const code = FlatTDCode(inner);
    if (IsEnumCode(code))
        m_enum = new (std::nothrow) TDEnumImp(flat);
    else if (IsUnitsCode(code))
        m_units = new (std::nothrow) TDUnitsImp(flat);
}

template <class Ptr>
MgErr TDBasicNumericImp::SetAttribute(Ptr& field, Ptr const& attr, bool (*carries)(TDTypeCode)) {
    InvalidateHash();
    // NumericKind is needed because a descriptor that already has an enumeration may report 0x16,
    // which KindCarriesEnum would refuse; cleared to 0x06 it passes. A null attribute skips the
    // test, so removal works on any kind.
    if (attr && !carries(NumericKind(GetTypeCode())))
        return mgArgErr;
    field = attr;
    return mgNoErr;
}

MgErr TDBasicNumericImp::SetEnumImpPtr(TDEnumImpPtr const& enumAttr) {
    return SetAttribute(m_enum, enumAttr, KindCarriesEnum);
}

MgErr TDBasicNumericImp::SetUnitsImpPtr(TDUnitsImpPtr const& unitsAttr) {
    return SetAttribute(m_units, unitsAttr, KindCarriesUnits);
}

uint32_t TDBasicNumericImp::GetFlatTDSize(uint32_t options) const {
    uint32_t size = TDImp::GetFlatTDSize(options);
    if (m_enum)
        size += m_enum->GetFlatTDSize(options);
    if (m_units)
        size += m_units->GetFlatTDSize(options);
    return size;
}

MgErr TDBasicNumericImp::GetFlatSizeForSaving(int32_t* size, TDDataWriter* writer, int32_t* index) const {
    // The parts are summed locally because only the common call, made last, tells whether the
    // writer already has the descriptor. An index of 0 or more then leaves the caller's size
    // untouched. The index pointer may be null, the size pointer may not.
    int32_t record = 0;
    if (m_enum)
        m_enum->GetFlatSizeForSaving(&record, writer, nullptr);
    if (m_units)
        m_units->GetFlatSizeForSaving(&record, writer, nullptr);
    int32_t found = -1;
    MgErr const err = TDImp::GetFlatSizeForSaving(&record, writer, &found);
    if (index)
        *index = found;
    if (found < 0)
        *size += record;
    return err;
}

uint32_t TDBasicNumericImp::ComputeHash() const {
    uint32_t h = TDImp::ComputeHash();
    // IsSameAs compares these same attributes; a part hashed here but ignored there would let
    // equal descriptors hash differently.
    if (m_enum)
        h += m_enum->GetHashValue();
    if (m_units)
        h += m_units->GetHashValue();
    return h;
}

bool TDBasicNumericImp::IsSameAs(TDImp const& other) const {
    if (&other == this)
        return true;
    if (!TDImp::IsSameAs(other))
        return false;
    // Only the basic numeric class answers IsBasicNumeric.
    auto const* o = other.IsBasicNumeric() ? static_cast<TDBasicNumericImp const*>(&other) : nullptr;
    return o && SameAttribute(m_enum, o->m_enum) && SameAttribute(m_units, o->m_units);
}

void TDBasicNumericImp::GiveAttributes(TDImpPtr& copy, TDEnumImpPtr (*enumCopy)(TDEnumImp const*),
                                       TDUnitsImpPtr (*unitsCopy)(TDUnitsImp const*)) const {
    if (!copy)
        return;
    auto& c = static_cast<TDBasicNumericImp&>(*copy);
    // The setters are used instead of the fields so that a hash already cached in the copy is
    // dropped.
    if (m_enum)
        c.SetEnumImpPtr(enumCopy(m_enum.get()));
    if (m_units)
        c.SetUnitsImpPtr(unitsCopy(m_units.get()));
}

void TDBasicNumericImp::MemberCloneOrCheckOut(TDImpPtr& copy) const {
    TDImp::MemberCloneOrCheckOut(copy);
    GiveAttributes(copy, CloneEnum, CloneUnits);
}

void TDBasicNumericImp::MemberCheckIn(TDImpPtr& copy) const {
    TDImp::MemberCheckIn(copy);
    // The copy receives interned attributes here, where cloning gives it copies of its own.
    GiveAttributes(copy, CheckInEnum, CheckInUnits);
}

TDIter TDBasicNumericImp::MakeFlatTD(TDIter it, int32_t allocate, uint32_t options) const {
    TDIter const start = TDImp::MakeFlatTD(it, allocate, options);
    if (!start)
        return start;
    // The parts go into the descriptor that the common step returned, not to the iterator passed
    // in.
    if (m_enum)
        m_enum->MakeFlatTD(start, options);
    if (m_units)
        m_units->MakeFlatTD(start, options);
    return start;
}

MgErr TDBasicNumericImp::FlattenTDPartsForSaving(TDDataWriter* writer) const {
    MgErr err = mgNoErr;
    if (m_enum)
        err = m_enum->FlattenTDPartsForSaving(writer);
    // Units are written only if the enumeration succeeded, and ConstructTD reads the parts in this
    // same order.
    if (!err && m_units)
        err = m_units->FlattenTDPartsForSaving(writer);
    return err;
}

namespace {

// A new attribute read from the saved record; null when it cannot be read.
template <class Ptr, class Imp>
Ptr ReadSavedAttribute(TDDataReader* reader) {
    Ptr attr(new (std::nothrow) Imp);
    if (attr && attr->ConstructAttr(reader) != mgNoErr)
        attr = nullptr;
    return attr;
}

}  // namespace

MgErr TDBasicNumericImp::ConstructTD(TDDataReader* reader) {
    TDImp::ConstructTD(reader);
    // An attribute already present marks that the record holds one; a descriptor made without it
    // reads nothing here, so the empty attribute must be set before this call.
    if (m_enum)
        m_enum = ReadSavedAttribute<TDEnumImpPtr, TDEnumImp>(reader);
    if (m_units)
        m_units = ReadSavedAttribute<TDUnitsImpPtr, TDUnitsImp>(reader);
    return mgNoErr;
}

int32_t TDBasicNumericImp::DataSizeCore(int32_t) const {
    return GetNumSize(GetTypeCode());
}

int32_t TDBasicNumericImp::GetAlignment(int32_t) const {
    TDTypeCode code = GetTypeCode();
    // Subtracting 3 turns a complex kind into that of its component and keeps the attribute bit:
    // 0x0D becomes 0x0A and 0x1D becomes 0x1A. A Complex128 thus aligns to 8, not 16.
    if (IsComplexKind(NumericKind(code)))
        code -= 3;
    int32_t const size = GetNumSize(code);
    // The lowest set bit is the largest power of two that divides the size: 8 gives 8, 10 gives 2.
    // A size of 0 gives 1, so the result can always serve as a divisor.
    return size > 0 ? size & -size : 1;
}

void TDBasicNumericImp::CopyNumericData(void const* src, void* dst) const {
    MoveBlock(src, dst, static_cast<uint32_t>(DataSizeCore(0)));
}
