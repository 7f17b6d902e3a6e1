/*
 * Takes one attribute bag through setting, replacing, removing, lookup, copying and swapping.
 * Changes are observed from outside, by counting warnings in the captured reports, so a table of
 * steps can tell a stored change from one ignored as equal. Keys and values come from small owning
 * structs that free their handles at the end of a test, while the pointers given out by FindValue
 * and GetNth are treated as borrowed and are not freed here.
 */
#include "project/library/LibraryAttributeBag.h"

#include <gtest/gtest.h>

#include <cstring>
#include <string>

#include "LibraryTestSupport.h"
#include "data/core/DataBuiltInTDs.h"
#include "data/variant/ZbVariant.h"
#include "manager/memory/MemoryManager.h"
#include "manager/text/StringLStr.h"
#include "support/CapturedReports.h"

namespace ZB_FILE_LOCAL {

// Owns one string handle. The null initializer of h runs before the constructor body, so
// LStrFromPtr starts from a null handle.
struct Key {
    explicit Key(char const* text) { EXPECT_EQ(LStrFromPtr(&h, static_cast<int32_t>(std::strlen(text)), text), 0); }
    ~Key() { DSDisposeHandle(reinterpret_cast<UHandle>(h)); }
    LStrHandle h = nullptr;
};

// Owns a variant holding one int32. GetValue is given the address of v as its output, and the
// destructor destroys whatever v points to by then.
struct Int {
    explicit Int(int32_t n) : v(NewZbVariant()) {
        EXPECT_EQ(v->SetContents(&n, DataBuiltInTD(kBuiltInInt32), 1, 0, 0), mgNoErr);
    }
    ~Int() { ZbVariantDestroy(v); }
    ZbVariant* v;
};

// The length is tested first, so a handle of length 0 is not dereferenced.
std::string Str(LStrHandle h) {
    return LHStrLen(h) ? std::string(reinterpret_cast<char const*>(LStrBuf(*h)), LHStrLen(h)) : std::string();
}

// A bag without an owner: each notified change reports "failed".
class LibraryAttributeBagTest : public LibraryTest {
protected:
    std::size_t Notices() const {
        std::size_t n = 0;
        // The test yields 0 or 1, which is added. The total runs from the start of the test, so
        // expectations are running totals and not counts per step.
        for (CapturedReport const& r : reports.all())
            n += r.text == "failed" && r.level == kDWarn;
        return n;
    }
    // Declared before bag, so it is built first and destroyed last and is in place for the bag's
    // whole life.
    CapturedReports reports;
    LibraryAttributeBag bag;
};

TEST_F(LibraryAttributeBagTest, SetReplaceRemoveAndTheirNotices) {
    Key a("a"), upper("A"), missing("zz");
    Int one(1), two(2);
    // The rows build on each other, so their order matters; count and notices are totals after the
    // step. Setting the same value with flags 1 instead of 0 keeps count at 1 but raises notices
    // from 1 to 2. A null value asks for removal.
    struct Step {
        char const* name;
        LStrHandle key;
        ZbVariant const* value;
        int32_t flags;
        MgErr expected;
        int32_t count;
        std::size_t notices;
    } const steps[] = {
        {"add", a.h, one.v, 0, 0, 1, 1},
        {"equal value, equal flags", a.h, one.v, 0, 0, 1, 1},
        {"equal value, other flags", a.h, one.v, 1, 0, 1, 2},
        {"other value", a.h, two.v, 1, 0, 1, 3},
        {"key differing in case", upper.h, one.v, 0, 0, 2, 4},
        {"remove a missing key", missing.h, nullptr, 0, 90, 2, 4},
        {"remove a present key", a.h, nullptr, 0, 0, 1, 5},
    };
    for (Step const& s : steps) {
        EXPECT_EQ(bag.SetAttribute(s.key, s.value, s.flags), s.expected) << s.name;
        EXPECT_EQ(bag.Count(), s.count) << s.name;
        EXPECT_EQ(Notices(), s.notices) << s.name;
    }
    // Just "A" is left after the table, at index 0, because keys that differ in case are separate
    // entries.
    EXPECT_EQ(bag.IndexOf(a.h), -1);
    EXPECT_EQ(bag.IndexOf(upper.h), 0);
    // A missing key gives 1 here, while SetAttribute with a null value gave 90 for the same miss.
    EXPECT_EQ(bag.RemoveAttribute(missing.h), 1);
    EXPECT_EQ(bag.RemoveAttribute(upper.h), 0);
    EXPECT_EQ(Notices(), 6u);
    // The bag is already empty, so clearing it adds no notice to the five from the table and the
    // one from the removal.
    EXPECT_EQ(bag.ClearAttributes(), 0);
    EXPECT_EQ(Notices(), 6u);
}

TEST_F(LibraryAttributeBagTest, LookupsAndNth) {
    Key a("a"), missing("zz");
    Int seven(7);
    ASSERT_EQ(bag.SetAttribute(a.h, seven.v, 1), 0);
    ZbVariant* found = nullptr;
    int32_t flags = -1;
    EXPECT_EQ(bag.FindValue(a.h, &found, &flags), 0);
    EXPECT_EQ(ZbVariantCompare(found, seven.v), 0);
    EXPECT_EQ(flags, 1);
    // Both outputs still hold the earlier hit, so null and 0 prove that a miss overwrites them.
    EXPECT_EQ(bag.FindValue(missing.h, &found, &flags), 90);
    EXPECT_EQ(found, nullptr);
    EXPECT_EQ(flags, 0);

    // Starts at 0 so that the 7 must have come from GetValue; on a miss the same variant is
    // emptied.
    Int copy(0);
    EXPECT_EQ(bag.GetValue(a.h, &copy.v, &flags), 0);
    EXPECT_EQ(ZbVariantCompare(copy.v, seven.v), 0);
    EXPECT_EQ(bag.GetValue(missing.h, &copy.v, &flags), 90);
    EXPECT_TRUE(ZbVariantIsEmpty(copy.v));

    LStrHandle key = nullptr;
    EXPECT_TRUE(bag.GetNth(0, &found, &key, &flags));
    EXPECT_EQ(Str(key), "a");
    // Valid indexes run from 0 to Count() - 1; with one entry, both -1 and 1 are refused.
    EXPECT_FALSE(bag.GetNth(-1, &found, &key, &flags));
    EXPECT_FALSE(bag.GetNth(bag.Count(), &found, &key, &flags));

    LStrArrayHandle keys = nullptr;
    ASSERT_EQ(bag.GetKeys(&keys), 0);
    ASSERT_NE(keys, nullptr);
    EXPECT_EQ((*keys)->dimSize, 1);
    EXPECT_EQ(Str((*keys)->elt[0]), "a");
    LStrArraySetSize(&keys, 0);
}

TEST_F(LibraryAttributeBagTest, TypedAccessors) {
    ASSERT_EQ(bag.SetStringAttribute("name", "Motor", 1), 0);
    ASSERT_EQ(bag.SetI32Attribute("count", 4, 0), 0);
    LStrHandle out = nullptr;
    ASSERT_EQ(LStrFromPtr(&out, 3, "old"), 0);
    EXPECT_EQ(bag.GetStringAttribute("name", &out), 0);
    EXPECT_EQ(Str(out), "Motor");
    // An attribute of another type gives 1, a missing one 90, and both empty the caller's string.
    EXPECT_EQ(bag.GetStringAttribute("count", &out), 1);
    EXPECT_EQ(Str(out), "");
    // Filled again because the call before emptied it; otherwise an untouched string would pass
    // the next check too.
    ASSERT_EQ(LStrFromPtr(&out, 3, "old"), 0);
    EXPECT_EQ(bag.GetStringAttribute("missing", &out), 90);
    EXPECT_EQ(Str(out), "");
    EXPECT_EQ(bag.GetStringAttribute("name", nullptr), 0);
    DSDisposeHandle(reinterpret_cast<UHandle>(out));
}

TEST_F(LibraryAttributeBagTest, CopyIsDeepAndSwapExchanges) {
    ASSERT_EQ(bag.SetStringAttribute("name", "Motor", 1), 0);
    ASSERT_EQ(bag.SetI32Attribute("count", 4, 0), 0);
    LibraryAttributeBag copy(bag);
    ASSERT_EQ(copy.Count(), 2);
    ZbVariant *mine = nullptr, *theirs = nullptr;
    LStrHandle myKey = nullptr, theirKey = nullptr;
    int32_t myFlags = 0, theirFlags = 0;
    // Comparing by index also proves that the copy keeps the order of the entries.
    for (int32_t i = 0; i < 2; ++i) {
        ASSERT_TRUE(bag.GetNth(i, &mine, &myKey, &myFlags));
        ASSERT_TRUE(copy.GetNth(i, &theirs, &theirKey, &theirFlags));
        EXPECT_NE(mine, theirs);
        EXPECT_NE(myKey, theirKey);
        EXPECT_EQ(Str(myKey), Str(theirKey));
        EXPECT_EQ(ZbVariantCompare(mine, theirs), 0);
        EXPECT_EQ(myFlags, theirFlags);
    }
    // Emptying the source shows that the copy does not depend on its entries.
    ASSERT_EQ(bag.ClearAttributes(), 0);
    EXPECT_EQ(copy.Count(), 2);
    LStrHandle out = nullptr;
    EXPECT_EQ(copy.GetStringAttribute("name", &out), 0);
    EXPECT_EQ(Str(out), "Motor");
    DSDisposeHandle(reinterpret_cast<UHandle>(out));

    bag.Swap(copy);
    EXPECT_EQ(bag.Count(), 2);
    EXPECT_EQ(copy.Count(), 0);

    // A copy that runs out of memory is left empty.
    MemInjectAllocFailures(1);
    // After the swap the bag holds two entries, so a count of 0 comes from the failed allocation
    // and not from an empty source.
    LibraryAttributeBag starved(bag);
    MemInjectAllocFailures(0);
    EXPECT_EQ(starved.Count(), 0);
}

}  // namespace ZB_FILE_LOCAL
