// Saved tagged data tables written: the byte count before each value only at
// the versions that have it, only the tagged elements when asked, and the
// values kept flattened at the table's own version.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "data/flatten/ZBDataReader.h"
#include "data/flatten/FlattenVersion.h"
#include "data/flatten/ZBDataWriter.h"
#include "data/flatten/ZbVariantFlatten.h"
#include "data/support/DataServicesScope.h"
#include "editor/shell/TagDataTable.h"
#include "manager/memory/InputBuf.h"
#include "manager/memory/OutputBuf.h"
#include "manager/numeric/ByteOrder.h"
#include "support/LStrTestSupport.h"
#include "typedesc/numeric/TDIntegerHandles.h"

namespace ZB_FILE_LOCAL {

using Bytes = std::vector<uint8_t>;

Bytes BE(uint32_t v) {
    return {uint8_t(v >> 24), uint8_t(v >> 16), uint8_t(v >> 8), uint8_t(v)};
}
Bytes Join(std::initializer_list<Bytes> parts) {
    Bytes out;
    for (Bytes const& p : parts)
        out.insert(out.end(), p.begin(), p.end());
    return out;
}

class TagDataTableFlattenTest : public ::testing::Test {
protected:
    static ZbVariantPtr Number(int32_t n) {
        ZbVariantPtr v(new ZbVariant);
        EXPECT_EQ(v->SetContents(&n, TDRInt32(), 0, 0, 0), mgNoErr);
        return v;
    }
    static Bytes FlatNumber(int32_t n, uint32_t version) {
        ZbVariantPtr const v = Number(n);
        LStrHandle text = nullptr;
        EXPECT_EQ(ZbVariantFlattenExp(v.get(), &text, version), mgNoErr);
        Bytes b(text ? (*text)->str : nullptr, text ? (*text)->str + (*text)->cnt : nullptr);
        DSDisposeHandle(reinterpret_cast<UHandle>(text));
        return b;
    }
    // The number as an old file holds it: the variant's fields led by their byte length.
    static Bytes OldFlatNumber(int32_t n) { return FlatNumber(n, 0x07002000); }
    static Bytes Saved(TagDataTable const& table, uint32_t version, bool onlyTagged) {
        HandleOutputBuf out(0);
        ZBDataWriter writer(&out, version, 0, kBigEndianizer);
        EXPECT_EQ(table.Flatten(&writer, onlyTagged), mgNoErr);
        DSHandle const h = out.GetHandle(true);
        Bytes b(h ? *h : nullptr, h ? *h + DSGetHandleSize(h) : nullptr);
        DSDisposeHandle(h);
        return b;
    }
    static MgErr Read(TagDataTable& table, Bytes const& bytes, uint32_t version) {
        MemInputBuf input(bytes.data(), static_cast<uint32_t>(bytes.size()));
        ZBDataReader reader(&input, version, nullptr, 0, kBigEndianizer);
        return table.Unflatten(&reader, 3);
    }
    static int32_t Value(TagDataTable const& table, std::string const& name) {
        ZbVariant* v = nullptr;
        int32_t found = 0;
        EXPECT_EQ(table.GetElement(HeldLStr(name).get(), &found, nullptr, &v), mgNoErr);
        ZbVariantPtr const held(v);
        int32_t n = -1;
        return found && v && v->GetContents(&n, TDRInt32(), 0, 0) == mgNoErr ? n : -1;
    }
    void Fill(TagDataTable& table) {
        int32_t const tagged = 9;
        ASSERT_EQ(table.SetElement(HeldLStr("ab").get(), &tagged, Number(5).get(), nullptr), mgNoErr);
        ASSERT_EQ(table.SetElement(HeldLStr("c").get(), nullptr, Number(6).get(), nullptr), mgNoErr);
    }

