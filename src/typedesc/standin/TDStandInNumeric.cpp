#include "typedesc/standin/TDStandInNumeric.h"

#include <new>

#include "manager/memory/MemoryManager.h"
#include "manager/numeric/NumTypes.h"
#include "manager/text/StringSupport.h"
#include "typedesc/standin/TDStandInParts.h"

using namespace standin;

namespace {

constexpr uint8_t kAttributeCodeBit = 0x10;

bool CarriesEnum(uint8_t plain) {
    return plain >= 0x05 && plain <= 0x07;
}

bool CarriesUnits(uint8_t plain) {
    return plain >= 0x09 && plain <= 0x0E;
}

}  // namespace

TDStandInNumericImp::TDStandInNumericImp(uint8_t savedCode)
    : m_plainCode(static_cast<uint8_t>(savedCode & ~kAttributeCodeBit)), m_savedCode(savedCode) {}

TDStandInNumericImp::TDStandInNumericImp(TDIter flat, uint32_t version)
    : TDStandInImp(flat, version), m_plainCode(0), m_savedCode(0) {}

TDImpPtr TDStandInNumericImp::NewFromFlat(TDIter flat, uint32_t, uint32_t version) {
    TDIter const inner = ValidInner(flat, version);
    if (!inner)
        return nullptr;
    auto* td = new (std::nothrow) TDStandInNumericImp(flat, version);
    TDImpPtr held(td);
    if (!td)
        return held;
    uint8_t const code = FlatTDCode(inner);
    td->m_savedCode = code;
    td->m_plainCode = static_cast<uint8_t>(code & ~kAttributeCodeBit);
    if (code != td->m_plainCode && CarriesEnum(td->m_plainCode))
        td->m_enum = new (std::nothrow) TDEnumImp(flat);
    else if (code != td->m_plainCode && CarriesUnits(td->m_plainCode))
        td->m_units = new (std::nothrow) TDUnitsImp(flat);
    return held;
}

TDTypeCode TDStandInNumericImp::GetTypeCode() const {
    bool const attribute = (m_enum && CarriesEnum(m_plainCode)) || (m_units && CarriesUnits(m_plainCode));
    return attribute ? m_plainCode | kAttributeCodeBit : m_plainCode;
}

// Only an attribute that the type code shows is written: the forms of a
// signed integer, say, hold no enumeration.
TDEnumImp const* TDStandInNumericImp::WrittenEnum() const {
    return CarriesEnum(m_plainCode) ? m_enum.get() : nullptr;
}

TDUnitsImp const* TDStandInNumericImp::WrittenUnits() const {
    return CarriesUnits(m_plainCode) ? m_units.get() : nullptr;
}

uint32_t TDStandInNumericImp::GetFlatTDSize(uint32_t options) const {
    uint32_t size = TDImp::GetFlatTDSize(options);
    if (WrittenEnum())
        size += WrittenEnum()->GetFlatTDSize(options);
    if (WrittenUnits())
        size += WrittenUnits()->GetFlatTDSize(options);
    return size;
}

MgErr TDStandInNumericImp::GetFlatSizeForSaving(int32_t* size, TDDataWriter* writer, int32_t* index) const {
    if (KnownToWriter(this, writer, index))
        return mgNoErr;
    int32_t record = 0;
    if (WrittenEnum())
        WrittenEnum()->GetFlatSizeForSaving(&record, writer, nullptr);
    if (WrittenUnits())
        WrittenUnits()->GetFlatSizeForSaving(&record, writer, nullptr);
    return FinishSavedSize(this, record, 0, size, writer, index);
}

uint32_t TDStandInNumericImp::MembersHash(uint32_t common) const {
    uint32_t h = common;
    if (m_enum)
        h += m_enum->GetHashValue();
    if (m_units)
        h += m_units->GetHashValue();
    return h;
}

bool TDStandInNumericImp::SameMembers(TDStandInNumericImp const& o) const {
    auto same = [](auto const& a, auto const& b) { return a == b || (a && b && a->IsSameAs(*b)); };
    return m_plainCode == o.m_plainCode && same(m_enum, o.m_enum) && same(m_units, o.m_units);
}

TDImpPtr TDStandInNumericImp::NewInstance() const {
    return new (std::nothrow) TDStandInNumericImp(m_plainCode);
}

void TDStandInNumericImp::CopyMembers(TDStandInNumericImp& c, TDStandInCopy how) const {
    bool const clone = how == TDStandInCopy::kClone;
    c.m_enum = clone ? CloneEnum(m_enum.get()) : CheckInEnum(m_enum.get());
    c.m_units = clone ? CloneUnits(m_units.get()) : CheckInUnits(m_units.get());
}

void TDStandInNumericImp::WriteFlatParts(TDIter outer, TDIter, uint32_t options) const {
    if (WrittenEnum())
        WrittenEnum()->MakeFlatTD(outer, options);
    if (WrittenUnits())
        WrittenUnits()->MakeFlatTD(outer, options);
}

MgErr TDStandInNumericImp::FlattenTDPartsForSaving(TDDataWriter* writer) const {
    MgErr err = mgNoErr;
    if (WrittenEnum())
        err = WrittenEnum()->FlattenTDPartsForSaving(writer);
    if (!err && WrittenUnits())
        err = WrittenUnits()->FlattenTDPartsForSaving(writer);
    return err;
}

MgErr TDStandInNumericImp::ConstructTD(TDDataReader* reader) {
    TDImp::ConstructTD(reader);
    if (m_savedCode == m_plainCode)
        return mgNoErr;
    // An attribute that cannot be read is dropped.
    if (CarriesEnum(m_plainCode)) {
        TDEnumImpPtr e(new (std::nothrow) TDEnumImp);
        if (e && e->ConstructAttr(reader) == mgNoErr)
            m_enum = e;
    } else if (CarriesUnits(m_plainCode)) {
        TDUnitsImpPtr u(new (std::nothrow) TDUnitsImp);
        if (u && u->ConstructAttr(reader) == mgNoErr)
            m_units = u;
    }
    return mgNoErr;
}

int32_t TDStandInNumericImp::DataSizeCore(int32_t) const {
    return GetNumSize(m_plainCode);
}

int32_t TDStandInNumericImp::CompareForSorting(TDImp const* other) const {
    auto const* o = AsSame<TDStandInNumericImp>(other);
    if (!o)
        return 0;
    if (m_enum && o->m_enum)
        return m_enum->CompareForSorting(o->m_enum.get());
    if (m_units && o->m_units)
        return m_units->CompareForSorting(o->m_units.get());
    return static_cast<int32_t>(HasEnum() || HasUnits()) - static_cast<int32_t>(o->HasEnum() || o->HasUnits());
}

void TDStandInNumericImp::CopyNumericData(void const* src, void* dst) const {
    MoveBlock(src, dst, static_cast<uint32_t>(DataSizeCore(0)));
}

void TDStandInNumericImp::SetEnum(TDEnumImpPtr const& e) {
    InvalidateHash();
    m_enum = e;
}

void TDStandInNumericImp::SetUnits(TDUnitsImpPtr const& u) {
    InvalidateHash();
    m_units = u;
}
