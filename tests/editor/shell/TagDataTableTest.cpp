// Tagged data tables: names kept in their first order, values replaced in
// place, previous values handed back, tags, deletion and clearing.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "data/support/DataServicesScope.h"
#include "editor/shell/TagDataTable.h"
#include "support/LStrTestSupport.h"
#include "typedesc/numeric/TDIntegerHandles.h"

namespace ZB_FILE_LOCAL {

// Exercises the tagged table in memory, without saving or loading it. Values go in as variants
// built by Number and come out as variants that the caller owns, which the helpers turn back into
// plain numbers. Order is not read directly: Names rebuilds it from the indices that FindElement
// returns. Tests pass short-lived names and variants to SetElement, so they depend on the table
// copying both.
class TagDataTableTest : public ::testing::Test {
protected:
    // A variant holding the number.
    static ZbVariantPtr Number(int32_t n) {
        // The result owns the variant. Where a test passes Number(n).get(), the variant dies at
        // the end of that statement.
        ZbVariantPtr v(new ZbVariant);
        EXPECT_EQ(v->SetContents(&n, TDRInt32(), 0, 0, 0), mgNoErr);
        return v;
    }
    // The number a variant holds; -1 for none.
    static int32_t NumberOf(ZbVariant const* v) {
        int32_t n = -1;
        // A variant that cannot be read as an int32 also gives -1, so tests should not store -1 as
        // a value.
        return v && v->GetContents(&n, TDRInt32(), 0, 0) == mgNoErr ? n : -1;
    }
    static std::vector<std::string> Names(TagDataTable const& table, std::vector<std::string> const& candidates) {
        // The candidates must list every name in the table: an index beyond their number makes
        // at() throw. A candidate that is missing leaves an empty string in the result, which
        // fails the comparison.
        std::vector<std::string> inOrder(candidates.size());
        for (std::string const& name : candidates) {
            int32_t const i = table.FindElement(HeldLStr(name).get(), nullptr);
            if (i >= 0)
                inOrder.at(static_cast<size_t>(i)) = name;
        }
        return inOrder;
    }
    int32_t Get(TagDataTable const& table, std::string const& name, int32_t* found, int32_t* tag) {
        ZbVariant* v = nullptr;
        EXPECT_EQ(table.GetElement(HeldLStr(name).get(), found, tag, &v), mgNoErr);
        // GetElement hands over a variant of the caller's own; this holder frees it once the
        // number has been read.
        ZbVariantPtr const held(v);
        return NumberOf(v);
    }

