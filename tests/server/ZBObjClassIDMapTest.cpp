// The class-id map of the object class table over the built-in type table:
// every record's class maps back to it, the reports for records without a
// reference type and for a class two records would fill, and disposal.
#include <gtest/gtest.h>

#include <map>
#include <set>
#include <string>
#include <vector>

#include "server/ZBObjClassIDMap.h"
#include "server/ZBObjRecords.h"
#include "support/CapturedReports.h"
#include "support/ProcessZone.h"
#include "typedesc/builtin/TDTable.h"
#include "typedesc/builtin/TDTableTesting.h"
#include "typedesc/refnum/TDZBObjRefnum.h"
#include "typedesc/support/EngineTDServices.h"

namespace {

// Builds the built-in type table with the class-id map hooked in, then looks classes up through
// GetObjTableIdxOfClassID and compares the answers with the object records. A record names a table
// entry, the entry's object reference carries a class id, and the map leads from that id back to
// the record's index. InitTDTable fills the map and DisposeTDTable empties it, so lookups belong
// between the two. Warnings raised on the way are captured and counted.
constexpr char kNoReference[] = "GetObjInfoTableIdx : TDR in gNewTDTable referenced from gZBObjs is NULL";

class ZBObjClassIDMapTest : public testing::Test {
protected:
    void SetUp() override {
        ASSERT_EQ(EnsureProcessZone(), mgNoErr);
        InstallClassIDMapServices();
    }
    // Clearing the text keeps the last test's short table from reaching a later one. The hooks go
    // last because disposing the table also empties the map.
    void TearDown() override {
        SetTDTableDataText({});
        DisposeTDTable();
        SetTDTableClassIDMap(nullptr, nullptr);
    }
    EngineTDServices m_services;
    CapturedReports m_reports;
};

TEST_F(ZBObjClassIDMapTest, RecordsAreDistinctEntries) {
    ZBObjRecord const* const records = GetZBObjRecords();
    std::set<int32_t> entries;
    std::set<std::string> names;
    for (int32_t i = 0; i < kZBObjRecordCount; ++i) {
        // insert().second is false for a value already in the set, so a repeated entry or name
        // fails at the record that repeats it.
        EXPECT_TRUE(entries.insert(records[i].tdEntry).second) << records[i].tdEntry;
        EXPECT_TRUE(names.insert(records[i].name).second) << records[i].name;
        EXPECT_TRUE(records[i].tdEntry >= 0 && records[i].tdEntry < kTDTableSize);
    }
}

TEST_F(ZBObjClassIDMapTest, EachWrittenClassMapsBackToItsRecord) {
    ASSERT_EQ(InitTDTable(), mgNoErr);
    ZBObjRecord const* const records = GetZBObjRecords();
    int32_t mapped = 0;
    int32_t missing = 0;
    for (int32_t i = 0; i < kZBObjRecordCount; ++i) {
        // IsEmpty is true when the entry's type carries no object reference. Such a record is
        // counted as missing and not looked up.
        TDRZBObjRefnum const ref(GetBuiltInTD(records[i].tdEntry).GetTDImpPtr(), 1);
        if (ref.IsEmpty()) {
            ++missing;
            continue;
        }
        EXPECT_EQ(GetObjTableIdxOfClassID(ref.GetClassId()), i) << records[i].name;
        ++mapped;
    }
    // The complete table writes the entry of every record.
    EXPECT_EQ(mapped, kZBObjRecordCount);
    EXPECT_EQ(missing, 0);
    EXPECT_EQ(m_reports.count(kDWarn), 0u);
    EXPECT_FALSE(m_reports.contains(kNoReference));
    auto const named = [records](int32_t classId) {
        int32_t const i = GetObjTableIdxOfClassID(static_cast<uint32_t>(classId));
        // Both -1 (no record) and record 0 give an empty string here, which is why class 1, held
        // by record 0, is checked by its index instead.
        return i > 0 ? std::string(records[i].name) : std::string();
    };
    EXPECT_EQ(GetObjTableIdxOfClassID(1), 0);
    EXPECT_EQ(named(2), "VI");
    EXPECT_EQ(named(3), "Generic");
    EXPECT_EQ(named(0x4000), "Diagram");
    EXPECT_EQ(named(0x4029), "EnumConstant");
    EXPECT_EQ(GetObjTableIdxOfClassID(0), -1);
    // The sum is 16506, one above the highest id in use, 16505. It would fall in slot 247, just
    // past the last used slot, 246.
    EXPECT_EQ(GetObjTableIdxOfClassID(16259 + 247), -1);
    DisposeTDTable();
    // Class 2 was found a few lines earlier, so -1 shows that disposal cleared the map together
    // with the table.
    EXPECT_EQ(GetObjTableIdxOfClassID(2), -1);
}

// The object references of the whole table: entry 640 repeats the class of
// entry 96, every other class is one record's, the ids within 1 to 123 and
// 16384 to 16505, the high ones in the map's slots 125 to 246.
TEST_F(ZBObjClassIDMapTest, TheTableHoldsOneReferencePerClass) {
    ASSERT_EQ(InitTDTable(), mgNoErr);
    std::map<uint16_t, std::vector<int32_t>> entriesOfClass;
    int32_t references = 0;
    for (int32_t i = 0; i < kTDTableSize; ++i) {
        TDRZBObjRefnum const ref(GetBuiltInTD(i).GetTDImpPtr(), 1);
        if (ref.IsEmpty())
            continue;
        ++references;
        entriesOfClass[ref.GetClassId()].push_back(i);
    }
    // There is one more reference than there are classes, because class 2 is counted twice, for
    // entries 96 and 640.
    EXPECT_EQ(references, 234);
    EXPECT_EQ(entriesOfClass.size(), 233u);
    EXPECT_EQ(entriesOfClass[2], (std::vector<int32_t>{96, 640}));
    for (auto const& [id, entries] : entriesOfClass)
        EXPECT_TRUE((id >= 1 && id <= 123) || (id >= 16384 && id <= 16505)) << id << " of entry " << entries[0];
    ZBObjRecord const* const records = GetZBObjRecords();
    std::set<uint32_t> slots;
    for (int32_t i = 0; i < kZBObjRecordCount; ++i) {
        uint16_t const id = TDRZBObjRefnum(GetBuiltInTD(records[i].tdEntry).GetTDImpPtr(), 1).GetClassId();
        // High ids are moved down to follow the low ones: 16384 becomes 125 and 16505 becomes 246.
        // Ids up to 123 are their own slot. Two records that shared a slot would overwrite each
        // other, hence the set of slots.
        uint32_t const slot = id > 16383 ? id - 16259u : id;
        EXPECT_TRUE(id <= 123 || (slot >= 125 && slot <= 246)) << records[i].name;
        EXPECT_TRUE(slots.insert(slot).second) << "slot " << slot << " claimed twice";
        EXPECT_EQ(GetObjTableIdxOfClassID(id), i) << records[i].name;
    }
    EXPECT_FALSE(m_reports.contains("already has record"));
}

TEST_F(ZBObjClassIDMapTest, AClassTwoRecordsWouldFillKeepsTheFirst) {
    // Entries 96 (record 1) and 98 (record 2) carry the same class here.
    static char const text[] =
        "section InitTDTable1\n"
        "73: Refnum 8 class 1\n"
        "96: Refnum 8 class 2\n"
        "98: Refnum 8 \"again\" class 2\n";
    // The text replaces the built-in table data, so it has to be set before InitTDTable reads it.
    SetTDTableDataText(text);
    ASSERT_EQ(InitTDTable(), mgNoErr);
    // Record 1 comes first and keeps class 2. Record 2 is reported and leaves the slot as it was.
    EXPECT_EQ(GetObjTableIdxOfClassID(2), 1);
    EXPECT_TRUE(m_reports.contains("InitClassIDToObjTableIdx: class 2 of record 2 already has record 1"));
    // The text gives a reference to three entries, so the remaining records each raise one
    // warning. The report about the doubled class is not counted at this level.
    EXPECT_EQ(m_reports.count(kDWarn), static_cast<size_t>(kZBObjRecordCount - 3));
}

}  // namespace
