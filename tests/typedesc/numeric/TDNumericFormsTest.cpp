// The flat and saved forms of the integer descriptors, read through the
// factory and through the handles.
#include <gtest/gtest.h>

#include <typeinfo>

#include "manager/memory/MemoryManager.h"
#include "support/CapturedReports.h"
#include "typedesc/core/descriptor/TDFactory.h"
#include "typedesc/support/FlatTestSupport.h"
#include "typedesc/support/NumericTestSupport.h"

namespace ZB_FILE_LOCAL {

using namespace flat;

// Writes descriptors to bytes and reads them back, in the flat form and in the saved form, where
// the attribute's parts are written apart. Damage is met differently: a flat descriptor with parts
// past its end gives an empty handle, while a saved attribute that cannot be read is dropped and
// the code falls by 0x10. The bytes here are the items "a" and "bc": a count of 2, each text
// behind its length, and a pad byte because 2 + 2 + 3 = 7 is odd.
Bytes const kABCItems = {0x00, 0x02, 0x01, 'a', 0x02, 'b', 'c', 0x00};

TEST(TDNumericFormsTest, AnEnumeratedUInt8WritesItsItems) {
    TDRUInt8 const td(Items({"a", "bc"}), nullptr);
    // Four bytes of head and the eight of the items, pad included.
    EXPECT_EQ(td.GetFlatTDSize(0), 12u);
    EXPECT_EQ(FlatOf(td), Desc(0x15, kABCItems));
    TDRUInt8 const named(Items({"a", "bc"}), U("nm"));
    EXPECT_EQ(FlatOf(named), Named(Desc(0x15, kABCItems), "nm"));
    EXPECT_EQ(FromFlat(FlatOf(named)), named);
}

TEST(TDNumericFormsTest, FlatFormsReadBackThroughWrappers) {
    // Two typedefs, one inside the other, around a named descriptor. The handle keeps the outer
    // one, so 9 is expected below and not 7.
    Bytes const wrapped = Typedef(Typedef(Named(Desc(0x15, kABCItems), "sel"), 7, "inner.ctl"), 9, "outer.ctl");
    TDR const td = FromFlat(wrapped);
    ASSERT_FALSE(td.IsEmpty());
    EXPECT_EQ(td.GetTypeCode(), 0x15);
    EXPECT_TRUE(td.HasTypedef());
    EXPECT_EQ(td.GetTypedefAttribute().GetValue(), 9u);
    EXPECT_EQ(Text(td.GetName()), "sel");
    EXPECT_EQ(ItemsOf(td), (std::vector<std::string>{"a", "bc"}));
    Bytes bytes = wrapped;
    EXPECT_EQ(TDRUInt8(It(bytes), 0), td);
    // The wrappers are looked through, but the leaf must have the handle's own kind: 0x15 is not
    // converted to a UInt16, and the handle stays empty.
    EXPECT_TRUE(TDRUInt16(It(bytes), 0).IsEmpty());
    TDWUInt8 const w(It(bytes), 0);
    ASSERT_FALSE(w.IsEmpty());
    // A writable handle reads into a descriptor of its own, which has to be checked in before it
    // is compared with the other.
    EXPECT_FALSE(w.GetTDImpPtr()->IsCheckedIn());
    EXPECT_EQ(w.CheckIn(), td);

    Bytes int16 = Typedef(Num(0x02), 4, "i.ctl");
    TDRInt16 const i16(It(int16), 0);
    ASSERT_FALSE(i16.IsEmpty());
    EXPECT_EQ(i16.GetTypedefAttribute().GetValue(), 4u);
    // The typedef is part of the flat form, so writing gives back the same bytes, wrapper
    // included.
    EXPECT_EQ(FlatOf(i16), int16);
    Bytes uint16 = Typedef(Num(0x06), 4, "i.ctl");
    EXPECT_TRUE(TDRInt16(It(uint16), 0).IsEmpty());
}

TEST(TDNumericFormsTest, AFailedFlatReadLeavesTheHandle) {
    TDRInt16 held(U("kept"));
    Bytes other = Num(0x03);
    // The code is Int32's, so the read fails and must not have dropped the old descriptor on the
    // way.
    EXPECT_FALSE(held.NewFromFlatTD(It(other), 0));
    EXPECT_EQ(Text(held.GetName()), "kept");
    Bytes own = Num(0x02);
    // Compares pointers: the unnamed Int16 read from bytes and the one made by the default
    // constructor share one implementation.
    EXPECT_EQ(held.NewFromFlatTD(It(own), 0), TDRInt16().GetTDImpPtr());
    EXPECT_EQ(held, TDRInt16());
}

TEST(TDNumericFormsTest, PartsPastTheDescriptorMakeItInvalid) {
    // The size word is the limit, not the end of the buffer. In "item past the size word" the four
    // text bytes are all there, but three of them lie behind the descriptor, so it is invalid all
    // the same.
    struct Case {
        char const* what;
        Bytes flat;
    } const cases[] = {
        {"count past the end", Desc(0x15, {0x00, 0x03, 0x01, 'a', 0x01, 'b'})},
        {"item past the end", Desc(0x16, {0x00, 0x01, 0x05, 'a'})},
        {"negative count", Desc(0x17, {0xFF, 0xFF, 0x00, 0x00})},
        {"no count", Desc(0x15)},
        {"item past the size word", Cat({Desc(0x15, {0x00, 0x01, 0x04, 'a'}), {'b', 'c', 'd', 0}})},
        {"count past the end behind a typedef", Typedef(Desc(0x15, {0x00, 0x02, 0x01, 'a'}), 0, "t")},
    };
    for (Case const& c : cases) {
        CapturedReports reports;
        Bytes bytes = c.flat;
        EXPECT_TRUE(FromFlat(bytes).IsEmpty()) << c.what;
        // The typed handles are tried on each row, though a row's code fits one of them at most;
        // for the rest the code alone is enough to leave them empty.
        EXPECT_TRUE(TDRUInt8(It(bytes), 0).IsEmpty()) << c.what;
        EXPECT_TRUE(TDWUInt32(It(bytes), 0).IsEmpty()) << c.what;
    }
}

// The descriptor's saved parts as it writes them.
Bytes SavedPartsOf(TDR const& td) {
    HandleOutputBuf buf(0);
    // A fixed byte order lets the expected parts be written out as plain bytes on any machine.
    TDDataWriter writer(&buf, kFlatTDCurrentVersion, kBigEndianizer);
    EXPECT_EQ(td.GetTDImpPtr()->FlattenTDPartsForSaving(&writer), mgNoErr);
    return HandleBytes(buf);
}

TEST(TDNumericFormsTest, SavedFormsRoundTrip) {
    // Only items appear in the parts. The names and the typedef do not, yet the list read back
    // below must equal the one saved, so they have to travel elsewhere in the saved form.
    struct Case {
        TDR td;
        Bytes parts;
    } const cases[] = {
        // Three bytes of items, then the pad byte; four bytes need none.
        {TDRUInt8(Items({"ab"}), nullptr), {0x00, 0x01, 0x02, 'a', 'b', 0x00}},
        {TDRUInt16(Items({"a", "b"}), U("two")), {0x00, 0x02, 0x01, 'a', 0x01, 'b'}},
        {TDRUInt32(Items({}), nullptr), {0x00, 0x00}},
        {TDRUInt32(TDRTypedef(QualifiedNames({"l.zblib", "t.ctl"}), 2), U("t")), {}},
        {TDRInt64(U("big")), {}},
        {TDRUInt64(), {}},
    };
    std::vector<TDR> all;
    for (Case const& c : cases) {
        EXPECT_EQ(SavedPartsOf(c.td), c.parts) << c.td.GetTypeCode();
        all.push_back(c.td);
    }
    CapturedReports reports;
    std::vector<TDR> back;
    // Saves all the descriptors together and not one by one, so their order is tested as well.
    ASSERT_EQ(TypesOf(SavedOf(all), &back), mgNoErr);
    EXPECT_EQ(back, all);
    EXPECT_EQ(reports.count(), 0u);
}

TEST(TDNumericFormsTest, ASavedEnumerationThatCannotBeReadIsDropped) {
    Bytes const parts = {0x00, 0x01, 0x01, 'a'};
    for (bool const fail : {false, true}) {
        // The descriptor has the enumerated code before any item is read, so a failed read has to
        // take the code back.
        TDImpPtr const td = NewTDForSavedCode(0x16);
        ASSERT_EQ(td->GetTypeCode(), 0x16);
        MemInputBuf in(parts.data(), static_cast<uint32_t>(parts.size()));
        TDDataReader reader(&in, kFlatTDCurrentVersion, kBigEndianizer);
        CapturedReports reports;
        // The item's block is the first the reading asks of the zone.
        MemInjectAllocFailures(fail ? 1 : 0);
        // Losing the attribute is no failure of the descriptor: the call succeeds, and without the
        // block the code falls from 0x16 to 0x06.
        EXPECT_EQ(td->ConstructTD(&reader), mgNoErr);
        // Switched off at once, so that the checks below and the next round run with normal
        // allocation.
        MemInjectAllocFailures(0);
        EXPECT_EQ(td->GetTypeCode(), fail ? 0x06 : 0x16);
        EXPECT_EQ(ItemsOf(TDR(td, 1)).size(), fail ? 0u : 1u);
    }
}

TEST(TDNumericFormsTest, ASavedAttributeCutShortIsDropped) {
    // An attribute is kept whole or not at all: with two entries announced and one there, the
    // complete one goes too. A missing pad byte also counts as cut, since 2 + 1 + 2 = 5 bytes are
    // odd and need one.
    struct Case {
        char const* what;
        uint8_t code;
        Bytes parts;
        TDTypeCode expected;
    } const cases[] = {
        {"three items, one there", 0x16, {0x00, 0x03, 0x01, 'a'}, 0x06},
        {"an item cut inside its text", 0x16, {0x00, 0x01, 0x03, 'a', 'b'}, 0x06},
        {"the pad byte missing", 0x15, {0x00, 0x01, 0x02, 'a', 'b'}, 0x05},
        {"no count", 0x17, {0x00}, 0x07},
        {"all items", 0x16, {0x00, 0x02, 0x01, 'a', 0x01, 'b'}, 0x16},
        {"two entries, one there", 0x1A, {0x00, 0x02, 0x00, 0x01, 0x00, 0x01}, 0x0A},
        {"an entry cut inside its exponent", 0x19, {0x00, 0x01, 0x00, 0x01, 0x00}, 0x09},
        {"no units count", 0x1B, {}, 0x0B},
        {"all entries", 0x1A, {0x00, 0x01, 0x00, 0x01, 0x00, 0x01}, 0x1A},
    };
    for (Case const& c : cases) {
        TDImpPtr const td = NewTDForSavedCode(c.code);
        // Stops before the pointer is used.
        ASSERT_TRUE(td) << c.what;
        ASSERT_EQ(td->GetTypeCode(), c.code) << c.what;
        MemInputBuf in(c.parts.data(), static_cast<uint32_t>(c.parts.size()));
        TDDataReader reader(&in, kFlatTDCurrentVersion, kBigEndianizer);
        EXPECT_EQ(td->ConstructTD(&reader), mgNoErr) << c.what;
        EXPECT_EQ(td->GetTypeCode(), c.expected) << c.what;
    }
}

TEST(TDNumericFormsTest, ADescriptorTheWriterHasAddsNoSize) {
    TDRUInt16 const td(Items({"one", "two"}), nullptr);
    HandleOutputBuf buf(0);
    TDDataWriter writer(&buf, kFlatTDCurrentVersion, kBigEndianizer);
    int32_t size = 0;
    ASSERT_EQ(td.GetFlatSizeForSaving(&size, &writer), mgNoErr);
    // Four bytes for the descriptor and ten for its items: the count takes 2 and each text 1 + 3.
    // That is even, so there is no pad byte.
    EXPECT_EQ(size, 4 + 10);
    int32_t again = 0;
    int32_t index = -1;
    // The writer remembers the descriptor from the call above, so this one adds nothing and
    // answers the index already given, 0. The start value -1 shows that it was really set.
    ASSERT_EQ(td.GetTDImpPtr()->GetFlatSizeForSaving(&again, &writer, &index), mgNoErr);
    EXPECT_EQ(again, 0);
    EXPECT_EQ(index, 0);
}

TEST(TDNumericFormsTest, TheFactoryBuildsTheLeavesForTheirCodes) {
    for (uint8_t code = 0x01; code <= 0x08; ++code) {
        TDR const td = FromFlat(Num(code));
        EXPECT_EQ(td.GetTypeCode(), code);
        // Compares the classes of the objects, not of the pointers: the flat and the saved route
        // must build the same leaf for a code.
        EXPECT_EQ(typeid(*td.GetTDImpPtr()), typeid(*NewTDForSavedCode(code)));
        EXPECT_EQ(td, FromFlat(FlatOf(td)));
    }
    for (uint8_t code = 0x15; code <= 0x17; ++code) {
        TDImpPtr const saved = NewTDForSavedCode(code);
        ASSERT_TRUE(saved);
        EXPECT_EQ(saved->GetTypeCode(), code);
        // Taking off 0x10 must lead to the same class, as the enumeration is an attribute of the
        // leaf and not a leaf of its own.
        EXPECT_EQ(typeid(*saved), typeid(*NewTDForSavedCode(static_cast<uint8_t>(code - 0x10))));
    }
    // The loops only compare the two routes with each other; these two checks tie the codes to
    // named classes.
    EXPECT_EQ(typeid(*FromFlat(Num(0x01)).GetTDImpPtr()), typeid(TDInt8Imp));
    EXPECT_EQ(typeid(*FromFlat(Desc(0x17, U16(0))).GetTDImpPtr()), typeid(TDUInt32Imp));
}

}  // namespace ZB_FILE_LOCAL
