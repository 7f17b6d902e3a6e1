/*
 * Keeps a product of units as an ordered map from code to exponent and converts it to and from the
 * flat and saved forms. Changes to single entries, loading included, pass through SetUnit or
 * AddUnit, which fold the code, drop the cached hash and erase an exponent of 0. The map therefore
 * never holds a zero, and comparing relies on that. The map can be absent after a failed
 * allocation; setters then return bogusError, while queries answer as for an empty list. The
 * handle classes at the end forward to the attribute and add the null check.
 */
#include "typedesc/core/descriptor/TDUnits.h"

#include <new>

#include "manager/numeric/ByteOrder.h"
#include "manager/report/DebugStream.h"
#include "typedesc/core/flat/FlatTD.h"
#include "typedesc/core/descriptor/TDDataReader.h"
#include "typedesc/core/descriptor/TDDataWriter.h"
#include "typedesc/core/descriptor/TDUtility.h"

static const char _rcsid_[] = "";

namespace {

constexpr char kModule[] = "typedesc/TDAttributes";
constexpr int32_t kMaxCode = 9;

bool FitsExponent(int32_t exponent) {
    return exponent >= INT16_MIN && exponent <= INT16_MAX;
}

}  // namespace

TDUnitsImp::TDUnitsImp() : m_units(new (std::nothrow) Map) {}

TDUnitsImp::TDUnitsImp(TDIter it) : TDUnitsImp() {
    TDIter const d = SkipTypedefWrappers(it);
    if (!d || d.Avail() < 6)
        return;
    int32_t const count = GetAWord(d.Ptr() + 4);
    // Stops at the count or at the last whole entry, whichever comes first: with 14 bytes
    // available, 8 follow the count, so two entries are read even when the count says 5.
    for (int32_t i = 0; i < count && 4u * static_cast<uint32_t>(i + 1) <= d.Avail() - 6; ++i) {
        uint8_t const* entry = d.Ptr() + 6 + 4 * i;
        // When a code occurs twice, the later entry wins, and an exponent of 0 removes the earlier
        // one.
        SetUnit(GetAWord(entry), GetAWord(entry + 2));
    }
}

bool TDUnitsImp::FoldCode(int32_t& code) {
    if (code > kMaxCode)
        return false;
    // The remainder keeps the sign of the code: -11 becomes -1 and -10 becomes 0, sharing the
    // entry of code 0. Codes from -9 to 9 pass unchanged.
    if (code < 0)
        code %= 10;
    return true;
}

int32_t TDUnitsImp::GetUnit(int32_t code) const {
    if (!m_units)
        return 0;
    // The code is not folded here, so an exponent set with -11 is found only under -1.
    auto it = m_units->find(code);
    return it != m_units->end() ? it->second : 0;
}

int32_t TDUnitsImp::HasNegativeCodes() const {
    // The map is ordered by code, so the first key alone tells whether a negative one exists.
    return m_units && !m_units->empty() && m_units->begin()->first < 0 ? 1 : 0;
}

MgErr TDUnitsImp::SetUnit(int32_t code, int32_t exponent) {
    if (!m_units)
        return bogusError;
    if (!FoldCode(code) || !FitsExponent(exponent))
        return mgArgErr;
    // Dropped only after the arguments pass, so a refused call keeps the cached hash, and before
    // the map changes.
    m_hashCache.Invalidate();
    if (exponent == 0) {
        m_units->erase(code);
        return mgNoErr;
    }
    try {
        (*m_units)[code] = static_cast<int16_t>(exponent);
    } catch (std::bad_alloc const&) {
        return bogusError;
    }
    return mgNoErr;
}

MgErr TDUnitsImp::AddUnit(int32_t code, int32_t delta) {
    if (!m_units)
        return bogusError;
    if (!FoldCode(code))
        return mgArgErr;
    m_hashCache.Invalidate();
    try {
        // An absent code is inserted with 0, so delta becomes its exponent; the erase below
        // removes the entry again if the sum is 0.
        int16_t& exponent = (*m_units)[code];
        exponent = static_cast<int16_t>(exponent + delta);
        if (exponent == 0)
            m_units->erase(code);
    } catch (std::bad_alloc const&) {
        return bogusError;
    }
    return mgNoErr;
}

MgErr TDUnitsImp::ClearUnits() {
    if (!m_units)
        return bogusError;
    m_units->clear();
    m_hashCache.Invalidate();
    return mgNoErr;
}

int32_t TDUnitsImp::CompareForSorting(TDUnitsImp const* other) const {
    if (int32_t d = GetNumUnits() - other->GetNumUnits())
        return d;
    if (m_units) {
        for (auto const& [code, exponent] : *m_units) {
            if (int32_t d = exponent - other->GetUnit(code))
                return d;
        }
    }
    return 0;
}

uint32_t TDUnitsImp::GetHashValue() const {
    return m_hashCache.Get([this] {
        uint32_t h = 0;
        uint32_t k = 0;
        if (m_units) {
            // Unsigned arithmetic lets negative codes wrap: code 1 with exponent 2 gives rotl(513,
            // 1) = 1026, and code -1 with exponent 1 gives rotl(255, 1) = 510.
            for (auto const& [code, exponent] : *m_units)
                h = TDUtilityRotateLeft(h + static_cast<uint32_t>(code) + static_cast<uint32_t>(exponent) * 256u, ++k);
        }
        return h;
    });
}

