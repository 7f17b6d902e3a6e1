/*
 * Holds the table of units and prefixes and turns its definitions into conversions. InitUnits runs
 * ParseUnitString over the rows in table order; the parser comes back here through FindUnitSymbol
 * and reads the conversions of rows already done. The results live in one buffer that the rows
 * point into, and that buffer also serves as the mark that the table is built. UninitUnits drops
 * both, after which InitUnits can run again.
 */
#include "diagram/format/UnitTable.h"

#include <cstring>
#include <memory>
#include <new>
#include <string>

#include "data/measure/DefinedUnits.h"
#include "diagram/format/UnitParser.h"
#include "manager/report/DebugStream.h"

static const char _rcsid_[] = "";

namespace {

constexpr char kModule[] = "diagram/format/UnitTable";

// Rows of gUtable point into this array, so it must not be replaced while they do.
std::unique_ptr<UnitConversion[]> g_cvtBuf;  // gCvtBuf: one record per defined unit
int32_t g_cvtCount = 0;

}  // namespace

// The null definition is what marks a base unit, both for the parser and for the count in
// InitUnits.
#define ZB_BASE_UNIT(symbol) {"", "", symbol, nullptr, nullptr}
#define ZB_UNIT(symbol, definition) {"", "", symbol, definition, nullptr}

