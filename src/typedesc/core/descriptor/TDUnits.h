// The units attribute of the floating-point and complex numbers (type codes
// 0x19 to 0x1E): a product of base units, each named by a code from -9 to 9,
// raised to nonzero 16-bit exponents.
#pragma once

#include <cstdint>
#include <map>
#include <memory>

#include "typedesc/core/refcount/HashCache.h"
#include "typedesc/core/descriptor/TDAttributes.h"

// The argument of TDWUnits::operator<<.
struct TDUnitPair {
    int32_t code;
    int16_t exponent;
};

class TDUnitsImp final : public TDAttributeImp {
public:
    // No entries; no map at all when it cannot be allocated.
    TDUnitsImp();
    // From a flat numeric descriptor: the entries after its typedef wrappers;
    // refused entries are skipped.
    explicit TDUnitsImp(TDIter it);
    ~TDUnitsImp() override = default;
    TDUnitsImp(TDUnitsImp const&) = delete;
    TDUnitsImp& operator=(TDUnitsImp const&) = delete;

    int32_t GetNumUnits() const { return m_units ? static_cast<int32_t>(m_units->size()) : 0; }
    // The exponent stored for exactly that code; 0 when there is none.
    int32_t GetUnit(int32_t code) const;
    // 1 when a code from -9 to -1 is present.
    int32_t HasNegativeCodes() const;

    // Sets the code's exponent (0 removes it). A negative code is folded to
    // its remainder modulo 10 (-11 is -1). 42 without a map or when it
    // cannot grow, 1 for a code above 9 or an exponent beyond 16 bits.
    MgErr SetUnit(int32_t code, int32_t exponent);
    // Adds delta to the code's exponent in 16-bit arithmetic; a sum of 0
    // removes the code. Errors as SetUnit.
    MgErr AddUnit(int32_t code, int32_t delta);
    MgErr ClearUnits();

    // The count difference, then the first exponent difference in code order.
    int32_t CompareForSorting(TDUnitsImp const* other) const;

    // rotl(h + code + 256 * exponent, k) over the entries in code order, k
    // from 1; cached until the next change.
    uint32_t GetHashValue() const override;
    bool IsSameAs(TDAttributeImp const& other) const override;
    // 2 + 4 per entry.
    uint32_t GetFlatTDSize(uint32_t version) const override;
    MgErr GetFlatSizeForSaving(int32_t* size, TDDataWriter* writer, int32_t* index) const override;
    // The count at 4 and the (code, exponent) pairs from 6 of the descriptor
    // after its wrappers.
    TDIter MakeFlatTD(TDIter it, uint32_t version) const override;
    MgErr FlattenTDPartsForSaving(TDDataWriter* writer) const override;
    MgErr ConstructAttr(TDDataReader* reader) override;
    bool IsUnitsAttribute() const override { return true; }

    // A copy of the entries; null when the other has no map.
    static TDUnitsImp* NewCopy(TDUnitsImp const& other);
    static Dictionary<TDUnitsImpPtr, TDUnitsImp>& GetDictionary();

private:
    using Map = std::map<int32_t, int16_t>;

    // The code as stored, or false for a refused one.
    static bool FoldCode(int32_t& code);

    std::unique_ptr<Map> m_units;
    HashCache m_hashCache;
};

extern Dictionary<TDUnitsImpPtr, TDUnitsImp> gUnitsDictionary;
extern TDUnitsImpPtr gNullUnitsImpPtr;

TDUnitsImpPtr CheckInUnits(TDUnitsImp const* units);
TDUnitsImpPtr CloneUnits(TDUnitsImp const* units);

class TDWUnits;

// What both units handles answer; nothing on a null handle.
template <class Handle>
class TDUnitsQueries : public Handle {
public:
    using Handle::Handle;

    int32_t GetNumUnits() const { return this->m_ptr ? this->m_ptr->GetNumUnits() : 0; }
    int32_t GetUnit(int32_t code) const { return this->m_ptr ? this->m_ptr->GetUnit(code) : 0; }
    int32_t HasNegativeCodes() const { return this->m_ptr ? this->m_ptr->HasNegativeCodes() : 0; }
    TDUnitsImpPtr GetUnitsImpPtr() const { return this->m_ptr; }
};

class TDRUnits : public TDUnitsQueries<TDRAttribute<TDUnitsImp>> {
public:
    using TDUnitsQueries::TDUnitsQueries;
    // Interned units without entries.
    TDRUnits();
    TDRUnits(TDWUnits const& w);

    // 0 when either handle is null.
    bool IsSameAs(TDRUnits const& other) const;
};

class TDWUnits : public TDUnitsQueries<TDWAttribute<TDUnitsImp>> {
public:
    using TDUnitsQueries::TDUnitsQueries;
    // Private units without entries.
    TDWUnits();
    TDWUnits(TDRUnits const& r) : TDUnitsQueries(r) {}

    // The attribute's changes; 42 on a null handle.
    MgErr SetUnit(int32_t code, int32_t exponent);
    MgErr AddUnit(int32_t code, int32_t delta);
    MgErr ClearUnits();

    // SetUnit with the pair; a failure is reported. The chain continues on
    // this handle.
    TDWUnits& operator<<(TDUnitPair const& pair);
};

inline TDRUnits::TDRUnits(TDWUnits const& w) : TDUnitsQueries(w) {}