bool TDUnitsImp::IsSameAs(TDAttributeImp const& other) const {
    if (&other == this)
        return true;
    if (!other.IsUnitsAttribute())
        return false;
    auto const& u = static_cast<TDUnitsImp const&>(other);
    if (m_hashCache.KnownToDiffer(u.m_hashCache))
        return false;
    if (GetNumUnits() != u.GetNumUnits())
        return false;
    if (m_units) {
        // One direction is enough: the counts match, and a code missing in the other reads as 0,
        // which no stored exponent equals.
        for (auto const& [code, exponent] : *m_units) {
            if (u.GetUnit(code) != exponent)
                return false;
        }
    }
    return true;
}

uint32_t TDUnitsImp::GetFlatTDSize(uint32_t) const {
    return 2 + 4 * static_cast<uint32_t>(GetNumUnits());
}

// Adds to the running size. The saved form has the same length as the flat part, a 16-bit count
// and two 16-bit words per entry, so this must stay in step with FlattenTDPartsForSaving.
MgErr TDUnitsImp::GetFlatSizeForSaving(int32_t* size, TDDataWriter*, int32_t*) const {
    *size += static_cast<int32_t>(GetFlatTDSize(0));
    return mgNoErr;
}

TDIter TDUnitsImp::MakeFlatTD(TDIter it, uint32_t) const {
    TDIter const d = SkipTypedefWrappers(it);
    // The 4 bytes are the header before the count; three units need 4 + 14 = 18. The iterator
    // passed in is returned whether or not anything was written.
    if (!m_units || !d || d.Avail() < 4 + GetFlatTDSize(0))
        return it;
    SetAWord(d.Ptr() + 4, GetNumUnits());
    uint8_t* at = d.Ptr() + 6;
    for (auto const& [code, exponent] : *m_units) {
        SetAWord(at, code);
        SetAWord(at + 2, exponent);
        at += 4;
    }
    return it;
}

MgErr TDUnitsImp::FlattenTDPartsForSaving(TDDataWriter* writer) const {
    if (!m_units)
        return bogusError;
    writer->WriteU16(static_cast<uint16_t>(GetNumUnits()));
    for (auto const& [code, exponent] : *m_units) {
        writer->WriteI16(static_cast<int16_t>(code));
        writer->WriteI16(exponent);
    }
    return mgNoErr;
}

MgErr TDUnitsImp::ConstructAttr(TDDataReader* reader) {
    uint16_t const count = reader->ReadU16();
    // The constructor may have failed to get a map, so loading tries once more before giving up.
    if (!m_units) {
        m_units.reset(new (std::nothrow) Map);
        if (!m_units)
            return mFullErr;
    }
    MgErr err = mgNoErr;
    // Entries are added to those the map already holds. Unlike the flat constructor, which skips a
    // refused entry, this stops at the first one and returns its error.
    for (uint32_t i = 0; err == mgNoErr && i < count; ++i) {
        int16_t const code = reader->ReadI16();
        int16_t const exponent = reader->ReadI16();
        // Checked before storing, so that values from a failed read never reach the map.
        if (reader->GetError() != mgNoErr)
            break;
        err = SetUnit(code, exponent);
    }
    // Entries cut short by the end of the input are no attribute.
    return err != mgNoErr ? err : reader->GetError();
}

TDUnitsImp* TDUnitsImp::NewCopy(TDUnitsImp const& other) {
    if (!other.m_units)
        return nullptr;
    auto* copy = new (std::nothrow) TDUnitsImp;
    if (!copy)
        return nullptr;
    // A missing map in the new object and a failed copy of the entries both end at the delete
    // below, so no partial copy gets out.
    try {
        if (copy->m_units) {
            *copy->m_units = *other.m_units;
            return copy;
        }
    } catch (std::bad_alloc const&) {
    }
    delete copy;
    return nullptr;
}

Dictionary<TDUnitsImpPtr, TDUnitsImp>& TDUnitsImp::GetDictionary() {
    return gUnitsDictionary;
}

TDUnitsImpPtr CheckInUnits(TDUnitsImp const* units) {
    return CheckInAttribute(units);
}

TDUnitsImpPtr CloneUnits(TDUnitsImp const* units) {
    return CloneAttribute(units);
}

TDRUnits::TDRUnits() : TDUnitsQueries(new (std::nothrow) TDUnitsImp) {}

bool TDRUnits::IsSameAs(TDRUnits const& other) const {
    return m_ptr && other.m_ptr && m_ptr->IsSameAs(*other.m_ptr);
}

TDWUnits::TDWUnits() : TDUnitsQueries(new (std::nothrow) TDUnitsImp) {}

MgErr TDWUnits::SetUnit(int32_t code, int32_t exponent) {
    return m_ptr ? m_ptr->SetUnit(code, exponent) : bogusError;
}

MgErr TDWUnits::AddUnit(int32_t code, int32_t delta) {
    return m_ptr ? m_ptr->AddUnit(code, delta) : bogusError;
}

MgErr TDWUnits::ClearUnits() {
    return m_ptr ? m_ptr->ClearUnits() : bogusError;
}

TDWUnits& TDWUnits::operator<<(TDUnitPair const& pair) {
    // The operator must return the handle for chaining, so the error goes only to the debug
    // stream; a caller that needs it calls SetUnit.
    MgErr const err = SetUnit(pair.code, pair.exponent);
    if (err != mgNoErr)
        DebugStream(kModule, __LINE__, _rcsid_, kDWarnInternal)
            << "TDWUnits::operator<<: SetUnit failed (" << err << ")";
    return *this;
}
