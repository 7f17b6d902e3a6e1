/*
 * Checks the enumeration attribute, an ordered list of strings of at most 255 bytes each. The
 * tests take it through its flat form inside a descriptor, its saved form in a stream, its hash,
 * its comparisons and its editing calls. Writable handles build and edit a private list, and
 * turning one into a read-only handle makes equal lists compare equal. Damaged input is expected
 * to end the list early and not to be read past its end.
 */
#include <gtest/gtest.h>

#include <string>

#include "support/CapturedReports.h"
#include "typedesc/core/descriptor/TDEnum.h"
#include "typedesc/core/descriptor/TDUtility.h"
#include "typedesc/support/AttributeTestSupport.h"

namespace ZB_FILE_LOCAL {

// Builds a writable list in the order given; the tests below depend on that order for indices,
// hashes and comparisons.
TDWEnum Items(std::initializer_list<char const*> texts) {
    TDWEnum e;
    for (char const* t : texts)
        e << t;
    return e;
}

TEST(TDEnumImpTest, FlatFormOfOnOff) {
    TDWEnum e = Items({"On", "Off"});
    // The count takes 2 bytes, "On" 3 and "Off" 4 with their length bytes. That makes 9, padded to
    // 10.
    EXPECT_EQ(e.GetImp()->GetFlatTDSize(0), 10u);
    Bytes flat = FlatHeader(4 + 10, 0x15);
    // Fills in the body behind a header that is already there, so the buffer must have its full 14
    // bytes before the call.
    e.GetImp()->MakeFlatTD(It(flat), 0);
    Bytes const expected = {0x00, 0x0E, 0x00, 0x15, 0x00, 0x02, 0x02, 0x4F, 0x6E, 0x03, 0x4F, 0x66, 0x66, 0x00};
    EXPECT_EQ(flat, expected);

    TDEnumImp back(It(flat));
    ASSERT_EQ(back.GetNumItems(), 2);
    EXPECT_EQ(Text(back.GetItem(0)), "On");
    EXPECT_EQ(Text(back.GetItem(1)), "Off");
    EXPECT_TRUE(back.IsSameAs(*e.GetImp()));
}

TEST(TDEnumImpTest, FlatReaderStepsOverTypedefWrappers) {
    Bytes const inner = {0x00, 0x09, 0x00, 0x16, 0x00, 0x01, 0x02, 'o', 'k'};
    Bytes flat = {0x00, 0x00, 0x00, 0xF1, 0, 0, 0, 0, 0x01, 'x'};
    flat.insert(flat.end(), inner.begin(), inner.end());
    // The size word of the wrapper covers itself and the inner descriptor, 10 + 9 = 19 bytes, so
    // it can be set only after the two are joined.
    flat[1] = static_cast<uint8_t>(flat.size());
    TDEnumImp e(It(flat));
    ASSERT_EQ(e.GetNumItems(), 1);
    EXPECT_EQ(Text(e.GetItem(0)), "ok");
}

TEST(TDEnumImpTest, FlatReaderStaysInsideTheDescriptor) {
    // Three items claimed, one there; then a descriptor shorter than claimed.
    Bytes shortItems = {0x00, 0x0A, 0x00, 0x15, 0x00, 0x03, 0x02, 'a', 'b', 0x09};
    TDEnumImp e(It(shortItems));
    // The second item claims 9 bytes at the very end of the descriptor, so reading stops and keeps
    // the one whole item.
    ASSERT_EQ(e.GetNumItems(), 1);
    EXPECT_EQ(Text(e.GetItem(0)), "ab");
    Bytes negative = {0x00, 0x08, 0x00, 0x15, 0xFF, 0xFF, 0x01, 'a'};
    // A count of 0xFFFF is read as -1 and gives no items, although one item follows.
    EXPECT_EQ(TDEnumImp(It(negative)).GetNumItems(), 0);
    Bytes truncated = {0x00, 0x40, 0x00, 0x15, 0x00, 0x01, 0x01, 'a'};
    // The size word claims 64 bytes where 8 exist. The whole descriptor is refused, including the
    // item that is there.
    EXPECT_EQ(TDEnumImp(It(truncated)).GetNumItems(), 0);
    EXPECT_EQ(TDEnumImp(TDIter()).GetNumItems(), 0);
}

TEST(TDEnumImpTest, EmptyEnumeration) {
    TDEnumImp e;
    EXPECT_EQ(e.GetFlatTDSize(0), 2u);
    int32_t claimed = 0;
    // Only the zero count is written. Two bytes are already even, so no pad follows.
    EXPECT_EQ(SavedParts(e, &claimed), (Bytes{0x00, 0x00}));
    EXPECT_EQ(claimed, 2);
    EXPECT_EQ(e.GetHashValue(), 0u);
    EXPECT_EQ(e.GetItem(0), nullptr);
}

TEST(TDEnumImpTest, SavedFormRoundTrip) {
    TDWEnum e = Items({"On", "Off"});
    int32_t claimed = 0;
    Bytes saved = SavedParts(*e.GetImp(), &claimed);
    EXPECT_EQ(saved, (Bytes{0x00, 0x02, 0x02, 0x4F, 0x6E, 0x03, 0x4F, 0x66, 0x66, 0x00}));
    EXPECT_EQ(claimed, 10);
    TDEnumImp back;
    auto const read = ReadSavedParts(back, saved);
    EXPECT_EQ(read.err, mgNoErr);
    // All 10 bytes have to be consumed, the pad included, or whatever follows in the stream would
    // be read one byte off.
    EXPECT_EQ(read.in.GetBytesRead(), saved.size());
    EXPECT_TRUE(back.IsSameAs(*e.GetImp()));
    EXPECT_EQ(back.GetHashValue(), e.GetImp()->GetHashValue());
}

TEST(TDEnumImpTest, SavedReaderStopsAtTheEndOfTheInput) {
    // Claims 32767 items and holds one, so the loop has to end on the reader's error and not on
    // the count.
    Bytes const saved = {0x7F, 0xFF, 0x01, 'a'};
    TDEnumImp back;
    auto read = ReadSavedParts(back, saved);
    EXPECT_EQ(back.GetNumItems(), 1);
    EXPECT_NE(read.reader.GetError(), mgNoErr);
    // The items read so far are no attribute.
    EXPECT_NE(read.err, mgNoErr);
}

TEST(TDEnumImpTest, HashRotatesEachItemHash) {
    TDWEnum e = Items({"A", "AB"});
    // Each item's hash is added to the running value, and the sum is rotated left by the item's
    // position counted from 1. Moving an item therefore changes the result.
    uint32_t h = TDUtilityRotateLeft(HashCString("A"), 1);
    h = TDUtilityRotateLeft(h + HashCString("AB"), 2);
    EXPECT_EQ(e.GetImp()->GetHashValue(), h);
    e.AppendString("x");
    // The hash was already asked for above, so this also shows that an edit is reflected in the
    // next hash.
    EXPECT_EQ(e.GetImp()->GetHashValue(), TDUtilityRotateLeft(h + HashCString("x"), 3));
}

TEST(TDEnumImpTest, EditingIndicesAndErrors) {
    TDWEnum e = Items({"a", "b"});
    // An index equal to the number of items is allowed and appends. With three items, index 3
    // would be the last one accepted, so 4 fails.
    EXPECT_EQ(e.InsertString("end", 2), mgNoErr);
    EXPECT_EQ(Text(e.GetItem(2)), "end");
    EXPECT_EQ(e.InsertString("far", 4), mgArgErr);
    EXPECT_EQ(e.InsertString("neg", -1), mgArgErr);
    EXPECT_EQ(e.InsertString("first", 0), mgNoErr);
    EXPECT_EQ(Text(e.GetItem(0)), "first");
    // The list is now first, a, b, end. Replacing needs an existing item, so 4, which an insertion
    // would accept, is out of range here.
    EXPECT_EQ(e.SetString("x", 4), mgArgErr);
    EXPECT_EQ(e.SetString("B", 2), mgNoErr);
    EXPECT_EQ(Text(e.GetItem(2)), "B");
    EXPECT_EQ(e.AppendString(nullptr), mgArgErr);
    EXPECT_EQ(e.AppendPStr(nullptr), mgArgErr);
    EXPECT_EQ(e.RemoveItem(4), mgArgErr);
    EXPECT_EQ(e.RemoveItem(0), mgNoErr);
    EXPECT_EQ(e.GetNumItems(), 3);
    // Removing item 0 moves the others down: a, B, end.
    EXPECT_EQ(Text(e.GetItem(0)), "a");
    EXPECT_EQ(e.RemoveAll(), mgNoErr);
    EXPECT_EQ(e.GetNumItems(), 0);

    // A writable handle that holds no list: edits return 42, and reads give zero items or null.
    TDWEnum none{TDEnumImpPtr()};
    EXPECT_EQ(none.AppendString("x"), 42);
    EXPECT_EQ(none.AppendPStr(P("\1x")), 42);
    EXPECT_EQ(none.InsertString("x", 0), 42);
    EXPECT_EQ(none.SetString("x", 0), 42);
    EXPECT_EQ(none.RemoveItem(0), 42);
    EXPECT_EQ(none.RemoveAll(), 42);
    EXPECT_EQ(none.GetNumItems(), 0);
    EXPECT_EQ(none.GetItem(0), nullptr);
}

TEST(TDEnumImpTest, ItemsAreCutTo255Bytes) {
    std::string const longText(300, 'y');
    TDEnumImp e;
    EXPECT_EQ(e.AppendString(longText.c_str()), mgNoErr);
    // The length is held in one byte, so 300 characters are cut to 255 and not refused. The
    // overload that takes a length cuts in the same way.
    EXPECT_EQ(e.GetItem(0)[0], 255);
    EXPECT_EQ(e.AppendString(reinterpret_cast<unsigned char const*>(longText.data()), 300), mgNoErr);
    EXPECT_EQ(e.GetItem(1)[0], 255);
}

TEST(TDEnumImpTest, ItemsDifferIgnoresTheFirstItem) {
    TDWEnum abc = Items({"A", "B", "C"});
    // Only positions after the first that both lists have are compared. X for A is ignored, and a
    // shorter list such as A, B gives 0 because B matches. A null list counts as different.
    EXPECT_EQ(abc.GetImp()->ItemsDiffer(Items({"X", "B", "C"}).GetImp()), 0);
    EXPECT_EQ(abc.GetImp()->ItemsDiffer(Items({"A", "Y", "C"}).GetImp()), 1);
    EXPECT_EQ(abc.GetImp()->ItemsDiffer(Items({}).GetImp()), 0);
    EXPECT_EQ(abc.GetImp()->ItemsDiffer(Items({"Q"}).GetImp()), 0);
    EXPECT_EQ(abc.GetImp()->ItemsDiffer(Items({"A", "B"}).GetImp()), 0);
    EXPECT_EQ(abc.GetImp()->ItemsDiffer(nullptr), 1);
}

TEST(TDEnumImpTest, FindItemIsCaseSensitiveAndTakesTheFirst) {
    TDWEnum e = Items({"a", "b", "a", "B"});
    // "a" is at positions 0 and 2, and the lower one is returned. "B" is found at 3, not at 1
    // where "b" stands.
    EXPECT_EQ(e.GetImp()->FindItem(P("\1a")), 0);
    EXPECT_EQ(e.GetImp()->FindItem(P("\1B")), 3);
    EXPECT_EQ(e.GetImp()->FindItem(P("\1c")), -1);
    EXPECT_EQ(e.GetImp()->FindItem(nullptr), -1);
    EXPECT_EQ(TDEnumImp().FindItem(P("\1a")), -1);
}

TEST(TDEnumImpTest, OrderMattersForEqualityAndSorting) {
    TDWEnum ab = Items({"a", "b"});
    TDWEnum ba = Items({"b", "a"});
    EXPECT_FALSE(ab.GetImp()->IsSameAs(*ba.GetImp()));
    EXPECT_LT(ab.GetImp()->CompareForSorting(ba.GetImp()), 0);
    EXPECT_GT(ba.GetImp()->CompareForSorting(ab.GetImp()), 0);
    // One item sorts before two even though "z" comes after "a", so the number of items outweighs
    // the text here.
    EXPECT_LT(Items({"z"}).GetImp()->CompareForSorting(ab.GetImp()), 0);
    EXPECT_EQ(ab.GetImp()->CompareForSorting(Items({"a", "b"}).GetImp()), 0);
    EXPECT_FALSE(TDREnum(ab) == TDREnum(ba));
    EXPECT_EQ(TDREnum(ab), TDREnum(Items({"a", "b"})));
}

TEST(TDWEnumTest, AChainFailingEarlyReportsEachFailureAndStops) {
    TDWEnum e = Items({"keep"});
    CapturedReports reports;
    // The null string fails with 1. The rest of the chain then fails with 42, the code of a handle
    // without a list, so "b" and "c" do not reach e.
    e << nullptr << "b" << "c";
    EXPECT_EQ(e.GetNumItems(), 1);
    ASSERT_EQ(reports.count(), 3u);
    auto const all = reports.all();
    EXPECT_EQ(all[0].text, "TDWEnum::operator<<: AppendString failed (1)");
    EXPECT_EQ(all[1].text, "TDWEnum::operator<<: AppendString failed (42)");
    EXPECT_EQ(all[0].level, kDWarnInternal);
    EXPECT_EQ(all[0].file, "typedesc/TDAttributes");
}

TEST(TDEnumHandlesTest, DefaultsAndInterning) {
    TDREnum a, b;
    ASSERT_FALSE(a.IsNull());
    EXPECT_EQ(a, b);
    EXPECT_EQ(a.GetNumItems(), 0);
    TDWEnum w;
    ASSERT_FALSE(w.IsNull());
    EXPECT_FALSE(w.GetImp()->IsCheckedIn());
    EXPECT_EQ(TDREnum(w), a);
    TDWEnum fromR(a);
    // A writable handle made from a read-only one gets a list object of its own, so editing it
    // leaves the shared list alone.
    EXPECT_NE(fromR.GetImp(), a.GetImp());
    EXPECT_EQ(CloneEnum(nullptr), TDEnumImpPtr());
    TDREnum nullR{TDEnumImpPtr()};
    EXPECT_EQ(nullR.GetNumItems(), 0);
    EXPECT_EQ(nullR.GetItem(0), nullptr);
    EXPECT_FALSE(nullR.GetEnumImpPtr());
}

}  // namespace ZB_FILE_LOCAL
