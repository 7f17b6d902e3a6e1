// Entries 600 to 810 of the built-in type table, as the fourth and fifth
// builders write them, and the event data types: the order of their
// sections, the slots left null, the entries that share one descriptor, the
// shapes the engine relies on, the matrix typedef paths and the event
// record every event data type begins with.
#include <gtest/gtest.h>

#include <algorithm>
#include <set>
#include <string>
#include <vector>

#include "manager/text/StringCPStr.h"
#include "support/CapturedReports.h"
#include "typedesc/builtin/TDNotationPrinter.h"
#include "typedesc/builtin/TDTable.h"
#include "typedesc/builtin/TDTableTesting.h"
#include "typedesc/container/TDArray.h"
#include "typedesc/container/TDArrayHandles.h"
#include "typedesc/container/TDClusterHandles.h"
#include "typedesc/numeric/TDIntegerHandles.h"
#include "typedesc/refnum/TDZBObjRefnum.h"
#include "typedesc/support/EngineTDServices.h"
#include "typedesc/support/TDTableTestSupport.h"

namespace ZB_FILE_LOCAL {

// Starts the type table up and reads descriptors back by entry number, to check which entries
// exist, which share a descriptor and what shape they have. The fixture builds the table before
// each test and disposes of it afterwards. The small helpers here turn name lists and entry ranges
// into vectors, so that a whole list is compared in one step with its order. Where entries must
// share a descriptor the tests compare pointers, since an equal copy would not do. The last test
// works without the fixture, because it has to run start-ups itself with allocation failures
// injected.
std::vector<std::string> Names(CPStrList const& list) {
    std::vector<std::string> names;
    for (int i = 0; i < list.Count(); ++i)
        names.push_back(TableText(list.Get(i)));
    return names;
}

// Both ends are included: Range(600, 609) gives ten numbers. A first number above the last gives
// an empty vector.
std::vector<int32_t> Range(int32_t first, int32_t last) {
    std::vector<int32_t> numbers;
    for (int32_t i = first; i <= last; ++i)
        numbers.push_back(i);
    return numbers;
}

// Keeps the parts in the order given, without sorting or dropping duplicates, because the order in
// which entries are written is what gets compared.
std::vector<int32_t> Joined(std::initializer_list<std::vector<int32_t>> parts) {
    std::vector<int32_t> all;
    for (std::vector<int32_t> const& part : parts)
        all.insert(all.end(), part.begin(), part.end());
    return all;
}

// The elements of an array entry's element cluster.
TDRMultiContainer ElementCluster(int32_t entry) {
    return TDRMultiContainer(TDRArray(GetBuiltInTD(entry).GetTDImpPtr(), 1).GetEltTD().GetTDImpPtr(), 1);
}

// Views the descriptor as an object refnum to read its class, so `td` has to be one.
uint16_t ClassOf(TDR const& td) {
    return TDRZBObjRefnum(td.GetTDImpPtr(), 1).GetClassId();
}

// The services are a member, so they exist before SetUp builds the table and are destroyed after
// TearDown has disposed of it.
class TDTableLateEntriesTest : public testing::Test {
protected:
    void SetUp() override { ASSERT_EQ(InitTDTable(), mgNoErr); }
    // This also runs after a test that has disposed of the table itself, so a second disposal must
    // do no harm.
    void TearDown() override { DisposeTDTable(); }
    EngineTDServices m_services;
};

TEST_F(TDTableLateEntriesTest, SectionsWriteTheirEntriesInBuilderOrder) {
    // Being listed does not make a slot non-null: 636 and 710 lie inside these ranges and are
    // null. 611 and 612 are not listed at all and are null too.
    std::vector<int32_t> const fourth = Joined({Range(600, 609), Range(613, 702), {704}, Range(706, 719), {721, 722},
                                                Range(763, 784), Range(794, 808)});
    // The total guards the expected list itself: 10 + 90 + 1 + 14 + 2 + 22 + 15 = 154.
    EXPECT_EQ(fourth.size(), 154u);
    EXPECT_EQ(SectionEntries("InitTDTable4"), fourth);
    // This order is deliberately not ascending: 810 comes first, 559 follows it, and 743 stands
    // before 740. Sorting the section's entries would fail the comparison.
    std::vector<int32_t> const fifth = Joined({{810, 559, 723, 724, 725}, Range(729, 739),
                                               {743, 740, 741, 742, 746, 745, 744}, Range(747, 756),
                                               {758, 759, 760, 762, 761}, Range(785, 793)});
    EXPECT_EQ(fifth.size(), 47u);
    EXPECT_EQ(SectionEntries("InitTDTable5"), fifth);
    EXPECT_EQ(SectionEntries("InitEventTDTable"), Range(0, kEventTDTableSize - 1));
}

TEST_F(TDTableLateEntriesTest, TwentySixSlotsAreNull) {
    std::set<int32_t> const expected = {105, 390, 392, 410, 441, 442, 447, 450, 566, 611, 612, 636, 710,
                                        711, 720, 726, 727, 728, 757, 772, 773, 781, 782, 805, 807, 808};
    // Collecting each empty slot of the whole table, not just of the late entries, catches a slot
    // wrongly left null as well as one wrongly filled.
    std::set<int32_t> held;
    for (int32_t i = 0; i < kTDTableSize; ++i)
        if (GetBuiltInTD(i).IsEmpty())
            held.insert(i);
    EXPECT_EQ(held, expected);
    // A null slot must still answer like a descriptor: it can be wrapped again, asked for its
    // elements and asked for its type code, which equals that of gNullTD.
    for (int32_t entry : expected) {
        EXPECT_TRUE(TDR(GetBuiltInTD(entry).GetTDImpPtr(), 1).IsEmpty()) << entry;
        EXPECT_TRUE(Elements(entry).IsEmpty()) << entry;
        EXPECT_EQ(GetBuiltInTD(entry).GetTypeCode(), gNullTD.GetTypeCode()) << entry;
    }
}

TEST_F(TDTableLateEntriesTest, ElementsAreTheEntriesTheyName) {
    struct Case {
        int32_t array;
        int32_t element;
    };
    for (Case c : {Case{604, 603}, {609, 607}, {669, 667}, {690, 628}, {620, 4}, {621, 8}, {622, 546}, {675, 170},
                   {678, 553}, {698, 62}, {601, 602}, {739, 738}, {741, 740}}) {
        // Without this check two null pointers would compare equal below and the row would pass
        // for nothing.
        ASSERT_NE(Imp(c.element), nullptr) << c.element;
        EXPECT_EQ(ArrayElement(GetBuiltInTD(c.array)), Imp(c.element)) << c.array;
    }
    // Two table slots hold one and the same descriptor here.
    EXPECT_EQ(Imp(640), Imp(96));
    EXPECT_EQ(Element(662, 1), Imp(96));
    // 634's third element is 104 itself, typedef and name included.
    EXPECT_EQ(ElementCluster(634).GetEltTD(2).GetTDImpPtr().get(), Imp(104));
    // 642 holds renamed copies of 555 and 279.
    struct Copy {
        // `index` is the position in 642's cluster, `entry` the table entry it was copied from and
        // `name` the name the copy carries.
        uint32_t index;
        int32_t entry;
        char const* name;
    };
    for (Copy c : {Copy{0, 555, "Library Version"}, {1, 279, "State"}}) {
        TDR const element = Elements(642).GetEltTD(c.index);
        // The named element must be a descriptor of its own, because naming the shared one would
        // name the table entry as well. The last check of this loop confirms that the entry has
        // stayed nameless.
        EXPECT_NE(element.GetTDImpPtr().get(), Imp(c.entry)) << c.entry;
        EXPECT_EQ(TableText(element.GetName()), c.name);
        EXPECT_EQ(element.GetTypeCode(), GetBuiltInTD(c.entry).GetTypeCode()) << c.entry;
        EXPECT_FALSE(GetBuiltInTD(c.entry).HasName()) << c.entry;
    }
    // 744's element has 743's elements but no name; 793's holds 792 renamed.
    TDR const texture = TDRArray(GetBuiltInTD(744).GetTDImpPtr(), 1).GetEltTD();
    EXPECT_FALSE(texture.HasName());
    EXPECT_NE(texture.GetTDImpPtr().get(), Imp(743));
    for (uint32_t i = 0; i < 2; ++i)
        EXPECT_EQ(TDRMultiContainer(texture.GetTDImpPtr(), 1).GetEltTD(i), Elements(743).GetEltTD(i)) << i;
    TDR const path = ElementCluster(793).GetEltTD(0);
    EXPECT_EQ(TableText(path.GetName()), "Node Path");
    // Renaming copies the array alone; both arrays still point to the same element descriptor.
    EXPECT_EQ(ArrayElement(path), ArrayElement(GetBuiltInTD(792)));
    EXPECT_EQ(ClassOf(TDRArray(GetBuiltInTD(792).GetTDImpPtr(), 1).GetEltTD()), 105);
    EXPECT_EQ(Elements(788).GetEltTD(1).GetTypeCode(), 0x09);
}

TEST_F(TDTableLateEntriesTest, ShapesOfTheLongEntries) {
    TDRMultiContainer const images = ElementCluster(763);
    // Fatal, since elements 2, 8 and 12 are fetched next.
    ASSERT_EQ(images.GetNumElts(), 13);
    // Both clusters have a name but no elements. The "bottom" checked below is therefore the last
    // element of the surrounding cluster and not part of "Rectangle".
    for (auto [index, name] : {std::pair{2u, "Image Data"}, {8u, "Rectangle"}}) {
        TDR const empty = images.GetEltTD(index);
        EXPECT_EQ(TableText(empty.GetName()), name);
        EXPECT_EQ(TDRMultiContainer(empty.GetTDImpPtr(), 1).GetNumElts(), 0) << name;
    }
    EXPECT_EQ(TableText(images.GetEltTD(12).GetName()), "bottom");
    // 699 as its row lists it: the array, the empty cluster, four Int32.
    ASSERT_EQ(Elements(699).GetNumElts(), 6);
    EXPECT_EQ(Element(699, 1), Imp(18));
    for (uint32_t i = 2; i < 6; ++i)
        EXPECT_EQ(Element(699, i), Imp(3)) << i;
    TDRMultiContainer const blocks = Elements(694);
    ASSERT_EQ(blocks.GetNumElts(), 28);
    // These are the last three of the 28 elements. Element 25 is compared with itself, so the
    // equality says something only for 26 and 27.
    for (uint32_t i = 25; i < 28; ++i) {
        EXPECT_EQ(blocks.GetEltTD(i).GetTypeCode(), 0x60) << i;
        EXPECT_EQ(blocks.GetEltTD(i).DataSizeCore(0), 4) << i;
        EXPECT_EQ(blocks.GetEltTD(i), blocks.GetEltTD(25)) << i;
    }
    EXPECT_EQ(Elements(616).GetNumElts(), 43);
    EXPECT_EQ(Elements(700).GetNumElts(), 12);
    EXPECT_EQ(Elements(770).GetNumElts(), 11);
    EXPECT_EQ(ElementCluster(800).GetNumElts(), 11);
    // 713 is 617 with "Label Offset" after its elements, behind a typedef.
    TDRMultiContainer const cursors = ElementCluster(617);
    TDRMultiContainer const listed = ElementCluster(713);
    // With one element more than 617 and "Label Offset" at index 15, 713 has its added element at
    // the very end, after the 15 it shares with 617.
    ASSERT_EQ(listed.GetNumElts(), cursors.GetNumElts() + 1);
    for (int32_t i = 0; i < cursors.GetNumElts(); ++i)
        EXPECT_EQ(listed.GetEltTD(static_cast<uint32_t>(i)), cursors.GetEltTD(static_cast<uint32_t>(i))) << i;
    EXPECT_EQ(TableText(listed.GetEltTD(15).GetName()), "Label Offset");
    EXPECT_FALSE(GetBuiltInTD(617).HasTypedef());
    EXPECT_EQ(TypedefPath(713), std::vector<std::string>{"ZBCursorListTypeDef.ctl"});
    EXPECT_EQ(TypedefPath(714), std::vector<std::string>{"ZBAnnotationListTypeDef.ctl"});
}

TEST_F(TDTableLateEntriesTest, EnumItemsTheEngineReads) {
    EXPECT_EQ(TableText(GetBuiltInTD(682).GetName()), "DataType");
    // The whole list is compared in order, so swapping two items fails even if none is missing.
    EXPECT_EQ(Items(GetBuiltInTD(682)),
              (std::vector<std::string>{"Invalid Data Type", "Double", "Boolean", "String", "Custom"}));
    struct First {
        int32_t entry;
        char const* name;
        char const* item;
    };
    // Each of these enums must offer its inherit choice as the first item, though the wording
    // differs for the fog and color modes.
    for (First f : {First{751, "Inheritance Mode", "Inherit Value"}, {754, "Draw Style Mode", "Inherit Value"},
                    {755, "Front Face Mode", "Inherit Value"}, {756, "Face Culling Mode", "Inherit Value"},
                    {760, "Shade Model", "Inherit Value"}, {761, "Viewport Mode", "Inherit Value"},
                    {758, "Fog Function", "Inherit Fog"}, {759, "Color Mode", "Inherit Material"}}) {
        EXPECT_EQ(TableText(GetBuiltInTD(f.entry).GetName()), f.name) << f.entry;
        EXPECT_EQ(GetBuiltInTD(f.entry).GetTypeCode(), 0x16) << f.entry;
        // Stops before item 0 is read from an empty list.
        ASSERT_FALSE(Items(GetBuiltInTD(f.entry)).empty()) << f.entry;
        EXPECT_EQ(Items(GetBuiltInTD(f.entry))[0], f.item) << f.entry;
    }
    // The timed-loop modes: "No change" in 770 and 771, "No Change" in 616.
    EXPECT_EQ(Items(Elements(770).GetEltTD(9))[0], "No change");
    EXPECT_EQ(Items(Elements(771).GetEltTD(3))[0], "No change");
    // The comparison is case-sensitive, so the two spellings have to stay different.
    EXPECT_EQ(Items(Elements(616).GetEltTD(33))[0], "No Change");
    // Beyond having equal items, the two clusters share one enum descriptor.
    EXPECT_EQ(Elements(770).GetEltTD(9).GetTDImpPtr().get(), Element(771, 3));
}

TEST_F(TDTableLateEntriesTest, MatrixTypedefsAreRecognisedUntilDisposal) {
    EXPECT_EQ(Names(gRealMatrixName), (std::vector<std::string>{"QL_Matrix.zblib", "RealMatrix.ctl"}));
    EXPECT_EQ(Names(gComplexMatrixName), (std::vector<std::string>{"QL_Matrix.zblib", "ComplexMatrix.ctl"}));
    // Both handles are used again after the table is disposed of, so they must keep their
    // descriptors alive without it.
    TDR const real(GetBuiltInTD(637).GetTDImpPtr(), 1);
    TDR const complex(GetBuiltInTD(638).GetTDImpPtr(), 1);
    EXPECT_TRUE(real.GetTDImpPtr()->IsRealMatrixTypedef());
    EXPECT_FALSE(real.GetTDImpPtr()->IsComplexMatrixTypedef());
    EXPECT_TRUE(complex.GetTDImpPtr()->IsComplexMatrixTypedef());
    EXPECT_FALSE(complex.GetTDImpPtr()->IsRealMatrixTypedef());
    EXPECT_EQ(TDRArray(real.GetTDImpPtr(), 1).GetNumDims(), 2);
    // Recognition depends on the two global path lists as well as on the descriptor: once disposal
    // empties them, the very same descriptors no longer count as matrix typedefs.
    DisposeTDTable();
    EXPECT_EQ(gRealMatrixName.Count(), 0);
    EXPECT_EQ(gComplexMatrixName.Count(), 0);
    EXPECT_FALSE(real.GetTDImpPtr()->IsRealMatrixTypedef());
    EXPECT_FALSE(complex.GetTDImpPtr()->IsComplexMatrixTypedef());
}

TEST_F(TDTableLateEntriesTest, EventDataTypesBeginWithTheEventRecord) {
    TDRCluster const record(GetBuiltInEventTD(0).GetTDImpPtr(), 1);
    ASSERT_EQ(record.GetNumElts(), 12);
    // Twelve fields of 4 bytes make 48, with no padding: the last one starts at 44.
    EXPECT_EQ(GetBuiltInEventTD(0).DataSizeCore(0), 48);
    for (uint32_t i = 0; i < 12; ++i) {
        EXPECT_EQ(record.GetEltOffset(i, 0), static_cast<int32_t>(4 * i)) << i;
        EXPECT_EQ(record.GetEltTD(i).GetTypeCode(), i == 9 || i == 10 ? 0x07 : 0x03) << i;
    }
    // Slot 0 is the record itself and passes trivially; the other slots are measured against it
    // and may add fields after the twelve.
    for (int32_t slot = 0; slot < kEventTDTableSize; ++slot) {
        TDR const td = GetBuiltInEventTD(slot);
        ASSERT_EQ(td.GetTypeCode(), 0x50) << slot;
        EXPECT_FALSE(td.HasName()) << slot;
        TDRCluster const fields(td.GetTDImpPtr(), 1);
        // Fatal, because the loop below indexes the first twelve elements.
        ASSERT_GE(fields.GetNumElts(), 12) << slot;
        for (uint32_t i = 0; i < 12; ++i) {
            EXPECT_EQ(fields.GetEltTD(i), record.GetEltTD(i)) << slot << " " << i;
            // Equal types at equal offsets are both needed if the first 48 bytes of an event's
            // data are to be read as the record, whatever its slot.
            EXPECT_EQ(fields.GetEltOffset(i, 0), static_cast<int32_t>(4 * i)) << slot << " " << i;
        }
        // Names are quoted in the printed form; only slot 18 has any.
        std::string const printed = TDNotationPrinter(td).Text();
        EXPECT_EQ(printed.find('"') != std::string::npos, slot == 18) << slot << ": " << printed;
    }
    // Pairs a slot with the class expected of its last element, which is found by count because
    // the number of fields varies.
    for (auto [slot, classId] : {std::pair{6, 36}, {7, 36}, {27, 6}, {28, 6}}) {
        TDRMultiContainer const fields(GetBuiltInEventTD(slot).GetTDImpPtr(), 1);
        TDR const last = fields.GetEltTD(static_cast<uint32_t>(fields.GetNumElts() - 1));
        EXPECT_EQ(ClassOf(last), classId) << slot;
        EXPECT_FALSE(last.HasName()) << slot;
    }
    // Slot 16's two inner clusters, built apart, are one descriptor.
    TDRMultiContainer const slot16(GetBuiltInEventTD(16).GetTDImpPtr(), 1);
    // Twelve record fields plus four of its own, which puts the two clusters at 14 and 15.
    ASSERT_EQ(slot16.GetNumElts(), 16);
    EXPECT_EQ(slot16.GetEltTD(14), slot16.GetEltTD(15));
}

// The allocation count of a start-up: the least n at which an injected
// failure no longer strikes.
int32_t AllocationsOfStartUp() {
    int32_t low = 1;
    int32_t high = 1;
    // One complete trial: arm a failure at allocation n, start up, disarm, dispose. Disposing each
    // time makes the next trial begin without a table, so the trials can be compared. Just
    // mFullErr counts as the failure having struck.
    auto const fails = [](int32_t n) {
        TDTableInjectAllocFailure(n);
        MgErr const err = InitTDTable();
        TDTableInjectAllocFailure(0);
        DisposeTDTable();
        return err == mFullErr;
    };
    // Doubles until a start-up survives, which gives the search an upper bound without knowing the
    // count beforehand.
    while (fails(high))
        high *= 2;
    // Each n below `low` fails and `high` survives. With five allocations the doubling stops at 8,
    // then the tries at 4, 6 and 5 move the bounds to 5..8, 5..6 and 6..6, and the result is 5.
    while (low < high) {
        int32_t const mid = low + (high - low) / 2;
        if (fails(mid))
            low = mid + 1;
        else
            high = mid;
    }
    // `low` is the first n beyond the last allocation, so the count is one less.
    return low - 1;
}

// A failure in each builder in turn: 2, the tables gone and no reference
// left behind on the descriptors the builders shared.
TEST(TDTableLateEntriesFailureTest, MemoryRunningOutInEachBuilderLeavesNothing) {
    EngineTDServices services;
    CapturedReports reports;
    std::string const file(TDTableDataText());
    // Neighbouring values bracket one builder: the allocations of builder b run from ends[b - 1] +
    // 1 to ends[b].
    std::vector<int32_t> ends = {2};
    for (char const* next : {"section InitTDTable2", "section InitTDTable3", "section InitTDTable4",
                             "section InitTDTable5", "section InitEventTDTable"}) {
        size_t const at = file.find(next);
        ASSERT_NE(at, std::string::npos) << next;
        // Cutting the text just before the next section leaves the earlier builders their entries,
        // so the count taken from it marks where they end.
        std::string const text = file.substr(0, at);
        SetTDTableDataText(text);
        ends.push_back(AllocationsOfStartUp());
        // Cleared within the same pass, while `text` still exists and before the next count.
        SetTDTableDataText({});
    }
    ends.push_back(AllocationsOfStartUp());
    TDR const int32{TDRInt32()};
    // Taken while no table stands, so it is the baseline: a reference left behind by a failed
    // start-up would raise the count above it.
    uint32_t const held = int32.GetTDImpPtr()->GetRefCount();
    for (size_t b = 1; b < ends.size(); ++b) {
        // Each builder must allocate at least once, or there would be no point inside it to fail
        // at.
        ASSERT_LT(ends[b - 1], ends[b]) << "builder " << b;
        // Picks an allocation near the middle of the builder. For bounds 10 and 20 it is 10 + 5 +
        // 1 = 16; for 10 and 11 it is 11, so it stays inside even when there is a single
        // allocation.
        int32_t const inside = ends[b - 1] + (ends[b] - ends[b - 1]) / 2 + 1;
        TDTableInjectAllocFailure(inside);
        EXPECT_EQ(InitTDTable(), mFullErr) << "builder " << b;
        // Disarmed before the checks, so that nothing they or the next pass allocate is hit.
        TDTableInjectAllocFailure(0);
        EXPECT_FALSE(IsTDTableAllocated());
        EXPECT_EQ(gRealMatrixName.Count(), 0);
        EXPECT_EQ(int32.GetTDImpPtr()->GetRefCount(), held) << "builder " << b;
    }
    // After all the failed attempts an ordinary start-up must still succeed, which shows that they
    // left no state in its way.
    EXPECT_EQ(InitTDTable(), mgNoErr);
    DisposeTDTable();
}

}  // namespace ZB_FILE_LOCAL
