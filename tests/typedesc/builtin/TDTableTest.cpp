// The built-in type table after start-up: its size, the entries the engine
// relies on, lookups out of range, disposal, and the failures of start-up.
#include <gtest/gtest.h>

#include <algorithm>
#include <set>
#include <string>

#include "manager/text/StringCPStr.h"
#include "support/CapturedReports.h"
#include "typedesc/builtin/TDNotationReader.h"
#include "typedesc/builtin/TDTable.h"
#include "typedesc/builtin/TDTableDataText.h"
#include "typedesc/builtin/TDTableTesting.h"
#include "typedesc/container/TDArray.h"
#include "typedesc/container/TDArrayHandles.h"
#include "typedesc/container/TDClusterHandles.h"
#include "typedesc/container/TDFunctionHandles.h"
#include "typedesc/core/descriptor/TDServices.h"
#include "typedesc/core/descriptor/TDTypedef.h"
#include "typedesc/numeric/TDIntegerHandles.h"
#include "typedesc/numeric/TDNumericHandles.h"
#include "typedesc/refnum/TDContainerRefnum.h"
#include "typedesc/refnum/TDZBObjRefnum.h"
#include "typedesc/string/TDStringHandles.h"
#include "typedesc/string/TDTagImp.h"
#include "typedesc/support/EngineTDServices.h"
#include "typedesc/support/TDTableTestSupport.h"