    DataServicesScope m_services;
};

// The golden bytes of a table of one int32 at the current version.
TEST_F(TagDataTableFlattenTest, TheCurrentVersionWritesNoByteCounts) {
    TagDataTable table;
    Fill(table);
    Bytes const saved = Saved(table, 0x08208002, true);
    Bytes const value = FlatNumber(5, 0x08208002);
    EXPECT_EQ(saved, Join({BE(1), BE(2), {'a', 'b'}, value}));
    EXPECT_EQ(Bytes(saved.begin() + 10, saved.begin() + 14), BE(0x08208002)) << "the variant's version word";
}

TEST_F(TagDataTableFlattenTest, OnlyTheOldVersionBandsWriteAByteCountBeforeEachValue) {
    struct Case {
        uint32_t version;
        bool counted;
    } const cases[] = {{0x06502012, true},  {0x06502013, false}, {0x07002000, true},
                       {0x07002012, true},  {0x07002013, false}, {0x06FFFFFF, false},
                       {0x08208002, false}, {0x08000000, false}};
    for (Case const& c : cases) {
        SCOPED_TRACE(testing::Message() << std::hex << c.version);
        TagDataTable table;
        Fill(table);
        Bytes const saved = Saved(table, c.version, false);
        Bytes const five = FlatNumber(5, c.version);
        Bytes const six = FlatNumber(6, c.version);
        Bytes const expected =
            c.counted ? Join({BE(2), BE(2), {'a', 'b'}, BE(uint32_t(five.size())), five, BE(1), {'c'},
                              BE(uint32_t(six.size())), six})
                      : Join({BE(2), BE(2), {'a', 'b'}, five, BE(1), {'c'}, six});
        EXPECT_EQ(saved, expected);
        // Variants written before the version word are read back by the variant layer's own
        // tests; here the newer bands read back.
        if (c.version <= kLastFlatTDVersion)
            continue;
        TagDataTable back;
        ASSERT_EQ(Read(back, saved, c.version), mgNoErr);
        EXPECT_EQ(Value(back, "ab"), 5);
        EXPECT_EQ(Value(back, "c"), 6);
    }
}

// Read as one element, the count goes on to that element's name and byte count; read as
// written it is refused before anything else is read.
TEST_F(TagDataTableFlattenTest, ACountOfTheOtherByteOrderAtAnOldVersionReadsAsOne) {
    Bytes const value = OldFlatNumber(41);
    Bytes const saved = Join({BE(16777216), BE(1), {'z'}, BE(uint32_t(value.size())), value});
    for (uint32_t version : {0x06106008u, 0x06502000u, 0x07002012u}) {
        SCOPED_TRACE(testing::Message() << std::hex << version);
        TagDataTable table;
        EXPECT_NE(Read(table, saved, version), mgArgErr);
        // Without the element's bytes the reader's error stops it.
        Bytes const countOnly = BE(16777216);
        EXPECT_NE(Read(table, countOnly, version), mgArgErr);
        EXPECT_NE(Read(table, countOnly, version), mgNoErr);
    }
    for (uint32_t version : {0x06106009u, 0x06501FFFu, 0x06502013u, 0x07002013u, 0x08208002u}) {
        SCOPED_TRACE(testing::Message() << std::hex << version);
        TagDataTable table;
        EXPECT_EQ(Read(table, saved, version), mgArgErr);
    }
}

TEST_F(TagDataTableFlattenTest, AnElementKeepsItsValueFlattenedAtTheTablesVersion) {
    TagDataTable table;
    Fill(table);
    TagDataEntry* entry = nullptr;
    ASSERT_EQ(table.FindElement(HeldLStr("c").get(), &entry), 1);
    ASSERT_NE(entry->Flat(), nullptr);
    LStrHandle const flat = entry->Flat();
    EXPECT_EQ(Bytes((*flat)->str, (*flat)->str + (*flat)->cnt), FlatNumber(6, kTagValueVersion));
    // A replacement stores the new flattened value and hands the old one back.
    ZbVariant* previous = nullptr;
    ASSERT_EQ(entry->Replace(nullptr, Number(60).get(), &previous), mgNoErr);
    ZbVariantPtr const held(previous);
    int32_t n = -1;
    ASSERT_NE(previous, nullptr);
    EXPECT_EQ(previous->GetContents(&n, TDRInt32(), 0, 0), mgNoErr);
    EXPECT_EQ(n, 6);
    EXPECT_EQ(Value(table, "c"), 60);
    // A truncated saved table is refused.
    Bytes saved = Saved(table, 0x08208002, false);
    saved.pop_back();
    TagDataTable cut;
    EXPECT_NE(Read(cut, saved, 0x08208002), mgNoErr);
}

}  // namespace ZB_FILE_LOCAL
