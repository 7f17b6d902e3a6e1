/*
 * Maps numeric type codes to a class and precision through one table and back through another, and
 * uses both to lower floating-point codes. The context's limit comes from a hook that can be
 * installed at run time, with extended precision as the default.
 */
#include "data/core/FloatPrecision.h"

#include "manager/report/HookCensus.h"

#include <array>
namespace {

constexpr int32_t kExtendedPrecision = 2;
constexpr int32_t kCodeCount = 32;

// Class and precision of codes 0 to 31.
struct NumericRow {
    int8_t numClass;
    int8_t precision;
};

// Indexed directly by code, so the order and number of rows must not change.
constexpr std::array<NumericRow, kCodeCount> kRows = {{
    {0, 0},                                  // 0x00
    {0, 0}, {0, 1}, {0, 2}, {0, 3},          // Int8 .. Int64
    {1, 0}, {1, 1}, {1, 2}, {1, 3},          // UInt8 .. UInt64
    {2, 0}, {2, 1}, {2, 2},                  // Float32 .. FloatExt
    {3, 0}, {3, 1}, {3, 2},                  // Complex64 .. ComplexExt
    {0, 0}, {0, 0}, {0, 0}, {0, 0}, {0, 0}, {0, 0},  // 0x0F .. 0x14
    {1, 0}, {1, 1}, {1, 2},                  // enumerations
    {0, 0},                                  // 0x18
    {4, 0}, {4, 1}, {4, 2},                  // floating point with units
    {5, 0}, {5, 1}, {5, 2},                  // complex with units
    {0, 0},                                  // 0x1F
}};

// Rows are classes, columns precisions. Classes 2 to 5 have no fourth precision and repeat the
// extended code, so class 2 at precision 3 gives 0x0B.
constexpr int32_t kCodes[6][4] = {
    {0x01, 0x02, 0x03, 0x04}, {0x05, 0x06, 0x07, 0x08}, {0x09, 0x0A, 0x0B, 0x0B},
    {0x0C, 0x0D, 0x0E, 0x0E}, {0x19, 0x1A, 0x1B, 0x1B}, {0x1C, 0x1D, 0x1E, 0x1E},
};

HookSlot<ContextFloatPrecisionFn> g_contextPrecision{"data.SetContextFloatPrecision"};

NumericRow RowOf(int32_t code) {
    int32_t const low = code & 0xFF;
    return low < kCodeCount ? kRows[static_cast<size_t>(low)] : NumericRow{0, 0};
}

}  // namespace

int32_t NumericClassOfCode(int32_t code) {
    return RowOf(code).numClass;
}

int32_t NumericPrecisionOfCode(int32_t code) {
    return RowOf(code).precision;
}

int32_t NumericCodeOf(int32_t numClass, int32_t precision) {
    if (numClass < 0 || numClass > 5 || precision < 0 || precision > 3)
        return 0;
    return kCodes[numClass][precision];
}

int32_t ClampFloatPrecision(int32_t code, int32_t largest) {
    int32_t const low = code & 0xFF;
    if (low == 0 || low > 30)
        return code;
    NumericRow const row = RowOf(code);
    // Integers have classes 0 and 1 and stay as they are; a negative largest means no limit.
    if (row.numClass < 2 || row.precision <= largest || largest < 0)
        return code;
    // 0x0B limited to 1 becomes 0x0A, and 0x1E limited to 0 becomes 0x1C. Bits above the low byte
    // are lost when a code is lowered.
    return NumericCodeOf(row.numClass, largest);
}

void SetContextFloatPrecision(ContextFloatPrecisionFn fn) {
    g_contextPrecision.store(fn, std::memory_order_release);
}

int32_t ContextFloatPrecision(ZBContext* context) {
    // The acquire pairs with the release store in SetContextFloatPrecision.
    ContextFloatPrecisionFn const fn = g_contextPrecision.load(std::memory_order_acquire);
    return fn ? fn(context) : kExtendedPrecision;
}

int32_t ClampFloatPrecisionForContext(int32_t code, ZBContext* context) {
    return ClampFloatPrecision(code, ContextFloatPrecision(context));
}