namespace ZB_FILE_LOCAL {

// Starts the built-in type table up and checks what it leaves behind. One fixture builds the table
// before each of its tests and disposes it afterwards; the other leaves start-up to the test,
// which first arms an allocation failure or swaps the notation text. Entries are read through
// GetBuiltInTD and GetBuiltInEventTD, wrapped in the handle class of their kind and compared field
// by field. The table, its text, the typedef dictionary and the two matrix names are global, so a
// test that changes them relies on disposal and teardown to put them back for the next one.
class TDTableTest : public testing::Test {
protected:
    // A fatal failure in SetUp skips the test body but not TearDown, so disposal also runs after a
    // start-up that failed.
    void SetUp() override { ASSERT_EQ(InitTDTable(), mgNoErr); }
    void TearDown() override { DisposeTDTable(); }
    // As a member it is constructed before SetUp and destroyed after TearDown, so it covers both
    // the start-up and the disposal.
    EngineTDServices m_services;
};

TEST_F(TDTableTest, TablesHoldTheirSlotsInPlace) {
    // Addresses are compared, not values: the entries must be contiguous from slot 0. The disposal
    // test below builds a vector from a pointer range over the table and depends on this.
    TDR const* const first = &GetBuiltInTD(0);
    for (int32_t i = 0; i < kTDTableSize; ++i)
        ASSERT_EQ(&GetBuiltInTD(i), first + i);
    TDR const* const event = &GetBuiltInEventTD(0);
    for (int32_t i = 0; i < kEventTDTableSize; ++i)
        ASSERT_EQ(&GetBuiltInEventTD(i), event + i);
    // kTDTableSize is the first index past the end and -1 the last before the start. Both must
    // give the one shared gNullTD itself, hence the comparison of addresses.
    for (int32_t outside : {-1, kTDTableSize, 100000})
        EXPECT_EQ(&GetBuiltInTD(outside), &gNullTD) << outside;
    for (int32_t outside : {-1, kEventTDTableSize})
        EXPECT_EQ(&GetBuiltInEventTD(outside), &gNullTD) << outside;
    // The lower layers reach the entries through their hook.
    ASSERT_NE(GetTDServices().builtInTD, nullptr);
    EXPECT_EQ(GetTDServices().builtInTD(15), GetBuiltInTD(15));
}

TEST_F(TDTableTest, NumericEntriesSitAtTheirTypeCodes) {
    // For these fifteen entries the index is the type code, so entry 3 is the plain Int32 of code
    // 0x03. Names, enums and units would make a different descriptor and must be absent.
    for (int32_t i = 0; i <= 14; ++i) {
        EXPECT_EQ(GetBuiltInTD(i).GetTypeCode(), i);
        EXPECT_FALSE(GetBuiltInTD(i).HasName()) << i;
        EXPECT_FALSE(GetBuiltInTD(i).HasEnum() || GetBuiltInTD(i).HasUnits()) << i;
    }
    // Pointers are compared, so these entries share the descriptor object of entry 0. Together
    // with entry 0 they are the four holders that the disposal test counts on.
    for (int32_t same : {17, 29, 118})
        EXPECT_EQ(Imp(same), Imp(0)) << same;
}

TEST_F(TDTableTest, StandardDescriptorsOfTheirCodes) {
    struct Case {
        int32_t entry;
        TDTypeCode code;
    };
    for (Case c : {Case{15, 0x30}, {16, 0x21}, {18, 0x50}, {19, 0x40}, {31, 0x32}, {33, 0x33}, {40, 0xF0},
                   {80, 0x37}}) {
        EXPECT_EQ(GetBuiltInTD(c.entry).GetTypeCode(), c.code) << c.entry;
        EXPECT_FALSE(GetBuiltInTD(c.entry).HasName()) << c.entry;
    }
    EXPECT_EQ(TDRString(GetBuiltInTD(15).GetTDImpPtr(), 1).GetSizeField(), -1);
    EXPECT_EQ(Elements(18).GetNumElts(), 0);
    EXPECT_EQ(Elements(40).GetNumElts(), 0);
    TDRArray const array19(GetBuiltInTD(19).GetTDImpPtr(), 1);
    EXPECT_EQ(array19.GetNumDims(), 1);
    EXPECT_EQ(array19.GetEltTD(), GetBuiltInTD(0));
    // The type code alone does not prove the class behind it. The cast gives null for any other
    // class, so the assertion has to come before the tag type is read.
    auto const* tag = dynamic_cast<TDTagBaseImp const*>(Imp(80));
    ASSERT_NE(tag, nullptr);
    EXPECT_EQ(tag->GetTagType(), 0);
}

TEST_F(TDTableTest, TheErrorClusterIsExact) {
    TDRMultiContainer const error = Elements(62);
    EXPECT_EQ(TableText(GetBuiltInTD(62).GetName()), "error IO");
    // Fatal, because the loop below reads elements 0 to 2 without asking again.
    ASSERT_EQ(error.GetNumElts(), 3);
    struct Elt {
        TDTypeCode code;
        char const* name;
    };
    // Matched by position as well as by name: a cluster with the right three elements in another
    // order fails.
    Elt const expected[] = {{0x21, "status"}, {0x03, "code"}, {0x30, "source"}};
    for (uint32_t i = 0; i < 3; ++i) {
        EXPECT_EQ(error.GetEltTD(i).GetTypeCode(), expected[i].code) << i;
        EXPECT_EQ(TableText(error.GetEltTD(i).GetName()), expected[i].name) << i;
    }
    // Asks the descriptor's own predicate too, so that the table entry and the rule for
    // recognizing an error cluster cannot drift apart.
    EXPECT_TRUE(GetBuiltInTD(62).IsErrorCluster(0));
}

TEST_F(TDTableTest, OneEnumOfOneEmptyItemAtThreeWidths) {
    TDEnumImp const* shared = nullptr;
    TDTypeCode code = 0x15;
    for (int32_t entry : {68, 69, 70}) {
        TDREnum const items = TDRNumeric(GetBuiltInTD(entry).GetTDImpPtr(), 1).GetEnum();
        ASSERT_EQ(items.GetNumItems(), 1) << entry;
        EXPECT_EQ(TableText(items.GetItem(0)), "");
        // The expected code moves on with the entry: 68 has 0x15, 69 has 0x16 and 70 has 0x17. The
        // macro evaluates its argument once, so the increment happens once per pass.
        EXPECT_EQ(GetBuiltInTD(entry).GetTypeCode(), code++) << entry;
        // The first pass stores the enum object of entry 68, and the later ones must find that
        // same object. Equal items in an object of their own would fail.
        if (!shared)
            shared = items.GetEnumImpPtr().get();
        EXPECT_EQ(items.GetEnumImpPtr().get(), shared) << entry;
    }
}

TEST_F(TDTableTest, ElementsNamedWithOneSpaceAreNamed) {
    for (int32_t entry : {24, 48}) {
        TDRMultiContainer const c = Elements(entry);
        // Without elements the loop below would check nothing and pass.
        ASSERT_GT(c.GetNumElts(), 0) << entry;
        for (int32_t i = 0; i < c.GetNumElts(); ++i)
            EXPECT_EQ(TableText(c.GetEltTD(static_cast<uint32_t>(i)).GetName()), " ") << entry << " " << i;
    }
    // The names take part in both comparisons: a cluster of unnamed elements must match entry 48
    // neither by the handle's operator nor by IsSameAs.
    TDWCluster unnamed;
    unnamed << TDWUInt32() << TDWUInt16();
    EXPECT_NE(TDR(unnamed), GetBuiltInTD(48));
    EXPECT_FALSE(TDR(unnamed).GetTDImpPtr()->IsSameAs(*GetBuiltInTD(48).GetTDImpPtr()));
}

TEST_F(TDTableTest, ExtendedFloatsCarryTheirUnits) {
    struct Case {
        int32_t entry;
        // Each pair is a base number and the value that GetUnit must give for it.
        std::vector<std::pair<int32_t, int32_t>> pairs;
    };
    Case const cases[] = {
        {54, {{2, -1}, {3, 2}, {4, 1}}}, {55, {{2, 1}, {5, 1}}},           {56, {{2, -1}, {3, 1}}},
        {57, {{2, -2}, {3, 3}, {4, -1}}}, {58, {{7, -1}}},                  {59, {{3, -1}}},
        {60, {{2, -2}, {3, 2}, {4, 1}, {6, -1}, {7, -1}}},
    };
    for (Case const& c : cases) {
        // Only the low four bits are compared, since a numeric with units has a higher bit set as
        // well: 0x1B masked with 0x0F gives 0x0B.
        EXPECT_EQ(GetBuiltInTD(c.entry).GetTypeCode() & 0x0F, 0x0B) << c.entry;
        TDRUnits const units = TDRNumeric(GetBuiltInTD(c.entry).GetTDImpPtr(), 1).GetUnits();
        ASSERT_TRUE(units.GetUnitsImpPtr()) << c.entry;
        // Bases missing from the list must read 0, so a stray unit fails too. For entry 58 only
        // base 7 gives -1, and the other eight give 0.
        for (int32_t base = 0; base <= 8; ++base) {
            auto const it = std::find_if(c.pairs.begin(), c.pairs.end(), [base](auto p) { return p.first == base; });
            EXPECT_EQ(units.GetUnit(base), it == c.pairs.end() ? 0 : it->second) << c.entry << " base " << base;
        }
    }
}

TEST_F(TDTableTest, TypedefPathsAndTheApplicationReference) {
    // The path lists the library first and the typedef's own file last.
    EXPECT_EQ(TypedefPath(104), (std::vector<std::string>{"QL_FileType.zblib", "ZBFileType.ctl"}));
    EXPECT_EQ(GetBuiltInTD(104).GetTypedefAttribute().GetValue(), 0u);
    EXPECT_EQ(TableText(GetBuiltInTD(104).GetName()), "type");
    EXPECT_EQ(TypedefPath(75), std::vector<std::string>{"ZBPointTypeDef.ctl"});
    EXPECT_EQ(TypedefPath(91), std::vector<std::string>{"ZBRectTypeDef.ctl"});
    EXPECT_EQ(TypedefPath(94), std::vector<std::string>{"ZBMenuShortCut.ctl"});
    for (int32_t i = 0; i < 200; ++i) {
        // Only a typedef on the entry itself counts here. Those on elements inside an entry are
        // reached by CopyTypedefs further down.
        bool const typedefed = i == 75 || i == 91 || i == 94 || i == 104;
        EXPECT_EQ(GetBuiltInTD(i).HasTypedef(), typedefed) << i;
    }
    TDRZBObjRefnum const app(GetBuiltInTD(73).GetTDImpPtr(), 1);
    // Wrapping a descriptor of another kind gives an empty handle, so this also proves the kind of
    // entry 73.
    ASSERT_FALSE(app.IsEmpty());
    EXPECT_EQ(app.GetClassId(), 1);
    // Equality with a handle made from the class id alone shows that the entry carries nothing
    // beyond it.
    EXPECT_EQ(app, TDRZBObjRefnum(1));
}

TEST_F(TDTableTest, EntryOf610IsWrittenBetween117And118) {
    TDRArray const array(GetBuiltInTD(610).GetTDImpPtr(), 1);
    ASSERT_FALSE(array.IsEmpty());
    EXPECT_EQ(array.GetNumDims(), 1);
    // Entry 610 is built on entry 117, and the notation refuses a reference to an entry not
    // written yet. That is why the order of the text matters below.
    EXPECT_EQ(array.GetEltTD(), GetBuiltInTD(117));
    TDNotationSection section;
    TDNotationError error;
    // Reads the text itself rather than the built table, because the table no longer shows the
    // order in which its entries were written.
    ASSERT_TRUE(ReadTDNotationSection(TDTableDataText(), "InitTDTable1", &section, &error)) << error.message;
    std::vector<int32_t> order;
    for (TDNotationEntry const& e : section.entries)
        order.push_back(e.number);
    // The position in writing order; a missing number gives the length of the list. If 610 were
    // missing, 118 would have to sit one past that length, so the second check below would fail.
    auto const at = [&order](int32_t n) { return std::find(order.begin(), order.end(), n) - order.begin(); };
    EXPECT_EQ(at(610), at(117) + 1);
    EXPECT_EQ(at(118), at(610) + 1);
    for (int32_t n : order)
        EXPECT_TRUE(n < 200 || n == 610) << n;
}

TEST_F(TDTableTest, ObjectReferencesCarryDistinctClassIds) {
    std::set<uint16_t> ids;
    int32_t count = 0;
    for (int32_t i = 0; i < 200; ++i) {
        TDRZBObjRefnum const ref(GetBuiltInTD(i).GetTDImpPtr(), 1);
        // Entries of other kinds wrap to an empty handle and are passed over.
        if (ref.IsEmpty())
            continue;
        ++count;
        // insert reports false for an id already in the set, which names the second entry of a
        // clashing pair.
        EXPECT_TRUE(ids.insert(ref.GetClassId()).second) << "entry " << i << " repeats class " << ref.GetClassId();
        EXPECT_FALSE(ref.HasName()) << i;
    }
    // An entry that lost its kind would be skipped above without a failure; the fixed count
    // catches it.
    EXPECT_EQ(count, 85);
    // Spot checks at the ends of the id ranges: from entry 158 to 199 is 41 steps, and 0x4000 plus
    // 41 is 0x4029.
    for (auto [entry, id] : {std::pair{96, 2}, {117, 3}, {151, 5}, {157, 44}, {158, 0x4000}, {199, 0x4029}})
        EXPECT_EQ(TDRZBObjRefnum(GetBuiltInTD(entry).GetTDImpPtr(), 1).GetClassId(), id) << entry;
}

TEST_F(TDTableTest, RefnumEntriesOfEachKind) {
    struct Case {
        int32_t entry;
        int32_t kind;
    };
    for (Case c : {Case{35, 2}, {37, 3}, {39, 0}, {50, 4}, {51, 1}, {71, 5}, {72, 14}, {73, 8}, {83, 7}, {93, 9},
                   {109, 15}, {116, 11}}) {
        // The type code is the same for all of these, so only the kind tells them apart.
        EXPECT_EQ(GetBuiltInTD(c.entry).GetTypeCode(), 0x70) << c.entry;
        EXPECT_EQ(GetBuiltInTD(c.entry).GetTDImpPtr()->GetRIDoKind(), c.kind) << c.entry;
        EXPECT_FALSE(GetBuiltInTD(c.entry).HasName()) << c.entry;
    }
    TDRContainerRefnum const datalog(GetBuiltInTD(51).GetTDImpPtr(), 1);
    EXPECT_EQ(datalog.GetContainedTD(), GetBuiltInTD(0));
}

TEST_F(TDTableTest, DisposalReleasesEveryEntryOnce) {
    TDR const keep(GetBuiltInTD(0).GetTDImpPtr(), 1);
    // Held here too, so that the disposal's purge leaves every entry.
    std::vector<TDR> const entries(&GetBuiltInTD(0), &GetBuiltInTD(0) + kTDTableSize);
    // Read after the vector above was filled, so its references are in the count and cancel out in
    // the comparison after disposal.
    uint32_t const held = keep.GetTDImpPtr()->GetRefCount();
    uint32_t voids = 0;
    for (int32_t i = 0; i < kTDTableSize; ++i)
        voids += GetBuiltInTD(i).GetTDImpPtr() == keep.GetTDImpPtr() ? 1 : 0;
    // Entries 0, 17, 29 and 118 share this descriptor, hence at least four.
    EXPECT_GE(voids, 4u);
    // A length byte of 5, then the five characters. The literal is split because the 'a' would
    // otherwise be read as a further hex digit of the escape.
    unsigned char const component[] = "\x05" "a.ctl";
    // Both name lists are filled first, so that the zero counts after disposal show that it
    // emptied them.
    ASSERT_EQ(gRealMatrixName.Insert(component, 0x7FFFFFFF), mgNoErr);
    ASSERT_EQ(gComplexMatrixName.Insert(component, 0x7FFFFFFF), mgNoErr);
    DisposeTDTable();
    // The entries holding Void each released their one reference; the
    // descriptor lives on in the handle kept here.
    EXPECT_EQ(keep.GetTDImpPtr()->GetRefCount(), held - voids);
    EXPECT_EQ(keep.GetTypeCode(), 0);
    EXPECT_FALSE(IsTDTableAllocated());
    EXPECT_EQ(&GetBuiltInTD(0), &gNullTD);
    EXPECT_EQ(gRealMatrixName.Count(), 0);
    EXPECT_EQ(gComplexMatrixName.Count(), 0);
    // Disposing twice must be harmless: TearDown calls it once more after this test.
    DisposeTDTable();
    EXPECT_FALSE(IsTDTableAllocated());
    EXPECT_EQ(GetTDServices().builtInTD, nullptr);
}

// Private copies of the typedefs of the descriptor and of those inside it.
void CopyTypedefs(TDImp const* imp, std::vector<TDTypedefImpPtr>* copies) {
    // Ends the recursion where a descriptor has no element of the kind asked for.
    if (!imp)
        return;
    // Clones are kept instead of the originals, since a handle to an original would keep it in the
    // dictionary and spoil the check after disposal.
    if (imp->HasTypedef())
        copies->push_back(CloneTypedef(imp->GetTypedefImpPtr().get()));
    // The single element type comes first, then the numbered elements, so typedefs nested at any
    // depth are reached.
    CopyTypedefs(imp->GetEltTDImp(), copies);
    for (int32_t i = 0; i < imp->GetNumElts(); ++i)
        CopyTypedefs(imp->GetEltTDImpAt(static_cast<uint32_t>(i)), copies);
}

std::string LastName(TDTypedefImp const& typedefAttr) {
    // Names the typedef in failure messages. The list must not be empty, as the last index is
    // Count() - 1.
    CPStrList const& names = typedefAttr.GetQualifiedName();
    return TableText(names.Get(names.Count() - 1));
}

// No one else holds the entries' typedefs: they leave the dictionary with
// the table, and the handles of their names with them.
TEST_F(TDTableTest, DisposalTakesTheEntriesTypedefsOutOfTheDictionary) {
    std::vector<TDTypedefImpPtr> copies;
    for (int32_t i = 0; i < kTDTableSize; ++i)
        CopyTypedefs(GetBuiltInTD(i).GetTDImpPtr().get(), &copies);
    for (int32_t i = 0; i < kEventTDTableSize; ++i)
        CopyTypedefs(GetBuiltInEventTD(i).GetTDImpPtr().get(), &copies);
    // With no typedefs collected, both loops below would pass without checking anything.
    ASSERT_FALSE(copies.empty());
    for (TDTypedefImpPtr const& copy : copies) {
        ASSERT_TRUE(copy);
        // The copy is a different object from the entry's typedef, so the dictionary has to find
        // it by content. A typedef collected twice is merely looked up twice.
        EXPECT_TRUE(gTypedefDictionary.Find(*copy)) << LastName(*copy);
    }
    DisposeTDTable();
    for (TDTypedefImpPtr const& copy : copies)
        EXPECT_FALSE(gTypedefDictionary.Find(*copy)) << LastName(*copy);
}

// Does not start the table up by itself, so that a test can arrange the failure before it calls
// InitTDTable.
class TDTableFailureTest : public testing::Test {
protected:
    void TearDown() override {
        // The armed failure and the replaced text are global and outlive the test object, so they
        // are taken back here.
        TDTableInjectAllocFailure(0);
        SetTDTableDataText({});
        DisposeTDTable();
    }
    EngineTDServices m_services;
    CapturedReports m_reports;
};

TEST_F(TDTableFailureTest, FirstAllocationFailingRunsNoBuilder) {
    TDTableInjectAllocFailure(1);
    EXPECT_EQ(InitTDTable(), mFullErr);
    EXPECT_FALSE(IsTDTableAllocated());
    EXPECT_EQ(&GetBuiltInEventTD(0), &gNullTD);
    // Running out of memory is told by the result alone, whereas a broken text is also reported.
    EXPECT_EQ(m_reports.count(), 0u);
    DisposeTDTable();
    EXPECT_FALSE(IsTDTableAllocated());
}

TEST_F(TDTableFailureTest, MemoryRunningOutInABuilderDisposesTheTables) {
    // The number says which allocation fails, so larger values let start-up get further and leave
    // more to undo.
    for (int32_t n : {2, 3, 4, 40, 200, 600}) {
        TDTableInjectAllocFailure(n);
        EXPECT_EQ(InitTDTable(), mFullErr) << n;
        EXPECT_FALSE(IsTDTableAllocated()) << n;
        EXPECT_EQ(GetTDServices().builtInTD, nullptr) << n;
    }
    TDTableInjectAllocFailure(0);
    // A full start-up after six failed ones shows that none of them left anything behind that
    // blocks the next.
    EXPECT_EQ(InitTDTable(), mgNoErr);
}

TEST_F(TDTableFailureTest, ABrokenLineStopsStartUpNamingIt) {
    struct Case {
        char const* text;
        char const* report;
    };
    Case const cases[] = {
        {"section InitTDTable1\n0: Void\n1: Int33\n", "InitTDTable1: line 3: unknown word 'Int33'"},
        {"section InitTDTable1\n0: Cluster {Void,\n  #4}\n", "InitTDTable1: line 3: entry 4 is not written yet"},
        {"section InitTDTable1\n0: Void\n0: Void\n", "InitTDTable1: line 3: entry 0 is written twice"},
        {"section InitTDTable1\n811: Void\n", "InitTDTable1: line 2: entry 811 is outside the table"},
        {"// comment\nsection InitTDTable2\n\n5 Void\n", "InitTDTable2: line 4: expected ':', not 'Void'"},
        {"section InitTDTable1\n7: Int32 enum {\"a\"}\n", "InitTDTable1: line 2: 'Int32' cannot carry the enum"},
        {"section InitEventTDTable\n0: Cluster {}\n1: Int16\n", "InitEventTDTable: line 3: event slot 1 is no cluster"},
    };
    for (Case const& c : cases) {
        // Otherwise a report from an earlier text could satisfy the check below.
        m_reports.clear();
        SetTDTableDataText(c.text);
        EXPECT_EQ(InitTDTable(), bogusError) << c.text;
        EXPECT_TRUE(m_reports.contains(c.report)) << c.text << "\n got: " << m_reports.last().text;
        EXPECT_FALSE(IsTDTableAllocated());
    }
}

}  // namespace ZB_FILE_LOCAL
