// Saved tagged data tables read back: names and values, counts written in
// the other byte order, truncations, and the reading installed for the
// loader's tag readers.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "data/flatten/ZBDataReader.h"
#include "data/flatten/ZbVariantFlatten.h"
#include "data/support/DataServicesScope.h"
#include "editor/shell/TagDataTable.h"
#include "manager/memory/InputBuf.h"
#include "manager/numeric/ByteOrder.h"
#include "panel/load/VITags.h"
#include "support/LStrTestSupport.h"
#include "typedesc/numeric/TDIntegerHandles.h"

namespace ZB_FILE_LOCAL {

using Bytes = std::vector<uint8_t>;

void Append32(Bytes& b, uint32_t v) {
    // The most significant byte goes first, with shifts of 24, 16, 8 and 0, to match the
    // kBigEndianizer that Read gives its reader.
    for (int i = 0; i < 4; ++i)
        b.push_back(static_cast<uint8_t>(v >> (24 - 8 * i)));
}

// Builds saved tables by hand and reads them through Unflatten. The bytes are a count, then for
// each element the name's length, the name and the flattened variant. No byte count stands before
// the value, so Saved suits only versions whose tables have none, such as 0x08208002.
class TagDataTableUnflattenTest : public ::testing::Test {
protected:
    // The variant of the number flattened at the version.
    static Bytes FlatNumber(int32_t n, uint32_t version) {
        ZbVariant v;
        EXPECT_EQ(v.SetContents(&n, TDRInt32(), 0, 0, 0), mgNoErr);
        LStrHandle text = nullptr;
        EXPECT_EQ(ZbVariantFlattenExp(&v, &text, version), mgNoErr);
        // The text is delimited by cnt, not by a terminator. A null handle gives two null
        // pointers, which make an empty vector. The bytes are copied here because the handle is
        // disposed next.
        Bytes b(text ? (*text)->str : nullptr, text ? (*text)->str + (*text)->cnt : nullptr);
        DSDisposeHandle(reinterpret_cast<UHandle>(text));
        return b;
    }
    // A saved table of the named numbers.
    static Bytes Saved(std::vector<std::pair<std::string, int32_t>> const& elements, uint32_t version) {
        Bytes b;
        // This counts elements written, not distinct names: a list with "a" twice and "b" once
        // writes 3 but reads back as two names.
        Append32(b, static_cast<uint32_t>(elements.size()));
        for (auto const& [name, n] : elements) {
            Append32(b, static_cast<uint32_t>(name.size()));
            b.insert(b.end(), name.begin(), name.end());
            Bytes const value = FlatNumber(n, version);
            b.insert(b.end(), value.begin(), value.end());
        }
        return b;
    }
    // Saved writes no tags, so the tag passed here is given to the elements read.
    static MgErr Read(TagDataTable& table, Bytes const& bytes, uint32_t version, int32_t tag = 7) {
        MemInputBuf input(bytes.data(), static_cast<uint32_t>(bytes.size()));
        ZBDataReader reader(&input, version, nullptr, 0, kBigEndianizer);
        return table.Unflatten(&reader, tag);
    }
    static int32_t Value(TagDataTable const& table, std::string const& name, int32_t* tag) {
        ZbVariant* v = nullptr;
        int32_t found = 0;
        EXPECT_EQ(table.GetElement(HeldLStr(name).get(), &found, tag, &v), mgNoErr);
        ZbVariantPtr const held(v);
        int32_t n = -1;
        return found && v && v->GetContents(&n, TDRInt32(), 0, 0) == mgNoErr ? n : -1;
    }

    DataServicesScope m_services;
};

TEST_F(TagDataTableUnflattenTest, ElementsReadBackWithTheTagGiven) {
    TagDataTable table;
    // The tag is left at its default, which is the 7 expected below.
    ASSERT_EQ(Read(table, Saved({{"a", 10}, {"b", 20}, {"a", 11}}, 0x08208002), 0x08208002), mgNoErr);
    int32_t tag = 0;
    EXPECT_EQ(Value(table, "a", &tag), 11) << "a later element of a name replaces it";
    EXPECT_EQ(tag, 7);
    EXPECT_EQ(Value(table, "b", &tag), 20);
}

TEST_F(TagDataTableUnflattenTest, CountsOfTheOtherByteOrder) {
    Bytes reversedOne;
    Append32(reversedOne, 0x01000000);
    TagDataTable table;
    EXPECT_EQ(Read(table, reversedOne, 0x08208002), mgArgErr) << "not reversed at the current version";
    // At this version the count 0x01000000 is also tried with its bytes reversed, which gives 1.
    // Reading then goes on to the name's length and stops there, so the error is the reader's and
    // not mgArgErr.
    MgErr const err = Read(table, reversedOne, 0x06106008);
    EXPECT_NE(err, mgArgErr) << "read as one element, whose bytes are missing";
    EXPECT_NE(err, mgNoErr);
    Bytes stillLarge;
    // Neither order is usable: 0x00010001 is 65537, and reversed it is 0x01000100, or 16777472.
    Append32(stillLarge, 0x00010001);
    EXPECT_EQ(Read(table, stillLarge, 0x06106008), mgArgErr);
    Bytes negative;
    // As a signed count this is -1.
    Append32(negative, 0xFFFFFFFF);
    EXPECT_EQ(Read(table, negative, 0x08208002), mgArgErr);
    // The four failed reads shared this table, and none left an element in it.
    EXPECT_TRUE(table.IsEmpty());
}

TEST_F(TagDataTableUnflattenTest, EveryTruncationIsAnErrorAndNothingPastTheEndIsRead) {
    Bytes const whole = Saved({{"name", 5}}, 0x08208002);
    // The cuts fall in every part: below 4 bytes in the count, from 4 in the name's length, from 8
    // in the name and from 12 in the value. The full length is left out, since it would succeed.
    for (size_t n = 0; n < whole.size(); ++n) {
        // A separate vector of exactly n bytes, so the missing rest does not lie behind the buffer
        // for a read to find.
        Bytes const cut(whole.begin(), whole.begin() + static_cast<std::ptrdiff_t>(n));
        TagDataTable table;
        EXPECT_NE(Read(table, cut, 0x08208002), mgNoErr) << n << " bytes";
    }
}

TEST_F(TagDataTableUnflattenTest, TheLoadersTagReadersReachIt) {
    InstallTagDataTableHooks();
    Bytes const saved = Saved({{"x", 3}}, 0x08208002);
    TagDataTable* table = nullptr;
    // The table pointer goes in as null and the hook supplies the table. It takes no tag argument,
    // and the element comes back with tag 0.
    ASSERT_EQ(gVITagHooks.unflattenTagDataTable.load()(&table, saved.data(), static_cast<uint32_t>(saved.size()),
                                                       0x08208002, nullptr),
              mgNoErr);
    ASSERT_NE(table, nullptr);
    int32_t tag = -1;
    EXPECT_EQ(Value(*table, "x", &tag), 3);
    EXPECT_EQ(tag, 0);
    // The table came from a hook and goes back through its counterpart, which therefore has to run
    // before the hooks are cleared.
    gVITagHooks.deleteTagDataTable.load()(table);
    // The hooks are global and outlast the test, so they are set to null for whatever runs next in
    // the process.
    gVITagHooks.unflattenTagDataTable.store(nullptr);
    gVITagHooks.deleteTagDataTable.store(nullptr);
}

}  // namespace ZB_FILE_LOCAL
