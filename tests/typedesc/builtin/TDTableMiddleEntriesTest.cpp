// Entries 200 to 599 of the built-in type table (with 703, 705 and 809), as
// the second and third builders write them: which slots they leave null,
// which entries share one descriptor object, the values of the enums, names
// and typedefs the engine relies on, the class ids of the object references
// and the event-type conversion into entry 344.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstring>
#include <set>
#include <string>
#include <vector>

#include "dotnet/DNAssemblyName.h"
#include "server/base/ZBObjClassIDMap.h"
#include "server/base/ZBObjRecords.h"
#include "support/ProcessZone.h"
#include "support/CapturedReports.h"
#include "typedesc/builtin/TDNotationBuilder.h"
#include "typedesc/builtin/TDNotationPrinter.h"
#include "typedesc/builtin/TDNotationReader.h"
#include "typedesc/builtin/TDTable.h"
#include "typedesc/builtin/TDTableDataText.h"
#include "typedesc/container/TDArrayHandles.h"
#include "typedesc/container/TDClusterHandles.h"
#include "typedesc/core/descriptor/FlattenedTypeCache.h"
#include "typedesc/core/descriptor/TDServices.h"
#include "typedesc/numeric/TDIntegerHandles.h"
#include "typedesc/numeric/TDNumericHandles.h"
#include "typedesc/refnum/TDContainerRefnum.h"
#include "typedesc/refnum/TDDotNetRIDo.h"
#include "typedesc/refnum/TDForeignObjectRefnums.h"
#include "typedesc/refnum/TDZBObjRefnum.h"
#include "typedesc/string/TDStringHandles.h"
#include "typedesc/string/TDTagImp.h"
#include "typedesc/support/EngineTDServices.h"
#include "typedesc/support/TDTableTestSupport.h"

