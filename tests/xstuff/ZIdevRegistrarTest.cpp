// The registrar of plug-in node classes: appends, one sort with duplicates
// dropped at the next look-up, binary search, and the order of class ids.
#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

#include "support/CapturedReports.h"
#include "xstuff/ZIdevRegistrar.h"

namespace ZB_FILE_LOCAL {

// The names of the factories in the order they ran, so a test can tell which one a look-up called
// and how often.
std::vector<std::string> gCalls;

// A node of the tests: the registrar only hands the pointer on.
IXNode* NodeOf(int i) {
    // Four static bytes whose addresses serve as distinct, lasting node pointers. They are only
    // compared, never read as nodes, and i must be 0 to 3.
    static char nodes[4];
    return reinterpret_cast<IXNode*>(&nodes[i]);
}

IXNode* MakeA() {
    gCalls.push_back("A");
    return NodeOf(0);
}
IXNode* MakeB() {
    gCalls.push_back("B");
    return NodeOf(1);
}
IXNode* MakeC() {
    gCalls.push_back("C");
    return NodeOf(2);
}
// Stands in for a second factory under an id that is already taken, or nearly the same.
IXNode* MakeOther() {
    gCalls.push_back("other");
    return NodeOf(3);
}

// The ids rise in their first field, 0x10, 0x20, 0x30, so the sorted order is A, B, C.
constexpr _GUID kA = {0x10, 0, 0, {0, 0, 0, 0, 0, 0, 0, 1}};
constexpr _GUID kB = {0x20, 0, 0, {0, 0, 0, 0, 0, 0, 0, 0}};
constexpr _GUID kC = {0x30, 0, 0, {0, 0, 0, 0, 0, 0, 0, 0}};

// The registrar is empty in the engine; each test leaves it so.
class ZIdevRegistrarTest : public testing::Test {
protected:
    void SetUp() override {
        // The registrar is one object for the whole process, so entries left by an earlier test
        // would show up in this one.
        zidev::Registrar::GetSingleton().Clear();
        gCalls.clear();
    }
    void TearDown() override { zidev::Registrar::GetSingleton().Clear(); }
    static zidev::Registrar& R() { return zidev::Registrar::GetSingleton(); }
    CapturedReports m_reports;
};

TEST_F(ZIdevRegistrarTest, AnEmptyRegistrarFindsNothing) {
    EXPECT_TRUE(R().IsSorted());
    EXPECT_EQ(zidev::Registrar::CreateZIdev(kA), nullptr);
    EXPECT_EQ(&zidev::Registrar::GetSingleton(), &R());
    EXPECT_EQ(m_reports.count(), 0u);
}

TEST_F(ZIdevRegistrarTest, TheFirstLookUpSortsOnce) {
    // Constructing a Registration appends it. B comes first, so the entries are out of order and
    // the look-up really has to sort.
    zidev::Registrar::Registration const b(kB, MakeB), a(kA, MakeA), c(kC, MakeC);
    EXPECT_FALSE(R().IsSorted());
    EXPECT_EQ(R().Size(), 3u);
    // A running total that other tests may have raised, hence the comparison with the value found
    // here.
    int32_t const sorts = R().Sorts();
    EXPECT_EQ(zidev::Registrar::CreateZIdev(kA), NodeOf(0));
    EXPECT_EQ(gCalls, std::vector<std::string>{"A"});
    EXPECT_TRUE(R().IsSorted());
    EXPECT_EQ(R().Sorts(), sorts + 1);
    EXPECT_EQ(zidev::Registrar::CreateZIdev(kC), NodeOf(2));
    EXPECT_EQ(zidev::Registrar::CreateZIdev(kB), NodeOf(1));
    EXPECT_EQ(R().Sorts(), sorts + 1) << "no second sort";
    EXPECT_EQ(gCalls, (std::vector<std::string>{"A", "C", "B"}));
    _GUID unknown = kB;
    // Differs from kB in one later field, so the search ends up next to kB and must still reject
    // it.
    unknown.Data3 = 1;
    EXPECT_EQ(zidev::Registrar::CreateZIdev(unknown), nullptr);
    EXPECT_EQ(m_reports.count(), 0u);
}

TEST_F(ZIdevRegistrarTest, DuplicatesAreReportedOncePerSort) {
    zidev::Registrar::Registration const a1(kA, MakeA), a2(kA, MakeOther), a3(kA, MakeOther), b(kB, MakeB);
    EXPECT_NE(zidev::Registrar::CreateZIdev(kA), nullptr);
    ASSERT_EQ(gCalls.size(), 1u);
    // Which of the equal entries survives is left open; the test only asks that exactly one
    // factory ran.
    EXPECT_TRUE(gCalls[0] == "A" || gCalls[0] == "other");
    // Four were registered; the two surplus entries for kA are dropped with a single report.
    EXPECT_EQ(R().Size(), 2u);
    ASSERT_EQ(m_reports.count(), 1u);
    CapturedReport const r = m_reports.last();
    EXPECT_EQ(r.text, "duplicate class id");
    EXPECT_EQ(r.file, "xstuff/ZIdevRegistrar");
    EXPECT_EQ(r.line, 58);
    EXPECT_EQ(r.level, kDWarn);
    // A later registration sorts again, without a report.
    zidev::Registrar::Registration const c(kC, MakeC);
    EXPECT_FALSE(R().IsSorted());
    EXPECT_EQ(zidev::Registrar::CreateZIdev(kC), NodeOf(2));
    // The duplicates were removed for good by the first sort, so the second finds none: 2 + 1 = 3
    // entries.
    EXPECT_EQ(m_reports.count(), 1u);
    EXPECT_EQ(R().Size(), 3u);
}

TEST_F(ZIdevRegistrarTest, IdsDifferingInTheLastByteAreDifferentClasses) {
    _GUID a2 = kA;
    a2.Data4[7] = 2;
    zidev::Registrar::Registration const one(a2, MakeOther), two(kA, MakeA);
    EXPECT_EQ(zidev::Registrar::CreateZIdev(kA), NodeOf(0));
    EXPECT_EQ(zidev::Registrar::CreateZIdev(a2), NodeOf(3));
    EXPECT_EQ(R().Size(), 2u);
    EXPECT_EQ(m_reports.count(), 0u);
}

TEST_F(ZIdevRegistrarTest, IdsAreOrderedFieldByFieldAsUnsignedNumbers) {
    struct Case {
        _GUID less, more;
    };
    // In most pairs the lesser id has larger later fields, so the first differing field must
    // decide. Pairs such as 0x7FFFFFFF and 0x80000000 would come out reversed if compared as
    // signed numbers.
    for (Case const& c : {
             Case{{1, 0xFFFF, 0xFFFF, {0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF}}, {2, 0, 0, {0}}},
             Case{{0x7FFFFFFF, 0, 0, {0}}, {0x80000000u, 0, 0, {0}}},
             Case{{5, 0x7FFF, 9, {0xFF}}, {5, 0x8000, 0, {0}}},
             Case{{5, 1, 0x7FFF, {0xFF}}, {5, 1, 0x8000, {0}}},
             Case{{5, 1, 1, {0, 0x7F}}, {5, 1, 1, {0, 0x80}}},
             Case{{5, 1, 1, {0, 0, 0, 0, 0, 0, 0, 0xFE}}, {5, 1, 1, {0, 0, 0, 0, 0, 0, 0, 0xFF}}},
         }) {
        // Only the sign of the result counts, and it must flip when the arguments are swapped.
        EXPECT_LT(CompareGUID(c.less, c.more), 0);
        EXPECT_GT(CompareGUID(c.more, c.less), 0);
        EXPECT_EQ(CompareGUID(c.more, c.more), 0);
    }
}

}  // namespace ZB_FILE_LOCAL