    DataServicesScope m_services;
};

TEST_F(TagDataTableTest, ANameIsSetOnceAndReplacedInItsPlace) {
    TagDataTable table;
    EXPECT_TRUE(table.IsEmpty());
    int32_t const one = 1, two = 2;
    ASSERT_EQ(table.SetElement(HeldLStr("a").get(), &one, Number(10).get(), nullptr), mgNoErr);
    ASSERT_EQ(table.SetElement(HeldLStr("b").get(), nullptr, Number(20).get(), nullptr), mgNoErr);
    // The pointer starts out non-null, so the null seen after the call proves that SetElement set
    // it.
    ZbVariant* previous = Number(99).release();
    ASSERT_EQ(table.SetElement(HeldLStr("c").get(), &two, Number(30).get(), &previous), mgNoErr);
    EXPECT_EQ(previous, nullptr) << "a new name has no previous value";
    // No tag is given for a name that already has one. The value changes from 10 to 11 and the tag
    // stays 1, as the first row below expects.
    ASSERT_EQ(table.SetElement(HeldLStr("a").get(), nullptr, Number(11).get(), &previous), mgNoErr);
    EXPECT_EQ(NumberOf(previous), 10);
    ZbVariantDestroy(previous);
    EXPECT_EQ(Names(table, {"a", "b", "c"}), (std::vector<std::string>{"a", "b", "c"}));
    int32_t found = 0, tag = -5;
    struct Case {
        char const* name;
        int32_t value, found, tag;
    };
    // "b" was stored without a tag and reads as 0. "A" is not found, since names are
    // case-sensitive.
    for (Case const& c : {Case{"a", 11, 1, 1}, Case{"b", 20, 1, 0}, Case{"c", 30, 1, 2}, Case{"A", -1, 0, -5}}) {
        // Set again for each row, so that the tag of a missing name can be told from one left by
        // the row before.
        tag = -5;
        EXPECT_EQ(Get(table, c.name, &found, &tag), c.value) << c.name;
        EXPECT_EQ(found, c.found) << c.name;
        EXPECT_EQ(tag, c.tag) << c.name << ": a missing name leaves the tag alone";
    }
    ASSERT_EQ(table.SetElement(HeldLStr("b").get(), &two, Number(21).get(), nullptr), mgNoErr);
    EXPECT_EQ(Get(table, "b", &found, &tag), 21);
    EXPECT_EQ(tag, 2) << "a given tag replaces the old one";
    EXPECT_FALSE(table.IsEmpty());
}

TEST_F(TagDataTableTest, ValuesAreTheTablesOwnCopies) {
    TagDataTable table;
    ZbVariantPtr value = Number(7);
    ASSERT_EQ(table.SetElement(HeldLStr("n").get(), nullptr, value.get(), nullptr), mgNoErr);
    int32_t eight = 8;
    // The original is changed to 8 and then destroyed; the table must still answer 7.
    ASSERT_EQ(value->SetContents(&eight, TDRInt32(), 0, 0, 0), mgNoErr);
    value.reset();
    int32_t found = 0;
    EXPECT_EQ(Get(table, "n", &found, nullptr), 7);
    // The output is emptied first, found or not.
    ZbVariant* out = Number(5).release();
    EXPECT_EQ(table.GetElement(HeldLStr("x").get(), &found, nullptr, &out), mgNoErr);
    EXPECT_EQ(out, nullptr);
    EXPECT_EQ(found, 0);
    // A name stored without a value reads as empty.
    ASSERT_EQ(table.SetElement(HeldLStr("").get(), nullptr, nullptr, nullptr), mgNoErr);
    EXPECT_EQ(table.GetElement(HeldLStr("").get(), &found, nullptr, &out), mgNoErr);
    // Only the found flag separates a name stored without a value from a missing name, as both
    // give a null variant.
    EXPECT_EQ(found, 1) << "the empty name is a name";
    EXPECT_EQ(out, nullptr);
}

TEST_F(TagDataTableTest, TagsDeletionAndClearing) {
    TagDataTable table;
    EXPECT_EQ(table.Clear(), 0) << "never filled";
    // A null name is refused and adds nothing, unlike the empty name, which is an ordinary key.
    EXPECT_EQ(table.SetElement(nullptr, nullptr, Number(1).get(), nullptr), mgArgErr);
    EXPECT_EQ(table.FindElement(nullptr, nullptr), -1);
    EXPECT_TRUE(table.IsEmpty());
    // The values are the character codes of the names, so the deleted value can be compared with
    // 'b' below.
    for (char const* name : {"a", "b", "c"})
        ASSERT_EQ(table.SetElement(HeldLStr(name).get(), nullptr, Number(name[0]).get(), nullptr), mgNoErr);
    EXPECT_TRUE(table.SetTag(HeldLStr("b").get(), 4));
    EXPECT_FALSE(table.SetTag(HeldLStr("z").get(), 4));
    int32_t tag = 0;
    ZbVariant* value = nullptr;
    // The deleted element's tag and value pass to the caller, who must destroy the variant.
    EXPECT_TRUE(table.DeleteElement(HeldLStr("b").get(), &tag, &value));
    EXPECT_EQ(tag, 4);
    EXPECT_EQ(NumberOf(value), 'b');
    ZbVariantDestroy(value);
    EXPECT_FALSE(table.DeleteElement(HeldLStr("b").get(), nullptr, nullptr));
    // Deletion closes the gap: "c" moves from index 2 to 1. Had it kept index 2, at() in Names
    // would throw for two candidates.
    EXPECT_EQ(Names(table, {"a", "c"}), (std::vector<std::string>{"a", "c"}));
    EXPECT_TRUE(table.DeleteElement(HeldLStr("a").get(), nullptr, nullptr));
    // Only "c" is left at this point. Clear answers 0 when there was nothing to remove, as before
    // the first element and on the second call.
    EXPECT_EQ(table.Clear(), 1);
    EXPECT_TRUE(table.IsEmpty());
    EXPECT_EQ(table.Clear(), 0);
}

}  // namespace ZB_FILE_LOCAL