namespace ZB_FILE_LOCAL {

// The object references of the two builders and the class id of each, as
// their rows give them.
struct ObjectReference {
    // Also the entry that the class's record must name in its tdEntry field, so it is used as the
    // starting point and the end point of the lookup.
    int32_t entry;
    uint16_t classId;
};

// Checked both ways: each row's entry must read back its class id, and an entry of the two
// builders that is an object reference must have a row here. A reference added to either builder
// therefore needs its row too. Two rows cannot share a class id, because the one record found for
// that id names a single entry. 703 and 809 are listed because the third builder writes them.
constexpr ObjectReference kObjectReferences[] = {
    {200, 0x402A}, {201, 0x402B}, {202, 0x402C}, {203, 0x402D}, {204, 0x402E}, {205, 0x402F}, {206, 0x4030},
    {207, 0x4031}, {208, 0x4032}, {209, 0x4033}, {210, 0x4034}, {211, 0x4035}, {212, 0x4036}, {213, 0x4037},
    {214, 0x4038}, {215, 0x4039}, {216, 0x403A}, {231, 0x403B}, {232, 0x403C}, {233, 0x403D}, {234, 0x403E},
    {235, 0x403F}, {236, 0x4040}, {237, 0x4041}, {238, 0x4042}, {239, 0x4043}, {240, 0x4044}, {242, 0x4045},
    {244, 0x4046}, {245, 0x4047}, {246, 0x4048}, {247, 0x404A}, {248, 0x404B}, {249, 32}, {250, 33}, {299, 46},
    {300, 47}, {304, 48}, {305, 49}, {306, 50}, {307, 51}, {308, 52}, {320, 53}, {321, 54}, {322, 55}, {327, 56},
    {367, 57}, {369, 59}, {370, 58}, {372, 0x4049}, {381, 60}, {388, 61}, {396, 66}, {397, 68}, {400, 65},
    {402, 69}, {405, 0x404F}, {411, 0x404C}, {412, 0x404D}, {417, 0x404E}, {418, 70}, {419, 71}, {424, 0x4052},
    {436, 0x4050}, {438, 0x4051}, {446, 0x4053}, {448, 122}, {449, 0x4056}, {460, 0x405A}, {461, 0x4058},
    {462, 0x4059}, {470, 72}, {477, 0x405B}, {478, 0x405C}, {479, 0x405D}, {480, 0x405E}, {481, 0x405F},
    {483, 0x4060}, {484, 0x4061}, {499, 0x4062}, {500, 0x4063}, {505, 0x4064}, {506, 0x4065}, {511, 73}, {514, 74},
    {524, 75}, {525, 76}, {535, 77}, {537, 78}, {542, 79}, {546, 80}, {552, 81}, {553, 82}, {557, 83}, {565, 85},
    {570, 0x4066}, {581, 87}, {584, 88}, {585, 89}, {586, 90}, {588, 0x4067}, {589, 91}, {590, 92}, {592, 93},
    {593, 94}, {594, 95}, {596, 96}, {598, 97}, {703, 103}, {809, 121},
};

// Builds the whole type table anew for each test. The m_services member is constructed before
// SetUp and destroyed after TearDown, so it outlives the table on both sides.
class TDTableMiddleEntriesTest : public testing::Test {
protected:
    void SetUp() override {
        // A failed ASSERT here skips the test body, but TearDown still runs, so its calls must
        // cope with a table that was never built.
        ASSERT_EQ(EnsureProcessZone(), mgNoErr);
        InstallClassIDMapServices();
        // Runs before the build so that descriptors nobody holds any more, left by earlier tests,
        // are not in the type cache when the entries are interned.
        CollectUnheldTypes();
        ASSERT_EQ(InitTDTable(), mgNoErr);
    }
    void TearDown() override {
        DisposeTDTable();
        SetTDTableClassIDMap(nullptr, nullptr);
    }
    EngineTDServices m_services;
};

// The expected numbers are spelled out as ranges minus gaps, then compared with the data file's
// sections and with the built table. A new or removed entry must be changed in the ranges here as
// well.
TEST_F(TDTableMiddleEntriesTest, TheBuildersWriteTheirEntriesInOrderAndLeaveTheGapsNull) {
    std::vector<int32_t> second;
    for (int32_t i = 200; i < 400; ++i)
        if (i != 390 && i != 392)
            second.push_back(i);
    std::vector<int32_t> third;
    for (int32_t i = 400; i < 600; ++i)
        if (!std::set<int32_t>{410, 441, 442, 447, 450, 559, 566}.contains(i))
            third.push_back(i);
    // Appended last because the comparison below is of vectors: the order counts, and the third
    // builder must write these three after 599.
    third.insert(third.end(), {703, 705, 809});
    EXPECT_EQ(SectionEntries("InitTDTable2"), second);
    EXPECT_EQ(SectionEntries("InitTDTable3"), third);
    std::vector<int32_t> const first = SectionEntries("InitTDTable1");
    // The first builder must stop short of 200, where the second one begins.
    EXPECT_EQ(std::find(first.begin(), first.end(), 200), first.end());
    for (int32_t entry : second)
        EXPECT_FALSE(GetBuiltInTD(entry).IsEmpty()) << entry;
    for (int32_t entry : third)
        EXPECT_FALSE(GetBuiltInTD(entry).IsEmpty()) << entry;
    // An unwritten slot is compared with the descriptor that gNullTD holds, not with a null
    // pointer. 559 is skipped by the third builder too but is not in this list, so nothing is
    // asserted about that slot.
    for (int32_t entry : {390, 392, 410, 441, 442, 447, 450, 566})
        EXPECT_EQ(Imp(entry), gNullTD.GetTDImpPtr().get()) << entry;
}

// Compares descriptor addresses, not contents: equal descriptions must have been interned into one
// object. Giving one entry of a pair a different name, typedef or item splits the pair and fails
// here.
TEST_F(TDTableMiddleEntriesTest, EntriesBuiltAlikeAreOneDescriptor) {
    EXPECT_EQ(Imp(267), Imp(283));
    EXPECT_EQ(Imp(353), Imp(389));
    EXPECT_EQ(Imp(469), Imp(495));
    for (int32_t entry : {432, 433, 502, 507, 508, 510, 516, 519, 520, 528, 529, 531, 532, 533, 534, 538, 544, 545})
        EXPECT_EQ(Imp(entry), Imp(0)) << entry;
    EXPECT_EQ(Element(564, 0), Imp(399));
    EXPECT_EQ(Element(564, 1), Imp(399));
    EXPECT_EQ(ArrayElement(GetBuiltInTD(577)), Imp(550));
    EXPECT_EQ(Element(455, 8), Imp(454));
    EXPECT_EQ(ArrayElement(GetBuiltInTD(335)), Imp(333));
    EXPECT_EQ(Element(394, 9), Imp(395));
    // The arrays of references hold the very descriptors of the entries named.
    struct Named {
        int32_t array;
        int32_t element;
    };
    // Only the first item spells out its type; the list's element type is deduced from it and the
    // bare braces after it are converted. The arrays run without a gap from 217 to 230, while some
    // of their elements lie below 200, in entries this file does not otherwise check.
    for (Named n : {Named{217, 172}, {218, 193}, {219, 194}, {220, 174}, {221, 175}, {222, 213}, {223, 160},
                    {224, 215}, {225, 216}, {226, 159}, {227, 200}, {228, 173}, {229, 158}, {230, 202}})
        EXPECT_EQ(ArrayElement(GetBuiltInTD(n.array)), Imp(n.element)) << n.array;
}

// The typedef counts in a descriptor's identity. The element of array 406 has a name but no
// typedef, so replacing it with a reference to entry 399 would change the type.
TEST_F(TDTableMiddleEntriesTest, TheImageDataClusterWithoutItsTypedefIsAnotherDescriptor) {
    EXPECT_EQ(TypedefPath(399), std::vector<std::string>{"imagedata.ctl"});
    TDImp const* const bare = ArrayElement(GetBuiltInTD(406));
    // Must stop the test here, since bare is dereferenced below.
    ASSERT_NE(bare, nullptr);
    EXPECT_NE(bare, Imp(399));
    EXPECT_FALSE(bare->HasTypedef());
    EXPECT_EQ(TableText(bare->GetName()), "Image data");
}

TEST_F(TDTableMiddleEntriesTest, EnumItemsNamesAndTypedefs) {
    EXPECT_EQ(Items(GetBuiltInTD(296)).at(5), "replace or create with confirmation");
    std::vector<std::string> const events = Items(GetBuiltInTD(344));
    // Stops the test before events[58] could read past the end; 59 items give the indexes 0 to 58.
    ASSERT_EQ(events.size(), 59u);
    EXPECT_EQ(events[0], "Null");
    EXPECT_EQ(events[58], "Value Change");
    EXPECT_EQ(TableText(GetBuiltInTD(344).GetName()), "Event Type");
    EXPECT_EQ(TypedefPath(344), std::vector<std::string>{"zbeventtype.ctl"});
    std::vector<std::string> const keys = Items(GetBuiltInTD(348));
    ASSERT_EQ(keys.size(), 55u);
    EXPECT_EQ(keys[54], "Two Byte Char");
    EXPECT_FALSE(GetBuiltInTD(348).HasName());
    EXPECT_EQ(TypedefPath(348), std::vector<std::string>{"eventvkey.ctl"});
    // One name, different items (and widths).
    for (auto [a, b] : {std::pair{325, 350}, {317, 383}}) {
        EXPECT_EQ(TableText(GetBuiltInTD(a).GetName()), TableText(GetBuiltInTD(b).GetName())) << a;
        EXPECT_NE(Items(GetBuiltInTD(a)), Items(GetBuiltInTD(b))) << a;
        // A lookup by name alone could not tell the two entries of such a pair apart.
        EXPECT_NE(Imp(a), Imp(b)) << a;
    }
    EXPECT_EQ(TableText(GetBuiltInTD(325).GetName()), "Tab Size");
    EXPECT_EQ(TableText(GetBuiltInTD(317).GetName()), "SharewireMode");
    EXPECT_EQ(GetBuiltInTD(317).GetTypeCode(), 0x17);
    EXPECT_EQ(GetBuiltInTD(383).GetTypeCode(), 0x16);
    // A name without a typedef, a typedef without a name.
    EXPECT_EQ(TableText(GetBuiltInTD(474).GetName()), "graphscalekind.ctl");
    EXPECT_FALSE(GetBuiltInTD(474).HasTypedef());
    EXPECT_TRUE(GetBuiltInTD(440).HasTypedef());
    EXPECT_FALSE(GetBuiltInTD(440).HasName());
    EXPECT_FALSE(GetBuiltInTD(440).HasEnum());
    EXPECT_EQ(TypedefPath(440), std::vector<std::string>{"eventsource.ctl"});
    EXPECT_EQ(TypedefPath(547), std::vector<std::string>{"$"});
    EXPECT_EQ(GetBuiltInTD(547).GetTypeCode(), 0);
    // Type code 0 does not by itself make an entry the shared descriptor of entry 0; this one
    // carries a typedef.
    EXPECT_NE(Imp(547), Imp(0));
    // One element appended three times, renamed between the appends.
    TDRMultiContainer const udf = Elements(560);
    EXPECT_EQ(TableText(GetBuiltInTD(560).GetName()), "udf");
    ASSERT_EQ(udf.GetNumElts(), 3);
    char const* const names[] = {"flg", "oRt", "eof"};
    for (uint32_t i = 0; i < 3; ++i) {
        EXPECT_EQ(udf.GetEltTD(i).GetTypeCode(), 0x07) << i;
        EXPECT_EQ(TableText(udf.GetEltTD(i).GetName()), names[i]) << i;
    }
}

TEST_F(TDTableMiddleEntriesTest, RefnumsTagsAndDataEntries) {
    // The reference inside 280: class 3, named, without strict type.
    TDRZBObjRefnum const inner(Elements(280).GetEltTD(0).GetTDImpPtr(), 1);
    ASSERT_FALSE(inner.IsEmpty());
    EXPECT_EQ(inner.GetClassId(), 3);
    EXPECT_EQ(TableText(inner.GetName()), "Refnum");
    // An empty contained type is how a reference without strict type reads back.
    EXPECT_TRUE(inner.GetContainedTD().IsEmpty());
    // 418 and 419 carry an unnamed UInt16 of one empty item as strict type.
    for (auto [entry, classId] : {std::pair{418, 70}, {419, 71}}) {
        TDRZBObjRefnum const ref(GetBuiltInTD(entry).GetTDImpPtr(), 1);
        TDR const strict = ref.GetContainedTD();
        EXPECT_EQ(strict.GetTypeCode(), 0x16) << entry;
        EXPECT_FALSE(strict.HasName()) << entry;
        // One item whose text is empty, which is not the same as an enum with no items.
        EXPECT_EQ(Items(strict), std::vector<std::string>{""}) << entry;
        // The right side is built from the class id alone, so the inequality shows that the strict
        // type counts when references are compared. The cast is needed because the pair deduces
        // int.
        EXPECT_NE(GetBuiltInTD(entry), TDRZBObjRefnum(static_cast<uint16_t>(classId))) << entry;
    }
    // Refnums of their kinds, named where the row names them.
    struct Kind {
        int32_t entry;
        int32_t kind;
        // Empty where the entry has no name.
        char const* name;
    };
    for (Kind k : {Kind{286, 13, ""}, {311, 16, ""}, {333, 17, "Notifier Refnum"}, {334, 18, "Queue Refnum"},
                   {338, 19, ""}, {349, 23, "Event Registration Refnum"}, {354, 20, ""}, {355, 21, ""},
                   {358, 21, ""}, {362, 21, ""}, {401, 24, ""}, {408, 25, ""}, {427, 27, ""}, {435, 14, ""},
                   {443, 29, ""}, {458, 24, ""}, {472, 31, ""}, {522, 1, ""}}) {
        // All refnums share this type code, so the kind must be checked as well. Even the kind is
        // not unique: 355, 358 and 362 are all of kind 21, and 401 and 458 both of kind 24.
        EXPECT_EQ(GetBuiltInTD(k.entry).GetTypeCode(), 0x70) << k.entry;
        EXPECT_EQ(Imp(k.entry)->GetRIDoKind(), k.kind) << k.entry;
        EXPECT_EQ(TableText(GetBuiltInTD(k.entry).GetName()), k.name) << k.entry;
    }
    EXPECT_TRUE(Imp(349)->IsEventRegRef());
    for (int32_t entry : {333, 334, 408})
        EXPECT_EQ(TDRContainerRefnum(GetBuiltInTD(entry).GetTDImpPtr(), 1).GetContainedTD(), GetBuiltInTD(15))
            << entry;
    EXPECT_EQ(TDRContainerRefnum(GetBuiltInTD(522).GetTDImpPtr(), 1).GetContainedTD(), GetBuiltInTD(3));
    // Tags of their types; 356 user-defined without a class.
    struct Tag {
        int32_t entry;
        int32_t type;
    };
    for (Tag t : {Tag{313, 1}, {314, 2}, {315, 3}, {316, 4}, {356, 5}, {357, 14}, {359, 12}, {360, 11}, {361, 17},
                  {363, 13}, {364, 9}, {371, 15}, {420, 16}}) {
        auto const* tag = dynamic_cast<TDTagBaseImp const*>(Imp(t.entry));
        ASSERT_NE(tag, nullptr) << t.entry;
        EXPECT_EQ(tag->GetTagType(), t.type) << t.entry;
        EXPECT_FALSE(tag->HasName()) << t.entry;
    }
    auto const* userTag = dynamic_cast<TDUserDefinedTagImp const*>(Imp(356));
    ASSERT_NE(userTag, nullptr);
    EXPECT_EQ(userTag->HasClassName(), 0);
    // Data kinds, unnamed.
    struct Code {
        int32_t entry;
        TDTypeCode code;
    };
    for (Code c : {Code{279, 0x53}, {284, 0x00}, {382, 0x3F}, {540, 0x34}, {541, 0x35}}) {
        EXPECT_EQ(GetBuiltInTD(c.entry).GetTypeCode(), c.code) << c.entry;
        EXPECT_FALSE(GetBuiltInTD(c.entry).HasName()) << c.entry;
    }
    EXPECT_EQ(TDRStringBase(GetBuiltInTD(382).GetTDImpPtr(), 1).GetSizeField(), -1);
    // Two separate descriptors, so the next line pins down which of them array 366 holds.
    EXPECT_NE(Imp(298), Imp(398));
    EXPECT_EQ(ArrayElement(GetBuiltInTD(366)), Imp(298));
}

// Reads and builds the same line twice with fresh objects. Both results must be the descriptor
// already in entry 458, which requires the assembly and class to be compared by value when the
// type is interned.
TEST_F(TDTableMiddleEntriesTest, TheCoreLibraryEntryInternsOnceAndNamesTheLibrary) {
    TDR again[2];
    for (TDR& td : again) {
        TDNotationSection section;
        TDNotationError error;
        ASSERT_TRUE(ReadTDNotationSection("section s\n1: Refnum 24 assembly corelib class \"System.Object\"\n", "s",
                                          &section, &error));
        // The callback refuses every request; the build must succeed without it, as the line
        // refers to no other entry.
        TDNotationBuilder make([](int32_t, TDR*) { return false; }, nullptr);
        ASSERT_TRUE(make.Build(section.entries.at(0).type, &td, &error)) << error.message;
    }
    EXPECT_EQ(again[0].GetTDImpPtr().get(), again[1].GetTDImpPtr().get());
    EXPECT_EQ(again[0].GetTDImpPtr().get(), Imp(458));
    // Both are of kind 24; the assembly and class set 458 apart from the plain refnum in 401.
    EXPECT_NE(Imp(458), Imp(401));
    // The entry's own identity holds the library's parsed name and the class.
    auto const* id = dynamic_cast<TDDotNetRIDoImp const*>(
        TDRDotNetRefnum(GetBuiltInTD(458).GetTDImpPtr(), 1).GetRIDo().GetTDOMIdImpPtr().get());
    ASSERT_NE(id, nullptr);
    DNAssemblyName const* const name = id->GetAssemblyName();
    ASSERT_NE(name, nullptr);
    EXPECT_STREQ(name->GetName(), "mscorlib");
    EXPECT_STREQ(name->GetVersionText(), "1.0.3300.0");
    EXPECT_STREQ(name->GetCulture(), "neutral");
    EXPECT_STREQ(name->GetPublicKeyToken(), "b77a5c561934e089");
    // Checked against the constant as well as the literal, so that changing the constant alone is
    // noticed.
    EXPECT_STREQ(name->GetPublicKeyToken(), kCoreLibraryPublicKeyToken);
    EXPECT_STREQ(name->GetFullName(),
                 "mscorlib, Version=1.0.3300.0, Culture=neutral, PublicKeyToken=b77a5c561934e089");
    // The printer gives back the very line that was read above, with the short word for the
    // library instead of its full name.
    EXPECT_EQ(TDNotationPrinter(GetBuiltInTD(458)).Text(), "Refnum 24 assembly corelib class \"System.Object\"");
    EXPECT_EQ(TDRDotNetRefnum(GetBuiltInTD(401).GetTDImpPtr(), 1).GetRIDoInfo(), 0);
}

// Without the .NET layer the entry would be the default .NET refnum: start-up
// fails on its line instead.
TEST(TDTableWithoutDotNetTest, StartUpFailsOnTheCoreLibraryEntry) {
    // The services are global, so the copy must be put back at the end or later tests would run
    // without the .NET layer. The checks in between are EXPECTs, which do not leave the function,
    // so the restore is reached even when one fails.
    TDServices const saved = GetTDServices();
    GetTDServices().dotNetNames = nullptr;
    // Created before the build so that it is in place when the failure is reported.
    CapturedReports reports;
    EXPECT_NE(InitTDTable(), mgNoErr);
    EXPECT_FALSE(IsTDTableAllocated());
    EXPECT_TRUE(reports.contains("the .NET refnum cannot be made"));
    DisposeTDTable();
    GetTDServices() = saved;
}

// Follows each reference full circle: entry 200 holds class 0x402A, that id leads to a record, and
// the record's tdEntry must be 200 again.
TEST_F(TDTableMiddleEntriesTest, ObjectReferencesReadBackTheirClassesAndMapToTheirRecords) {
    ZBObjRecord const* const records = GetZBObjRecords();
    for (ObjectReference const& r : kObjectReferences) {
        TDRZBObjRefnum const ref(GetBuiltInTD(r.entry).GetTDImpPtr(), 1);
        ASSERT_FALSE(ref.IsEmpty()) << r.entry;
        EXPECT_EQ(ref.GetClassId(), r.classId) << r.entry;
        EXPECT_FALSE(ref.HasName()) << r.entry;
        int32_t const record = ClassIDToObjTableIdx(r.classId);
        // A negative index means that no record was found, so the test must stop before it is used
        // on the array.
        ASSERT_GE(record, 0) << r.entry;
        EXPECT_EQ(records[record].tdEntry, r.entry) << r.entry;
    }
    // No other entry of the two builders is an object reference.
    std::set<int32_t> listed;
    for (ObjectReference const& r : kObjectReferences)
        listed.insert(r.entry);
    for (char const* section : {"InitTDTable2", "InitTDTable3"})
        for (int32_t entry : SectionEntries(section))
            EXPECT_EQ(Imp(entry)->IsZBObjRef(), listed.contains(entry)) << entry;
    // The references inside arrays and clusters are those of the entries of
    // their classes.
    EXPECT_EQ(ArrayElement(GetBuiltInTD(568)), Imp(96));
    EXPECT_EQ(ArrayElement(GetBuiltInTD(591)), Imp(592));
    // Class 98 has no row above, so the expected descriptor is made from the id; interning makes
    // it the same object as the array's element.
    EXPECT_EQ(ArrayElement(GetBuiltInTD(599)), TDRZBObjRefnum(98).GetTDImpPtr().get());
    EXPECT_EQ(Element(583, 2), Imp(120));
    EXPECT_EQ(ArrayElement(GetBuiltInTD(705)), Imp(594));
    EXPECT_EQ(ArrayElement(GetBuiltInTD(536)), Imp(73));
}

// An enumeration of 12 to 22 items converted into the event type maps its
// value as an event code, through the mapping the event layer installs.
TEST_F(TDTableMiddleEntriesTest, EventCodesConvertIntoTheEventTypeThroughItsMapping) {
    TDServices const saved = GetTDServices();
    // Adding 30 makes the mapping visible in the result: 3 becomes 33 if it was called and stays 3
    // if it was not. The largest result, 51, is still within the 59 items of entry 344.
    GetTDServices().eventToEventTypeEnum = [](uint32_t event, uint32_t* value) { *value = event + 30; };
    struct Case {
        int items;
        uint16_t value;
        uint32_t expected;
    };
    // 12 and 22 items are the two ends of the range that is mapped. With 11, one below it, the
    // value passes through unchanged.
    for (Case c : {Case{12, 3, 33}, {22, 21, 51}, {11, 3, 3}}) {
        TDWEnum items;
        for (int i = 0; i < c.items; ++i)
            items.AppendString(("event " + std::to_string(i)).c_str());
        TDRUInt16 const src(TDREnum(items), nullptr);
        uint16_t value = c.value;
        // The source is 16 bits wide and the target 32. The fill shows a conversion that writes
        // nothing or only half: on a little-endian machine, 33 written as 16 bits would leave
        // 0xAAAA0021.
        uint32_t out = 0xAAAAAAAA;
        EXPECT_EQ(src.CopyDataConvert(GetBuiltInTD(344), &value, &out, 0), mgNoErr) << c.items;
        EXPECT_EQ(out, c.expected) << c.items;
    }
    GetTDServices() = saved;
}

}  // namespace ZB_FILE_LOCAL
