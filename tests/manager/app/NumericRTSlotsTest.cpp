#include "manager/app/GenCallbackSlots.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <set>
#include <string>
#include <vector>

#include "manager/numeric/ComplexRT.h"
#include "manager/numeric/RealRT.h"

namespace ZB_FILE_LOCAL {

using NumericRTRoutine = void (*)();

// The rows of the numeric run-time routines: slots 30 to 290.
struct NumericRow {
    int32_t slot;
    char const* name;
    NumericRTRoutine routine;
};

std::vector<NumericRow> NumericRTSlots() {
    std::vector<NumericRow> rows;
    for (size_t i = 0; i < gGenCallbackSlotCount; ++i) {
        GenCallbackSlot const& s = gGenCallbackSlots[i];
        if (s.slot >= 30 && s.slot <= 290 && (s.slot < 42 || s.slot > 44))
            rows.push_back({s.slot, s.name, reinterpret_cast<NumericRTRoutine>(s.address)});
    }
    return rows;
}

TEST(NumericRTSlots, CoverTheirRangesOnceInOrder) {
    std::set<int32_t> expected = {30, 31, 32, 33, 37};
    for (int32_t slot = 52; slot <= 290; ++slot) {
        expected.insert(slot);
    }
    std::set<int32_t> seen;
    std::set<std::string> names;
    int32_t previous = -1;
    for (auto const& row : NumericRTSlots()) {
        EXPECT_GT(row.slot, previous) << "rows out of order at " << row.slot;
        previous = row.slot;
        EXPECT_NE(row.routine, nullptr) << row.slot;
        EXPECT_TRUE(names.insert(row.name).second) << "name twice: " << row.name;
        seen.insert(row.slot);
    }
    EXPECT_EQ(seen, expected);
}

std::string NameOf(int32_t slot) {
    for (auto const& row : NumericRTSlots()) {
        if (row.slot == slot) {
            return row.name;
        }
    }
    return {};
}

NumericRTRoutine RoutineOf(int32_t slot) {
    for (auto const& row : NumericRTSlots()) {
        if (row.slot == slot) {
            return row.routine;
        }
    }
    return nullptr;
}

// Families occupy three consecutive slots: single, double, extended.
TEST(NumericRTSlots, FamiliesRunSingleDoubleExtended) {
    for (auto const& row : NumericRTSlots()) {
        std::string const name = row.name;
        if (name.rfind("RTf", 0) != 0 && name.rfind("RTc", 0) != 0) {
            continue;
        }
        char const member = name.back();
        ASSERT_TRUE(member == 'S' || member == 'D' || member == 'X') << name;
        std::string const family = name.substr(0, name.size() - 1);
        int32_t const first = row.slot - (member == 'S' ? 0 : member == 'D' ? 1 : 2);
        EXPECT_EQ(NameOf(first), family + "S") << name;
        EXPECT_EQ(NameOf(first + 1), family + "D") << name;
        EXPECT_EQ(NameOf(first + 2), family + "X") << name;
    }
}

TEST(NumericRTSlots, SpotChecksOfTheBoundRoutines) {
    EXPECT_EQ(NameOf(56), "RTfRoundD");
    EXPECT_EQ(NameOf(166), "RTcRecipS");
    EXPECT_EQ(NameOf(262), "RTQRemiQ");
    EXPECT_EQ(NameOf(263), "RTQRemuQ");
    EXPECT_EQ(NameOf(269), "RTcMulX");
    EXPECT_EQ(NameOf(290), "RTfMaxMinX");
    EXPECT_EQ(NameOf(30), "isnan");

    auto const round = reinterpret_cast<void (*)(double const*, double*)>(RoutineOf(56));
    double const x = 2.5;
    double r = 0;
    round(&x, &r);
    EXPECT_EQ(r, 2);

    auto const isNan = reinterpret_cast<int32_t (*)(double)>(RoutineOf(30));
    EXPECT_EQ(isNan(std::nan("")), 1);
    EXPECT_EQ(isNan(1.0), 0);

    auto const ldexpFn = reinterpret_cast<double (*)(double, int)>(RoutineOf(31));
    EXPECT_EQ(ldexpFn(3, 2), 12);
    auto const fmodFn = reinterpret_cast<double (*)(double, double)>(RoutineOf(37));
    EXPECT_EQ(fmodFn(-7, 2), -1);

    auto const mul = reinterpret_cast<void (*)(Complex128 const*, Complex128 const*, Complex128*)>(
        RoutineOf(268));
    Complex128 const a{1, 2};
    Complex128 const b{3, 4};
    Complex128 p;
    mul(&a, &b, &p);
    EXPECT_EQ(p.re, -5);
    EXPECT_EQ(p.im, 10);
}

}  // namespace ZB_FILE_LOCAL
