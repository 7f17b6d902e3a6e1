// The simple refnum base and the pattern of one kind, and the descriptor
// factory's dispatch of code 0x70 by kind to the kind's class.
#include <gtest/gtest.h>

#include <vector>

#include "support/CapturedReports.h"
#include "typedesc/core/descriptor/TypeManagerObjects.h"
#include "typedesc/refnum/TDSimpleRefnum.h"
#include "typedesc/support/FlatTestSupport.h"
#include "typedesc/support/NumericTestSupport.h"
#include "typedesc/support/RefnumTestKinds.h"

namespace ZB_FILE_LOCAL {

using namespace flat;

// Find looks up by value, but the result is compared by address. An identity that merely equals an
// interned one therefore gives false, which ABlankInstanceCarriesAFreshIdentityOfItsKind relies
// on.
bool InDictionary(TDOMIdImp const* id) {
    return gRIDoDictionary.Find(*id).get() == id;
}

class TDSimpleRefnumTest : public testing::Test {
protected:
    // A member, so the test kinds stay in place from before the test body until after it.
    ScopedSimpleTestKinds const m_kinds;
};

TEST_F(TDSimpleRefnumTest, AKindByItsNumberIsSixFlatBytes) {
    TDRTestOccurrenceRefnum const occurrence;
    ASSERT_FALSE(occurrence.IsEmpty());
    EXPECT_EQ(occurrence.GetRIDoKind(), 4);
    EXPECT_TRUE(occurrence.IsOccurrenceRef());
    EXPECT_TRUE(occurrence.IsRefnum());
    EXPECT_EQ(FlatOf(occurrence), Bytes({0x00, 0x06, 0x00, 0x70, 0x00, 0x04}));
    EXPECT_EQ(occurrence.DataSizeCore(0), 4);
    // An offset of 1 moves up to 4, the next multiple of the data size.
    EXPECT_EQ(occurrence.AlignDatumCore(1, 0), 4);
    EXPECT_EQ(occurrence.DefinedType(0), 1);
    // The bytes start out nonzero, so that only a real write by InflateDefData can make them zero.
    // The OR of all four is 0 only if each of them is.
    uint8_t datum[4] = {1, 2, 3, 4};
    EXPECT_EQ(occurrence.InflateDefData(datum, 0), mgNoErr);
    EXPECT_EQ(datum[0] | datum[1] | datum[2] | datum[3], 0);
    // Its identity is the interned basic identity of the kind.
    TDOMIdImp const* const rido = AsRefnumImp(occurrence.GetTDImpPtr().get())->GetRIDo().get();
    EXPECT_TRUE(rido->IsBasicRIDo());
    EXPECT_TRUE(InDictionary(rido));
}

TEST_F(TDSimpleRefnumTest, NamesDecideInterningButNotSortingOrComparison) {
    TDRTestOccurrenceRefnum const a(U("a"));
    TDRTestOccurrenceRefnum const a2(U("a"));
    TDRTestOccurrenceRefnum const b(U("b"));
    EXPECT_EQ(a, a2);
    EXPECT_FALSE(a == b);
    TDRefnumImp const* const ra = AsRefnumImp(a.GetTDImpPtr().get());
    TDRefnumImp const* const rb = AsRefnumImp(b.GetTDImpPtr().get());
    // The names "a" and "b" make two interned descriptors, yet sorting and both comparisons treat
    // them as equal. Code that needs to tell names apart has to compare the descriptors
    // themselves.
    EXPECT_EQ(ra->CompareForSorting(rb), 0);
    EXPECT_EQ(ra->RefnumCmpTD(rb, 0), 0);
    EXPECT_EQ(a.CmpTD(b, 0), 0);
    EXPECT_EQ(ra->GetRIDo().get(), rb->GetRIDo().get()) << "one basic identity of the kind";
    // Another simple kind sorts by kind.
    EXPECT_LT(ra->CompareForSorting(TDRTestTCPRefnum().GetTDImpPtr().get()), 0);
}

TEST_F(TDSimpleRefnumTest, TheFactoryDispatchesCode0x70ByKindAndKeepsTypedefsAndNames) {
    // The name is the outermost wrapper, then the typedef, then the refnum of kind 4. The factory
    // has to look through both to find the kind and still keep them for the flat form below.
    Bytes const wrapped = Named(Typedef(Refnum(4), 7, "occ.ctl"), "n");
    TDR const read = FromFlat(wrapped);
    ASSERT_FALSE(read.IsEmpty());
    EXPECT_NE(dynamic_cast<TDTestOccurrenceRefnumImp const*>(read.GetTDImpPtr().get()), nullptr);
    EXPECT_TRUE(read.HasTypedef());
    EXPECT_EQ(read.GetTypedefAttribute().GetValue(), 7u);
    EXPECT_TRUE(read.HasName());
    EXPECT_EQ(read.GetTDImpPtr()->GetRIDoKind(), 4);
    EXPECT_EQ(FlatOf(read), wrapped);
    // The handle's own flat constructor: only its kind behind the wrappers.
    EXPECT_EQ(TDRTestOccurrenceRefnum(It(const_cast<Bytes&>(wrapped)), 0), read);
    // A well-formed refnum of the neighbouring kind: the handle of kind 4 stays empty and that of
    // kind 5 takes the same bytes.
    Bytes tcp = Refnum(5);
    EXPECT_TRUE(TDRTestOccurrenceRefnum(It(tcp), 0).IsEmpty());
    EXPECT_FALSE(TDRTestTCPRefnum(It(tcp), 0).IsEmpty());
    // Too short for the kind.
    EXPECT_TRUE(FromFlat({0x00, 0x05, 0x00, 0x70, 0x00}).IsEmpty());
}

TEST_F(TDSimpleRefnumTest, TheFactoryRefusesRefnumKindsWithoutDescriptors) {
    for (uint16_t kind : {6, 10, 12, 22, 26, 28, 30, 32, 35, 36, 0x7FFF, 0xFFFF}) {
        // Made anew in each round, so that the count of 1 is for this kind alone.
        CapturedReports reports;
        EXPECT_TRUE(FromFlat(Refnum(kind)).IsEmpty()) << kind;
        ASSERT_EQ(reports.count(), 1u) << kind;
        // The message shows the kind as a signed 16-bit number: 0xFFFF appears as -1, while 0x7FFF
        // stays 32767.
        int32_t const shown = static_cast<int16_t>(kind);
        EXPECT_EQ(reports.last().text, "ConstructEltTD(): refnum kind " + std::to_string(shown) + " is invalid.");
        EXPECT_EQ(reports.last().level, kDWarnInternal);
    }
}

TEST_F(TDSimpleRefnumTest, TheSavedFormReadsBackAsTheSameDescriptor) {
    // A default, a named one, one behind a typedef and a second class of simple refnum. Since a
    // name makes a descriptor unequal, a name lost in saving would show in the loop below.
    std::vector<TDR> const tds = {TDRTestOccurrenceRefnum(), TDRTestOccurrenceRefnum(U("named")),
                                  FromFlat(Typedef(Refnum(5), 3, "t.ctl")), TDRTestVOXLFileRefnum()};
    std::vector<TDR> back;
    ASSERT_EQ(TypesOf(SavedOf(tds), &back), mgNoErr);
    // Stops the test on a short result, which the loop would otherwise index past its end.
    ASSERT_EQ(back.size(), tds.size());
    for (size_t i = 0; i < tds.size(); ++i)
        EXPECT_EQ(back[i], tds[i]) << i;
}

TEST_F(TDSimpleRefnumTest, HandlesKeepCheckedInOrPrivateDescriptorsOfTheirKind) {
    TDRTestOccurrenceRefnum const interned;
    TDWTestOccurrenceRefnum const own;
    TDWTestOccurrenceRefnum const other;
    EXPECT_NE(own.GetTDImpPtr().get(), other.GetTDImpPtr().get());
    EXPECT_FALSE(own.GetTDImpPtr()->IsCheckedIn());
    // Checking in a private default descriptor leads to the interned one that the default read
    // handle holds.
    EXPECT_EQ(TDR(own.CheckIn()), interned);
    EXPECT_FALSE(interned.Clone().GetTDImpPtr()->IsCheckedIn());
    // What the read handles keep: the simple column is for the base handle, the occurrence column
    // for the handle of one kind. They differ only in the last row, because the base handle takes
    // any simple kind, while the other takes kind 4 alone.
    struct Case {
        char const* what;
        TDImpPtr td;
        int32_t keep;
        bool simple;
        bool occurrence;
    } const cases[] = {
        {"interned", interned.GetTDImpPtr(), 1, true, true},
        {"keep 0", interned.GetTDImpPtr(), 0, false, false},
        {"private", own.GetTDImpPtr(), 1, false, false},
        {"null", TDImpPtr(), 1, false, false},
        {"another kind", TDRTestTCPRefnum().GetTDImpPtr(), 1, true, false},
    };
    for (Case const& c : cases) {
        EXPECT_EQ(!TDRSimpleRefnum(c.td, c.keep).IsEmpty(), c.simple) << c.what;
        EXPECT_EQ(!TDRTestOccurrenceRefnum(c.td, c.keep).IsEmpty(), c.occurrence) << c.what;
    }
    EXPECT_FALSE(TDWSimpleRefnum(own.GetTDImpPtr(), 1).IsEmpty());
    EXPECT_FALSE(TDWTestOccurrenceRefnum(own.GetTDImpPtr(), 1).IsEmpty());
    // The reverse of the table: a writable handle refuses an interned descriptor of its own kind.
    EXPECT_TRUE(TDWTestOccurrenceRefnum(interned.GetTDImpPtr(), 1).IsEmpty());
}

TEST_F(TDSimpleRefnumTest, ABlankInstanceCarriesAFreshIdentityOfItsKind) {
    TDRTestTCPRefnum const tcp;
    TDImpPtr const blank = tcp.GetTDImpPtr()->NewInstance();
    TDOMIdImpPtr const rido = AsRefnumImp(blank.get())->GetRIDo();
    // The identity is dereferenced from here on, so a null one has to end the test.
    ASSERT_TRUE(rido);
    EXPECT_EQ(rido->GetRIDoKind(), 5);
    // A default descriptor shares the interned identity of its kind, but a blank instance has one
    // of its own. The kind is the same, and only the address tells them apart.
    EXPECT_FALSE(InDictionary(rido.get()));
    EXPECT_FALSE(blank->HasName());
    EXPECT_FALSE(blank->IsCheckedIn());
}

}  // namespace ZB_FILE_LOCAL