// Row order matters. The base units come first because their index is also their slot in a
// UnitVector. A definition may name only rows above it, since later ones have no conversion yet:
// "h" needs "min", which needs "s". Symbols are case-sensitive, so "rad" and "Rad" are different
// units. The last row's null symbol ends the loops that walk the table.
UnitRecord gUtable[] = {
    ZB_BASE_UNIT("rad"), ZB_BASE_UNIT("sr"), ZB_BASE_UNIT("s"), ZB_BASE_UNIT("m"), ZB_BASE_UNIT("kg"),
    ZB_BASE_UNIT("A"), ZB_BASE_UNIT("K"), ZB_BASE_UNIT("mol"), ZB_BASE_UNIT("cd"),
    ZB_UNIT("g", "/ 1000 kg"), ZB_UNIT("Hz", "s^-1"), ZB_UNIT("N", "kg m/s^2"),
    ZB_UNIT("Pa", "N/m^2"), ZB_UNIT("J", "N m"), ZB_UNIT("W", "J/s"),
    ZB_UNIT("C", "A s"), ZB_UNIT("V", "W/A"), ZB_UNIT("F", "C/V"),
    ZB_UNIT("Ohm", "V/A"), ZB_UNIT("S", "A/V"), ZB_UNIT("Wb", "V s"),
    ZB_UNIT("T", "Wb/m^2"), ZB_UNIT("H", "Wb/A"), ZB_UNIT("lm", "cd sr"),
    ZB_UNIT("lx", "lm/m^2"), ZB_UNIT("degC", "+ 273.15 K"), ZB_UNIT("Bq", "s^-1"),
    ZB_UNIT("Gy", "J/kg"), ZB_UNIT("Sv", "J/kg"), ZB_UNIT("min", "* 60 s"),
    ZB_UNIT("h", "* 60 min"), ZB_UNIT("d", "* 24 h"), ZB_UNIT("deg", "/ 180 * pi rad"),
    ZB_UNIT("'", "/ 60 deg"), ZB_UNIT("\"", "/ 60 '"), ZB_UNIT("l", "/ 1000 m^3"),
    ZB_UNIT("t", "* 1000 kg"), ZB_UNIT("ha", "* 10000 m^2"), ZB_UNIT("eV", "* 1.60217642e-19 J"),
    ZB_UNIT("u", "* 1.66053873e-27 kg"), ZB_UNIT("b", "* 1e-24 cm^2"), ZB_UNIT("dyn", "g cm s^-2"),
    ZB_UNIT("erg", "dyn cm"), ZB_UNIT("bar", "* 1e6 dyn cm^-2"), ZB_UNIT("Mx", "/ 1e8 Wb"),
    ZB_UNIT("Gs", "/ 1e4 T"), ZB_UNIT("Oe", "/4 / pi kA m^-1"), ZB_UNIT("emu", "/ 1000 A m^2"),
    ZB_UNIT("Rad", "* 1e-2 J/kg"), ZB_UNIT("degF", "- 32 * 5 / 9 degC"), ZB_UNIT("Cdeg", "K"),
    ZB_UNIT("Fdeg", "* 5 / 9 Cdeg"), ZB_UNIT("a", "* 365.2531897 d"), ZB_UNIT("lb", "* .45359237 kg"),
    ZB_UNIT("oz", "/ 16 lb"), ZB_UNIT("dr", "/ 16 oz"), ZB_UNIT("slug", "* 14.59390 kg"),
    ZB_UNIT("stone", "* 14 lb"), ZB_UNIT("ton", "* 2000 lb"), ZB_UNIT("Ton", "* 2240 lb"),
    ZB_UNIT("gr", "/ 7000 lb"), ZB_UNIT("CM", "* 200 mg"), ZB_UNIT("fermi", "fm"),
    ZB_UNIT("Angstrom", "/ 1e10 m"), ZB_UNIT("ft", "* 0.3048 m"), ZB_UNIT("in", "/ 12 ft"),
    ZB_UNIT("line", "/ 12 in"), ZB_UNIT("cubit", "* 20.6 in"), ZB_UNIT("rod", "* 5.029210 m"),
    ZB_UNIT("mi", "* 5280 ft"), ZB_UNIT("yd", "* 3 ft"), ZB_UNIT("chain", "* 22 yd"),
    ZB_UNIT("furlong", "* 10 chain"), ZB_UNIT("fathom", "* 2 yd"), ZB_UNIT("AU", "* 149597900000 m"),
    ZB_UNIT("ly", "* 9.46073 Pm"), ZB_UNIT("hubble", "Gly"), ZB_UNIT("acre", "* 43560 ft^2"),
    ZB_UNIT("UKgal", "* 4.54609 l"), ZB_UNIT("gal", "* 3.7854118 l"), ZB_UNIT("quart", "/ 4 gal"),
    ZB_UNIT("pint", "/ 2 quart"), ZB_UNIT("gill", "/ 4 pint"), ZB_UNIT("fl.oz", "/ 4 gill"),
    ZB_UNIT("fl.dr", "/ 32 gill"), ZB_UNIT("minim", "/ 1920 gill"), ZB_UNIT("barrel", "* 42 gal"),
    ZB_UNIT("bushel", "* 8 gal"), ZB_UNIT("peck", "/ 4 bushel"), ZB_UNIT("kn", "* 1852 m h^-1"),
    ZB_UNIT("lbf", "* 4.448222 N"), ZB_UNIT("atm", "* 1.01325 bar"), ZB_UNIT("torr", "/ 760 atm"),
    ZB_UNIT("m.Hg", "ktorr"), ZB_UNIT("psi", "lbf in^-2"), ZB_UNIT("cal", "* 4.184 J"),
    ZB_UNIT("Btu", "* 1055.87 J"), ZB_UNIT("hp", "* 746 W"), ZB_UNIT("P", "g cm^-1 s^-1"),
    ZB_UNIT("fc", "* 10.7639 lx"), ZB_UNIT("r", "* 2.58e-4 C/kg"), ZB_UNIT("rem", "Rad"),
    ZB_UNIT("Ci", "* 3.7e10 s^-1"), ZB_UNIT("dpt", "m^-1"),
    {"", "", nullptr, nullptr, nullptr},
};

#undef ZB_UNIT
#undef ZB_BASE_UNIT

// A new row needs kUnitCount raised with it.
static_assert(sizeof gUtable / sizeof gUtable[0] == kUnitCount + 1, "104 units and the end row");

// Both counts are set by InitUnits and keep their values after UninitUnits.
int16_t gTotalUnits = 0;
int16_t gTotalUnitBases = 0;

// Shares its index with gDecade: "k" is entry 13 in both, with decade 3. Entry 0 means no prefix.
// "da" has to stay behind "d", because FindUnit searches from the end.
char const* const gPrefixStr[kPrefixCount] = {"",  "y", "z", "a", "f", "p", "n", "u", "m", "c", "d",
                                              "da", "h", "k", "M", "G", "T", "P", "E", "Z", "Y"};
int16_t const gDecade[kPrefixCount] = {0, -24, -21, -18, -15, -12, -9, -6, -3, -2, -1,
                                       1, 2,   3,   6,   9,   12,  15, 18, 21, 24};

