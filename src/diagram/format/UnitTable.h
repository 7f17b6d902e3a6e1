// The table of physical units: nine base units and the units defined over
// them, each with its conversion to base units, built once at start-up from
// the definitions and read without a lock until shutdown.
#pragma once

#include <array>
#include <cstdint>

#include "manager/report/MgErr.h"
#include "typedesc/core/descriptor/TDUnits.h"

// Slots of an exponent vector: -9 to -1 the placeholders "$9" to "$1", 0 to
// 8 the base units in table order, 9 printed as "??".
inline constexpr int32_t kUnitSlotMin = -9;
inline constexpr int32_t kUnitSlotMax = 9;
inline constexpr int32_t kUnitSlotCount = kUnitSlotMax - kUnitSlotMin + 1;
inline constexpr int32_t kBaseUnitCount = 9;
inline constexpr int32_t kUnitCount = 104;
inline constexpr int32_t kPrefixCount = 21;  // index 0 is no prefix
inline constexpr int16_t kNoPrefix = 100;

// Exponents by slot, in 16-bit arithmetic as the units attribute keeps them.
class UnitVector {
public:
    int16_t Get(int32_t slot) const { return m_e[Index(slot)]; }
    void Add(int32_t slot, int32_t delta) { m_e[Index(slot)] = static_cast<int16_t>(m_e[Index(slot)] + delta); }
    // Adds times each exponent of other.
    void AddScaled(UnitVector const& other, int32_t times);
    bool IsEmpty() const;
    bool operator==(UnitVector const&) const = default;

    // From and to the units attribute of a numeric type.
    static UnitVector Of(TDRUnits const& units);
    bool Equals(TDRUnits const& units) const;

private:
    static int32_t Index(int32_t slot) { return slot - kUnitSlotMin; }
    std::array<int16_t, kUnitSlotCount> m_e{};
};

// A value x in the unit is (x + offset) * factor in base units.
struct UnitConversion {
    double offset = 0;
    double factor = 1;
    UnitVector units;
};

// A row of gUtable: no alternative names here; no definition for a base
// unit; the conversion is filled at start-up.
struct UnitRecord {
    char const* altName1;
    char const* altName2;
    char const* symbol;
    char const* definition;
    UnitConversion const* conversion;
};

extern UnitRecord gUtable[];
extern int16_t gTotalUnits;
extern int16_t gTotalUnitBases;
extern char const* const gPrefixStr[kPrefixCount];
extern int16_t const gDecade[kPrefixCount];

// Builds the conversions of the defined units (harmless when built); a
// definition that does not parse ends the process with its report.
void InitUnits();
// Frees the conversions; a later InitUnits builds them again.
void UninitUnits();
bool UnitsAreBuilt();

// The index of the unit whose symbol is exactly the n bytes at text; -1.
int32_t FindUnitSymbol(char const* text, int32_t n);

extern "C" {
// Conversions from the measurement library's unit texts: not supported here (53).
MgErr UnitConversionFromQanto(void const* unitText, double* offset, double* factor);
}
