// Records of references to items inside a container: their golden bytes,
// exact consumption before a following record, absent and malformed GUID
// texts, the heap kind's offsets and every length checked against the bytes
// left.
#include <gtest/gtest.h>

#include <cstring>
#include <string>

#include "linker/records/SaveInfoFields.h"
#include "linker/records/SavedRecordBytes.h"
#include "linker/refs/CItemSaveInfo.h"
#include "linker/refs/LStrHandleText.h"
#include "manager/format/BinDataReader.h"
#include "manager/report/FourCharCode.h"
#include "manager/text/StringLStr.h"

namespace ZB_FILE_LOCAL {

using CItemSaveInfoTest = SavedRecordTest;

constexpr uint32_t kVersion = 0x08208002;
constexpr char kGuidText[] = "01234567-89ab-cdef-fedc-ba9876543210";

Golden& LStrField(Golden& g, std::string const& s) {
    g.I32(int32_t(s.size()));
    for (char const c : s)
        g.U8(uint8_t(c));
    return g;
}

// The basic record, the two texts and the GUID text.
Golden CItem(std::string const& guidText, char const* code = "VIVr") {
    Golden g;
    g.Code(code).Align(4).Names({"lib.lvlib", "var"}).Align(2).AbsPath({"c", "lib.lvlib"});
    LStrField(g, "first");
    LStrField(g, "second");
    return LStrField(g, guidText);
}

RecordBytes WithSentinel(Golden g) {
    g.Code("SNTL").U32(0xDEADBEEF);
    return g.Bytes();
}

std::string Text(LStrHandle h) {
    return h ? std::string(reinterpret_cast<char const*>((*h)->str), size_t(LStrLen(*h))) : std::string();
}

_TDGUID ExpectedGuid() {
    uint8_t const bytes[16] = {0x01, 0x23, 0x45, 0x67, 0x89, 0xAB, 0xCD, 0xEF,
                               0xFE, 0xDC, 0xBA, 0x98, 0x76, 0x54, 0x32, 0x10};
    _TDGUID g;
    ReadFlatGUID(bytes, &g);
    return g;
}

void Fill(BaseToCItemSaveInfo& r) {
    SetNames(r, {"lib.lvlib", "var"});
    r.m_path = AbsPath({"c", "lib.lvlib"});
    ASSERT_EQ(TextToLStrHandle("first", r.m_firstText), mgNoErr);
    ASSERT_EQ(TextToLStrHandle("second", r.m_secondText), mgNoErr);
    r.m_itemGuid = ExpectedGuid();
}

TEST_F(CItemSaveInfoTest, RecordReadsItsFieldsAndStopsBeforeTheNextRecord) {
    Golden const g = CItem(kGuidText);
    ReadOutcome const back = ReadRecord(BaseToCItemSaveInfo::Read, WithSentinel(g), kVersion);
    ASSERT_EQ(back.err, mgNoErr);
    EXPECT_EQ(back.consumed, g.Bytes().size());
    auto const* r = As<BaseToCItemSaveInfo>(back);
    ASSERT_NE(r, nullptr);
    EXPECT_EQ(Names(*r), (std::vector<std::string>{"lib.lvlib", "var"}));
    EXPECT_EQ(Text(r->m_firstText), "first");
    EXPECT_EQ(Text(r->m_secondText), "second");
    EXPECT_EQ(CmpGUIDs(r->m_itemGuid, ExpectedGuid()), 0);
    EXPECT_EQ(As<HeapToCItemSaveInfo>(back), nullptr);
}

TEST_F(CItemSaveInfoTest, FlattenWritesWhatTheReaderReads) {
    BaseToCItemSaveInfo r(FourCharCode("VIVr"));
    Fill(r);
    EXPECT_EQ(Flattened(r, kVersion), CItem(kGuidText).Bytes());

    HeapToCItemSaveInfo h(FourCharCode("VIVr"));
    Fill(h);
    h.m_offsets.Insert(12, GenericList<int32_t>::kEnd);
    h.m_offsets.Insert(-8, GenericList<int32_t>::kEnd);
    Golden g = CItem(kGuidText);
    g.I32(2).I32(12).I32(-8);
    EXPECT_EQ(Flattened(h, kVersion), g.Bytes());
}

TEST_F(CItemSaveInfoTest, AbsentOrMalformedGuidTextLeavesTheDefaultGuid) {
    char const* const kTexts[] = {"", "not a guid", "01234567-89ab-cdef-fedc-ba987654321g",
                                  "{01234567-89ab-cdef-fedc-ba9876543210}"};
    for (char const* text : kTexts) {
        Golden const g = CItem(text);
        ReadOutcome const back = ReadRecord(BaseToCItemSaveInfo::Read, WithSentinel(g), kVersion);
        ASSERT_EQ(back.err, mgNoErr) << text;
        EXPECT_EQ(back.consumed, g.Bytes().size()) << text;
        auto const* r = As<BaseToCItemSaveInfo>(back);
        EXPECT_EQ(CmpGUIDs(r->m_itemGuid, mEmptyGUID), 0) << text;
        EXPECT_EQ(Text(r->m_secondText), "second");
    }
}

TEST_F(CItemSaveInfoTest, EmptyTextsReadAsNullHandles) {
    Golden g;
    g.Code("VIVr").Align(4).Names({"x"}).Align(2).AbsPath({"c"});
    g.I32(0).I32(0).I32(0);
    ReadOutcome const back = ReadRecord(BaseToCItemSaveInfo::Read, WithSentinel(g), kVersion);
    ASSERT_EQ(back.err, mgNoErr);
    EXPECT_EQ(back.consumed, g.Bytes().size());
    auto const* r = As<BaseToCItemSaveInfo>(back);
    EXPECT_EQ(r->m_firstText, nullptr);
    EXPECT_EQ(r->m_secondText, nullptr);
}

TEST_F(CItemSaveInfoTest, HeapRecordReadsItsOffsetsAndNoneForACountOfZeroOrBelow) {
    struct Case {
        int32_t count;
        std::vector<int32_t> offsets;
    };
    Case const kCases[] = {{2, {16, -4}}, {1, {0}}, {0, {}}, {-1, {}}, {INT32_MIN, {}}};
    for (Case const& c : kCases) {
        Golden g = CItem(kGuidText);
        g.I32(c.count);
        for (int32_t const o : c.offsets)
            g.I32(o);
        ReadOutcome const back = ReadRecord(HeapToCItemSaveInfo::Read, WithSentinel(g), kVersion);
        ASSERT_EQ(back.err, mgNoErr) << c.count;
        EXPECT_EQ(back.consumed, g.Bytes().size()) << c.count;
        auto const* h = As<HeapToCItemSaveInfo>(back);
        ASSERT_EQ(h->m_offsets.Size(), int32_t(c.offsets.size()));
        for (size_t i = 0; i < c.offsets.size(); ++i)
            EXPECT_EQ(h->m_offsets[int32_t(i)], c.offsets[i]);
        EXPECT_EQ(CmpGUIDs(h->m_itemGuid, ExpectedGuid()), 0);
    }
}

TEST_F(CItemSaveInfoTest, EveryTruncationFailsWithinTheBytes) {
    Golden g = CItem(kGuidText);
    g.I32(2).I32(16).I32(-4);
    RecordBytes const whole = g.Bytes();
    for (size_t n = 4; n < whole.size(); ++n) {
        RecordBytes const cut(whole.begin(), whole.begin() + long(n));
        for (auto read : {BaseToCItemSaveInfo::Read, HeapToCItemSaveInfo::Read}) {
            ReadOutcome const back = ReadRecord(read, cut, kVersion);
            EXPECT_LE(back.consumed, n);
            if (read == HeapToCItemSaveInfo::Read || n < CItem(kGuidText).Bytes().size()) {
                EXPECT_NE(back.err, mgNoErr) << n;
                EXPECT_EQ(back.record, nullptr) << n;
            }
        }
    }
}

TEST_F(CItemSaveInfoTest, CountsBeyondTheBytesLeftAreRefusedBeforeAnyAllocation) {
    // A text count or an offset count larger than what follows.
    Golden text;
    text.Code("VIVr").Align(4).Names({"x"}).Align(2).AbsPath({"c"});
    text.I32(1 << 20).Raw({'a', 'b'});
    ReadOutcome const t = ReadRecord(BaseToCItemSaveInfo::Read, text.Bytes(), kVersion);
    EXPECT_EQ(t.err, kBadSavedCount);

    Golden offsets = CItem(kGuidText);
    offsets.I32(1000).I32(1);
    ReadOutcome const o = ReadRecord(HeapToCItemSaveInfo::Read, offsets.Bytes(), kVersion);
    EXPECT_EQ(o.err, kBadSavedCount);

    Golden negative;
    negative.Code("VIVr").Align(4).Names({"x"}).Align(2).AbsPath({"c"});
    negative.I32(-5).I32(0).I32(0);
    EXPECT_NE(ReadRecord(BaseToCItemSaveInfo::Read, negative.Bytes(), kVersion).err, mgNoErr);
}

TEST(LStrHandleTextTest, TextToLStrHandleHoldsTheTextAndItsCount) {
    ASSERT_EQ(EnsureProcessZone(), mgNoErr);
    LStrHandle h = nullptr;
    ASSERT_EQ(TextToLStrHandle("", h), mgNoErr);
    ASSERT_NE(h, nullptr);
    EXPECT_EQ((*h)->cnt, 0);
    ASSERT_EQ(TextToLStrHandle("abc", h), mgNoErr);
    EXPECT_EQ(Text(h), "abc");
    EXPECT_EQ(DSGetHandleSize(reinterpret_cast<UHandle>(h)), 4u + 3u);
    DSDisposeHandle(reinterpret_cast<UHandle>(h));
}

TEST(LStrHandleTextTest, GuidTextRoundTripsThroughAHandle) {
    ASSERT_EQ(EnsureProcessZone(), mgNoErr);
    LStrHandle h = nullptr;
    ASSERT_EQ(VrqGuidToLStrHandle(ExpectedGuid(), h), mgNoErr);
    EXPECT_EQ(Text(h), kGuidText);
    _TDGUID back;
    EXPECT_TRUE(LStrHandleToVrqGuid(h, &back));
    EXPECT_EQ(CmpGUIDs(back, ExpectedGuid()), 0);
    // Resized in place for another GUID.
    ASSERT_EQ(VrqGuidToLStrHandle(mEmptyGUID, h), mgNoErr);
    EXPECT_EQ(Text(h), "00000000-0000-0000-0000-000000000000");
    DSDisposeHandle(reinterpret_cast<UHandle>(h));
    EXPECT_FALSE(LStrHandleToVrqGuid(nullptr, &back));
}

}  // namespace ZB_FILE_LOCAL