// Multiplies in another unit raised to a power, placeholder slots included. For "in^-2" the vector
// of "in" is m^1, and times -2 it adds m^-2.
void UnitVector::AddScaled(UnitVector const& other, int32_t times) {
    for (int32_t i = 0; i < kUnitSlotCount; ++i)
        m_e[i] = static_cast<int16_t>(m_e[i] + static_cast<int32_t>(other.m_e[i]) * times);
}

bool UnitVector::IsEmpty() const {
    for (int16_t const e : m_e)
        if (e)
            return false;
    return true;
}

UnitVector UnitVector::Of(TDRUnits const& units) {
    UnitVector v;
    // Slots start below zero for the placeholders; Index turns a slot into an array position.
    for (int32_t slot = kUnitSlotMin; slot <= kUnitSlotMax; ++slot)
        v.m_e[Index(slot)] = static_cast<int16_t>(units.GetUnit(slot));
    return v;
}

bool UnitVector::Equals(TDRUnits const& units) const { return *this == Of(units); }

int32_t FindUnitSymbol(char const* text, int32_t n) {
    // Must come first, since the loop reads text[0]; the parser does pass length 0, for a text
    // such as "^2".
    if (n <= 0)
        return -1;
    for (int32_t i = 0; gUtable[i].symbol; ++i) {
        // Looking one byte past n tells a longer symbol apart: for the text "m", "mol" measures 2
        // and not 1, so it is passed over. The text itself needs no NUL at its end.
        char const* const symbol = gUtable[i].symbol;
        // By length and bytes: the text may hold NUL bytes.
        if (symbol[0] == text[0] && strnlen(symbol, static_cast<size_t>(n) + 1) == static_cast<size_t>(n) &&
            std::memcmp(symbol, text, static_cast<size_t>(n)) == 0)
            return i;
    }
    return -1;
}

bool UnitsAreBuilt() { return g_cvtBuf != nullptr; }

void InitUnits() {
    // Repeated calls do nothing until UninitUnits has freed the buffer.
    if (g_cvtBuf)
        return;
    int16_t total = 0;
    int16_t bases = 0;
    // A first pass counts the rows, so that the buffer gets its final size before any row points
    // into it.
    while (gUtable[total].symbol) {
        if (!gUtable[total].definition)
            ++bases;
        ++total;
    }
    g_cvtCount = total - bases;
    g_cvtBuf.reset(new (std::nothrow) UnitConversion[static_cast<size_t>(g_cvtCount)]);
    if (!g_cvtBuf) {
        DebugStream(kModule, __LINE__, _rcsid_, kDAbort) << "can't alloc unit buf";
        return;
    }
    gTotalUnits = total;
    gTotalUnitBases = bases;
    int32_t next = 0;
    for (int32_t i = 0; i < total; ++i) {
        UnitRecord& unit = gUtable[i];
        if (!unit.definition)
            continue;
        // next counts only the rows with a definition, so it lags behind i by the base units
        // passed.
        UnitConversion& cvt = g_cvtBuf[static_cast<size_t>(next++)];
        char const* cursor = unit.definition;
        char const* const end = unit.definition + std::strlen(unit.definition);
        if (int16_t const err = ParseUnitString(&cursor, end, &cvt, true, nullptr)) {
            DebugStream(kModule, __LINE__, _rcsid_, kDAbort)
                << "error " << err << " on unit conversion:" << unit.definition << " at #" << cursor;
            return;
        }
        // Set only after the parse succeeded, which opens the unit to the rows below. "min"
        // becomes 60 s, "h" then 60 * 60 = 3600 s and "d" 24 * 3600 = 86400 s.
        unit.conversion = &cvt;
    }
    // Passes a function rather than a number, so the count is read at the time of the call.
    SetUnitBaseCount([]() -> int32_t { return gTotalUnitBases; });
}

void UninitUnits() {
    // The rows are cleared before the buffer goes, so none is left pointing at freed memory.
    for (int32_t i = 0; gUtable[i].symbol; ++i)
        gUtable[i].conversion = nullptr;
    g_cvtBuf.reset();
    g_cvtCount = 0;
}

MgErr UnitConversionFromQanto(void const*, double* offset, double* factor) {
    if (offset)
        *offset = 0;
    if (factor)
        *factor = 0;
    return mgNotSupported;
}
