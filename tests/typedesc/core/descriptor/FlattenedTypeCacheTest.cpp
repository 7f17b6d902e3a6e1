#include <gtest/gtest.h>

#include <atomic>
#include <string>
#include <thread>
#include <vector>

#include "manager/config/ConfigAccess.h"
#include "manager/memory/InputBuf.h"
#include "manager/numeric/ByteOrder.h"
#include "typedesc/core/descriptor/FlattenedTypeCache.h"
#include "typedesc/core/descriptor/TDDataReader.h"
#include "typedesc/core/descriptor/TDFactory.h"
#include "typedesc/core/descriptor/TDUtility.h"
#include "typedesc/core/descriptor/TDTypedef.h"
#include "typedesc/core/descriptor/TypeManagerObjects.h"
#include "typedesc/support/FlatTestSupport.h"
#include "typedesc/support/TestKinds.h"

namespace ZB_FILE_LOCAL {

using namespace flat;

// Records read one by one: the descriptors and whether each was built.
struct ReadResult {
    std::vector<TDR> tds;
    std::vector<bool> built;
};

ReadResult ReadRecords(Bytes const& records, uint32_t version = kFlatTDCurrentVersion,
                       Endianizer const& order = kBigEndianizer) {
    MemInputBuf input(records.data(), static_cast<uint32_t>(records.size()));
    TDDataReader reader(&input, version, order);
    ReadResult result;
    while (reader.GetPosition() < records.size() && !reader.GetError()) {
        uint32_t const hits = FlattenedTypeCache::GetNumHits();
        TDImpPtr const td = ConstructEltTD(&reader);
        EXPECT_TRUE(td) << "record " << result.tds.size();
        if (!td)
            break;
        result.tds.push_back(TDR(td, 1));
        result.built.push_back(FlattenedTypeCache::GetNumHits() == hits);
    }
    EXPECT_EQ(reader.GetError(), mgNoErr);
    EXPECT_EQ(reader.GetPosition(), records.size());
    return result;
}

// The records of a saved list, without its count and trailer.
Bytes RecordsOf(std::vector<TDR> const& tds) {
    Bytes const saved = SavedOf(tds);
    size_t const trailer = 2 + 2 * tds.size();
    return Bytes(saved.begin() + 4, saved.end() - static_cast<std::ptrdiff_t>(trailer));
}

Bytes Record(uint8_t code, Bytes const& body = {}) {
    return Cat({U16(static_cast<uint32_t>(4 + body.size())), U16(code), body});
}

// A saved cluster record of elements given by record index.
Bytes ClusterRecord(std::vector<uint16_t> const& indices, int32_t sizeField = -1) {
    Bytes body = U16(static_cast<uint32_t>(indices.size()));
    for (uint16_t i : indices)
        AppendU16(body, i);
    Bytes record = Record(0x50, body);
    if (sizeField >= 0)
        PutU16(record, 0, static_cast<uint32_t>(sizeField));
    return record;
}

// Descriptors earlier tests left go first.
class FlattenedTypeCacheTest : public ::testing::Test {
protected:
    void SetUp() override {
        CollectUnheldTypes();
        FlattenedTypeCache::Flush();
    }
    void TearDown() override { FlattenedTypeCache::Flush(); }
};

TEST_F(FlattenedTypeCacheTest, ARepeatedRecordIsBuiltOnce) {
    Bytes const records = Cat({Record(0x03), ClusterRecord({0}), ClusterRecord({0})});
    ReadResult const first = ReadRecords(records);
    ASSERT_EQ(first.tds.size(), 3u);
    EXPECT_EQ(first.built, (std::vector<bool>{true, true, false}));
    EXPECT_EQ(first.tds[1], first.tds[2]);
    EXPECT_EQ(first.tds[1].GetTypeCode(), 0x50);
    EXPECT_EQ(FlattenedTypeCache::GetNumEntries(), 2);
    // Another reader of the same records builds none of them.
    ReadResult const again = ReadRecords(records);
    EXPECT_EQ(again.built, (std::vector<bool>{false, false, false}));
    EXPECT_EQ(again.tds, first.tds);
}

TEST_F(FlattenedTypeCacheTest, KeysNameTheDescriptorsNotTheRecordNumbers) {
    ReadResult const ofInt = ReadRecords(Cat({Record(0x03), ClusterRecord({0})}));
    // The same cluster bytes, index 0 now naming a Boolean.
    ReadResult const ofBool = ReadRecords(Cat({Record(0x21), ClusterRecord({0})}));
    EXPECT_EQ(ofBool.built, (std::vector<bool>{true, true}));
    EXPECT_NE(ofBool.tds[1], ofInt.tds[1]);
    EXPECT_EQ(ofBool.tds[1].GetTDImpPtr()->GetEltTDImpAt(0), ofBool.tds[0].GetTDImpPtr().get());
    // The integer named through another record number hits.
    ReadResult const moved = ReadRecords(Cat({Record(0x21), Record(0x03), ClusterRecord({1})}));
    EXPECT_EQ(moved.built, (std::vector<bool>{false, false, false}));
    EXPECT_EQ(moved.tds[2], ofInt.tds[1]);
}

TEST_F(FlattenedTypeCacheTest, WideIndicesNameTheSameDescriptors) {
    // Index 0 written in the 4-byte form.
    Bytes const wide = Cat({U16(10), U16(0x50), U16(1), U16(0x8000), U16(0)});
    ReadResult const a = ReadRecords(Cat({Record(0x03), wide}));
    ReadResult const b = ReadRecords(Cat({Record(0x21), wide}));
    EXPECT_EQ(b.built, (std::vector<bool>{true, true}));
    EXPECT_NE(a.tds[1], b.tds[1]);
    EXPECT_EQ(ReadRecords(Cat({Record(0x03), wide})).built, (std::vector<bool>{false, false}));
}

TEST_F(FlattenedTypeCacheTest, OldVersionsAndLittleEndianReadersAreNotCached) {
    struct Case {
        char const* what;
        uint32_t version;
        Endianizer const& order;
        Bytes records;
    } const cases[] = {
        {"old version", 0x08208001, kBigEndianizer, Record(0x03)},
        {"newer version", 0x08208003, kBigEndianizer, Record(0x03)},
        {"little-endian", kFlatTDCurrentVersion, kLittleEndianizer, {0x04, 0x00, 0x03, 0x00}},
    };
    for (Case const& c : cases) {
        for (int pass = 0; pass < 2; ++pass) {
            ReadResult const r = ReadRecords(c.records, c.version, c.order);
            EXPECT_EQ(r.built, (std::vector<bool>{true})) << c.what;
            ASSERT_EQ(r.tds.size(), 1u);
            EXPECT_EQ(r.tds[0].GetTypeCode(), 0x03) << c.what;
        }
        EXPECT_EQ(FlattenedTypeCache::GetNumEntries(), 0) << c.what;
    }
}

TEST_F(FlattenedTypeCacheTest, TheInternalOptionsBitTurnsTheCacheOff) {
    ASSERT_EQ(CfgInit(0, nullptr), mgNoErr);
    unsigned char const key[] = "\x16projectInternalOptions";
    int32_t const on = 0x02000000;
    ASSERT_EQ(CfgGlobalAccess()->CfgWrite(kCfgLong, key, &on, 1), mgNoErr);
    FlattenedTypeCache::Flush();
    Bytes const records = Cat({Record(0x03), Record(0x03)});
    EXPECT_EQ(ReadRecords(records).built, (std::vector<bool>{true, true}));
    EXPECT_EQ(FlattenedTypeCache::GetNumEntries(), 0);
    // Read once per start of the cache: a change shows after a flush.
    int32_t const other = 0x01000000;
    ASSERT_EQ(CfgGlobalAccess()->CfgWrite(kCfgLong, key, &other, 1), mgNoErr);
    EXPECT_EQ(ReadRecords(records).built, (std::vector<bool>{true, true}));
    FlattenedTypeCache::Flush();
    EXPECT_EQ(ReadRecords(records).built, (std::vector<bool>{true, false}));
    CfgUninit();
}

TEST_F(FlattenedTypeCacheTest, NumericsWithUnitsAreNeverCached) {
    Bytes const units = {0x00, 0x02, 0x00, 0x00, 0x00, 0x01, 0x00, 0x02, 0xFF, 0xFE};
    for (uint8_t code = 0x09; code <= 0x0E; ++code) {
        auto const withUnits = static_cast<uint8_t>(code + 0x10);
        TDR const plain = FromFlat(Num(code));
        TDR const measured = FromFlat(Desc(withUnits, units));
        ASSERT_EQ(measured.GetTypeCode(), withUnits);
        Bytes const records = Cat({RecordsOf({plain}), RecordsOf({measured})});
        ReadRecords(records);
        ReadResult const again = ReadRecords(records);
        EXPECT_EQ(again.built, (std::vector<bool>{false, true})) << int(withUnits);
        EXPECT_EQ(again.tds, (std::vector<TDR>{plain, measured}));
        EXPECT_EQ(InterfaceFlatCache::GetTDImpForType(withUnits), nullptr);
        EXPECT_NE(InterfaceFlatCache::GetTDImpForType(code), nullptr);
    }
}

TEST_F(FlattenedTypeCacheTest, CodesWithoutPrototypes) {
    for (int16_t code : {0x19, 0x1E, 0x20, 0x31, 0x37, 0x41, 0x54, 0x61, 0x70, 0x80, 0x84, 0xF1, 0xF2, -1, 0x100})
        EXPECT_EQ(InterfaceFlatCache::GetTDImpForType(code), nullptr) << code;
    for (int16_t code : {0x00, 0x0E, 0x15, 0x17, 0x21, 0x30, 0x33, 0x3F, 0x40, 0x4F, 0x50, 0x53, 0x60, 0x62, 0x63,
                         0x64, 0x83, 0xF0})
        EXPECT_NE(InterfaceFlatCache::GetTDImpForType(code), nullptr) << code;
}

TEST_F(FlattenedTypeCacheTest, ContainersAndTypedefsAreCached) {
    std::vector<TDR> const tds = {
        FromFlat(Array({-1, 4}, Bool())),
        FromFlat(Typedef(String(12), 3, "str.ctl")),
        FromFlat(Named(Cluster({I32(), Named(Bool(), "b")}), "c")),
        FromFlat(Function({I32(), Bool()}, 0x10)),
    };
    for (TDR const& td : tds) {
        Bytes const records = RecordsOf({td});
        ReadResult const first = ReadRecords(records);
        ReadResult const again = ReadRecords(records);
        ASSERT_FALSE(again.tds.empty());
        EXPECT_EQ(again.tds.back(), td);
        EXPECT_FALSE(again.built.back()) << td.GetTypeCode();
        EXPECT_EQ(again.tds, first.tds);
    }
}

TEST_F(FlattenedTypeCacheTest, ARecordShorterThanItsPartsIsNotCached) {
    // The size fields claim no body: the key would not cover the elements.
    Bytes const records = Cat({Record(0x03), Record(0x21), ClusterRecord({0}, 4), ClusterRecord({1}, 4)});
    ReadResult const r = ReadRecords(records);
    EXPECT_EQ(r.built, (std::vector<bool>{true, true, true, true}));
    EXPECT_NE(r.tds[2], r.tds[3]);
}

TEST_F(FlattenedTypeCacheTest, RecordsThatCannotBeKeyedAreBuilt) {
    // A size past the end of the bytes, and an element index naming no record.
    Bytes const tooLong = Cat({U16(0x40), U16(0x03)});
    EXPECT_EQ(ReadRecords(tooLong).built, (std::vector<bool>{true}));
    Bytes const dangling = ClusterRecord({5});
    MemInputBuf in(dangling.data(), static_cast<uint32_t>(dangling.size()));
    TDDataReader reader(&in, kFlatTDCurrentVersion, kBigEndianizer);
    EXPECT_FALSE(ConstructEltTD(&reader));
    EXPECT_EQ(FlattenedTypeCache::GetNumEntries(), 0);
}

TEST_F(FlattenedTypeCacheTest, KeyHashAndBuckets) {
    EXPECT_EQ(FlattenedTypeCache::KeyBucket(0x80000000u), 585u);
    EXPECT_EQ(FlattenedTypeCache::KeyBucket(0xFFFFFFFFu), 1u);
    EXPECT_EQ(FlattenedTypeCache::KeyBucket(1511u + 7u), 7u);
    uint8_t const key[] = {'A', 'B', 0, 'C'};
    // The string hash's step, not stopping at a zero byte.
    uint32_t const ab = TDUtilityRotateLeft(TDUtilityRotateLeft(65, 1) + 66, 2);
    EXPECT_EQ(FlattenedTypeCache::HashKey(key, 2), ab);
    EXPECT_EQ(FlattenedTypeCache::HashKey(key, 4), TDUtilityRotateLeft(TDUtilityRotateLeft(ab, 3) + 'C', 4));
}

TEST_F(FlattenedTypeCacheTest, AFlushEmptiesTheTables) {
    Bytes const records = Cat({Record(0x03), ClusterRecord({0})});
    ReadRecords(records);
    EXPECT_EQ(FlattenedTypeCache::GetNumEntries(), 2);
    FlattenedTypeCache::Flush();
    EXPECT_EQ(FlattenedTypeCache::GetNumEntries(), 0);
    EXPECT_EQ(ReadRecords(records).built, (std::vector<bool>{true, true}));
    EXPECT_EQ(FlattenedTypeCache::GetNumEntries(), 2);
}

TEST_F(FlattenedTypeCacheTest, GarbageCollectionDropsTheEntriesOfFreedDescriptors) {
    TDR kept;
    {
        ReadResult const r = ReadRecords(Cat({Record(0x0A), ClusterRecord({0}), Record(0x0B)}));
        kept = r.tds[2];
    }
    EXPECT_EQ(FlattenedTypeCache::GetNumEntries(), 3);
    GarbageCollectTypeDictionaries();
    GarbageCollectTypeDictionaries();
    EXPECT_EQ(FlattenedTypeCache::GetNumEntries(), 1);
    // Read again, the freed ones are built anew; the kept one is still found.
    ReadResult const again = ReadRecords(Cat({Record(0x0A), ClusterRecord({0}), Record(0x0B)}));
    EXPECT_EQ(again.built, (std::vector<bool>{true, true, false}));
    EXPECT_EQ(again.tds[2], kept);
    EXPECT_EQ(again.tds[1].GetTDImpPtr()->GetEltTDImpAt(0), again.tds[0].GetTDImpPtr().get());
}

TEST_F(FlattenedTypeCacheTest, APurgeOfWhatNobodyHoldsFreesNestingOfAnyDepth) {
    // An Int16 in five clusters, each of the one before.
    Bytes records = Record(0x02);
    for (uint16_t i = 0; i < 5; ++i)
        records = Cat({records, ClusterRecord({i})});
    ReadRecords(records);
    EXPECT_EQ(FlattenedTypeCache::GetNumEntries(), 6);
    GarbageCollectTypeDictionaries();
    EXPECT_GT(FlattenedTypeCache::GetNumEntries(), 0) << "a collection frees one level";
    CollectUnheldTypes();
    EXPECT_EQ(FlattenedTypeCache::GetNumEntries(), 0);
}

TEST_F(FlattenedTypeCacheTest, APurgeOutsideGarbageCollectionAlsoDropsEntries) {
    ReadRecords(Cat({Record(0x0C), ClusterRecord({0})}));
    gTDDictionary.Purge();
    gTDDictionary.Purge();
    EXPECT_EQ(FlattenedTypeCache::GetNumEntries(), 0);
    EXPECT_EQ(ReadRecords(Cat({Record(0x0C), ClusterRecord({0})})).built, (std::vector<bool>{true, true}));
}

// Private descriptors: an Int32 with the typedef, in clusters four deep;
// the innermost first.
std::vector<TDW> NestedTypedef(TDTypedefImpPtr const& typedefAttr) {
    std::vector<TDW> levels{NewInt32("collected core")};
    levels[0].GetTDImpPtr()->SetTypedefImpPtr(typedefAttr);
    for (int i = 0; i < 4; ++i)
        levels.push_back(NewCluster({levels.back()}, ("collected level " + std::to_string(i)).c_str()));
    return levels;
}

// A descriptor nested deeper than one pass of the collection reaches, with
// a typedef at its core, interned and then held by no one: one collection
// of the unheld types takes every level and the typedef, and leaves what is
// held elsewhere. The keys hold only private copies.
TEST(CollectUnheldTypesTest, TakesEveryLevelThatNoOneHolds) {
    static unsigned char const kName[] = "\x12" "collected-core.ctl";
    CPStrList names;
    ASSERT_EQ(names.Insert(kName, -1), mgNoErr);
    TDWTypedef const typedefKey(names, 0);
    ASSERT_FALSE(typedefKey.IsNull());
    { TDR const interned(NestedTypedef(CloneTypedef(typedefKey.GetImp())).back()); }
    std::vector<TDW> const keys = NestedTypedef(typedefKey.GetImpPtr());
    TDR const held(NewInt32("collected but held"));
    for (TDW const& key : keys)
        ASSERT_TRUE(gTDDictionary.Find(*key.GetTDImpPtr()));
    ASSERT_TRUE(gTypedefDictionary.Find(*typedefKey.GetImp()));

    CollectUnheldTypes();
    for (size_t i = 0; i < keys.size(); ++i)
        EXPECT_FALSE(gTDDictionary.Find(*keys[i].GetTDImpPtr())) << "level " << i;
    EXPECT_FALSE(gTypedefDictionary.Find(*typedefKey.GetImp()));
    EXPECT_TRUE(gTDDictionary.Find(*held.GetTDImpPtr()));
}

TEST_F(FlattenedTypeCacheTest, ReadersOnSeveralThreadsWhileTypesAreCollected) {
    Bytes const list = SavedOf({FromFlat(Cluster({I32(), Array({-1}, Bool()), Named(String(), "s")}))});
    std::atomic<bool> stop{false};
    std::thread collector([&] {
        while (!stop.load())
            GarbageCollectTypeDictionaries();
    });
    std::vector<std::thread> readers;
    std::atomic<int32_t> wrong{0};
    for (int t = 0; t < 3; ++t) {
        readers.emplace_back([&] {
            for (int i = 0; i < 200; ++i) {
                std::vector<TDR> tds;
                if (TypesOf(list, &tds) != mgNoErr || tds.size() != 1 || tds[0].GetTypeCode() != 0x50 ||
                    tds[0].GetTDImpPtr()->GetNumElts() != 3)
                    ++wrong;
            }
        });
    }
    for (std::thread& r : readers)
        r.join();
    stop = true;
    collector.join();
    EXPECT_EQ(wrong.load(), 0);
}

}  // namespace ZB_FILE_LOCAL
