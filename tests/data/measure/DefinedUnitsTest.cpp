// Whether types are fully defined, units included; unit lists named alike.
#include "data/measure/DefinedUnits.h"

#include <gtest/gtest.h>

#include "data/measure/MDTRegistry.h"
#include "data/support/DataServicesScope.h"
#include "data/support/DataTestSupport.h"
#include "support/CapturedReports.h"

namespace ZB_FILE_LOCAL {

using namespace flat;

// A numeric of the code with the (code, exponent) units.
Bytes WithUnits(uint8_t code, std::vector<std::pair<int16_t, int16_t>> const& units) {
    // The list is laid out as a count followed by unit and exponent pairs, each 16 bits wide.
    // Negative values go through uint16_t, so {{0, 1}, {2, -1}} becomes 2, 0, 1, 2, 0xFFFF.
    Bytes parts = U16(static_cast<uint32_t>(units.size()));
    for (auto const& [unit, exponent] : units)
        parts = Cat({parts, U16(static_cast<uint16_t>(unit)), U16(static_cast<uint16_t>(exponent))});
    return Desc(code, parts);
}

class DefinedUnitsTest : public testing::Test {
protected:
    // EXPECT rather than ASSERT, since a fatal assertion returns from its function and gtest does
    // not allow that in a constructor.
    DefinedUnitsTest() { EXPECT_EQ(InitMDTClasses(), mgNoErr); }
    // The count function outlives a test, so it is reset here; otherwise a limit of 3 would carry
    // over into later tests.
    ~DefinedUnitsTest() override { SetUnitBaseCount(nullptr); }
    DataServicesScope m_services;
};

TEST_F(DefinedUnitsTest, TypesByKind) {
    struct Case {
        char const* what;
        Bytes td;
        int32_t defined;
    } const cases[] = {
        {"void", Desc(0x00), 0},
        {"Int32", I32(), 1},
        {"Boolean", Bool(), 1},
        {"string", String(), 1},
        {"array of Int32", Array({-1}, I32()), 1},
        {"array of void", Array({-1}, Desc(0x00)), 0},
        {"empty cluster", Cluster({}), 1},
        {"cluster holding void", Cluster({I32(), Desc(0x00)}), 0},
        {"function", Function({I32(), String()}), 1},
        {"refnum", Refnum(0), 1},
        {"Float64 with known units", WithUnits(0x1A, {{0, 1}, {2, -1}}), 1},
    };
    // Containers take the answer from their contents: one void element makes an array or cluster
    // undefined, while a cluster with no elements counts as defined.
    for (Case const& c : cases)
        EXPECT_EQ(DefinedUnit(TD(c.td)), c.defined) << c.what;
    EXPECT_EQ(DefinedUnit(MDTTDRFromFlavor(3)), 1);
}

TEST_F(DefinedUnitsTest, UnitBasesBeyondTheKnownOnesAreUndefined) {
    // With a count of 3, bases 0 to 2 are known. Base 2 passes, 5 fails, and the negative unit -2
    // is accepted as well.
    SetUnitBaseCount([] { return 3; });
    EXPECT_EQ(DefinedUnit(TD(WithUnits(0x1A, {{-2, 1}, {2, 1}}))), 1);
    EXPECT_EQ(DefinedUnit(TD(WithUnits(0x1A, {{5, 2}}))), 0);
    // Base 3 is the first one past the count, and the array hands its element's answer on.
    EXPECT_EQ(DefinedUnit(TD(Array({-1}, WithUnits(0x1D, {{3, 1}})))), 0);
    EXPECT_EQ(DefinedUnit(TD(WithUnits(0x1A, {{9, 1}}))), 1) << "only bases up to 8 are checked";
}

TEST_F(DefinedUnitsTest, ExternalInterfacesAreReported) {
    CapturedReports reports;
    // The answer 0 comes with a warning here, so both the result and the report are checked.
    EXPECT_EQ(DefinedUnit(TD(Desc(0x84, U16(2)))), 0);
    EXPECT_EQ(reports.last().text, "IUnknown and IDispatch aren't defined.");
    EXPECT_EQ(reports.last().level, kDWarn);
}

TEST_F(DefinedUnitsTest, UnitNamesCompared) {
    struct Case {
        char const* what;
        Bytes a;
        Bytes b;
        int32_t differ;
    } const cases[] = {
        {"same units", WithUnits(0x1A, {{1, 1}, {3, 2}}), WithUnits(0x1A, {{1, 1}, {3, 2}}), 0},
        {"exponents are not names", WithUnits(0x1A, {{1, 1}}), WithUnits(0x19, {{1, 4}}), 0},
        {"another base", WithUnits(0x1A, {{1, 1}, {3, 1}}), WithUnits(0x1A, {{1, 1}, {4, 1}}), 1},
        {"the common positions agree", WithUnits(0x1A, {{1, 1}}), WithUnits(0x1A, {{1, 1}, {5, 1}}), 0},
        {"plain numerics", I32(), Num(0x0A), 0},
        {"not a numeric", I32(), String(), 1},
    };
    // Only positions present in both lists are compared, and the numeric's type code does not
    // matter: {1} against {1, 5} agrees, {1, 3} against {1, 4} differs at the second position.
    for (Case const& c : cases)
        EXPECT_EQ(UnitNamesDiffer(TD(c.a), TD(c.b)), c.differ) << c.what;
}

}  // namespace ZB_FILE_LOCAL
