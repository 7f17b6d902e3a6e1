// The variant descriptor: its data operations over one variant pointer, the
// two forms of flattened variants, copies and conversions out of a variant,
// comparison, and the forms and handles of the descriptor.
#include <gtest/gtest.h>

#include <cstring>

#include "data/variant/ZbVariant.h"
#include "support/CapturedReports.h"
#include "typedesc/measure/TDMeasureHandles.h"
#include "typedesc/support/MeasureTestSupport.h"

namespace ZB_FILE_LOCAL {

using namespace flat;

constexpr uint32_t kLastOleVersion = 0x06002054;

class TDVariantTest : public LayersInstalled {
protected:
    void TearDown() override {
        ZbVariantDestroy(m_slot);
        LayersInstalled::TearDown();
    }

    // The slot of one datum.
    ZbVariant* m_slot = nullptr;
    TDRZBVariant const m_type;
};

TEST_F(TDVariantTest, DefaultDataAndRelease) {
    // Mode 0 takes the slot as garbage; another mode keeps what it holds.
    std::memset(&m_slot, 0xA5, sizeof m_slot);
    EXPECT_EQ(m_type.InflateDefData(&m_slot, 0), mgNoErr);
    EXPECT_EQ(m_slot, nullptr);
    m_slot = new ZbVariant;
    ZbVariant* const held = m_slot;
    EXPECT_EQ(m_type.InflateDefData(&m_slot, 1), mgNoErr);
    EXPECT_EQ(m_slot, held);
    // Nothing to release in a null slot, or past the end.
    ZbVariant* none = nullptr;
    EXPECT_EQ(m_type.DeflateData(&none, &none + 1, 0), 0);
    EXPECT_EQ(m_type.DeflateData(&m_slot, &m_slot, 0), 0);
    EXPECT_EQ(m_slot, held);
    // Both flags release the variant and report what its release gave back.
    for (int32_t flag : {0, 1}) {
        if (!m_slot)
            m_slot = new ZbVariant;
        EXPECT_EQ(m_type.DeflateData(&m_slot, &m_slot + 1, flag), static_cast<int32_t>(sizeof(ZbVariant))) << flag;
        EXPECT_EQ(m_slot, nullptr) << flag;
    }
    m_slot = new ZbVariant;
    EXPECT_EQ(m_type.ShrinkData(8, &m_slot, &m_slot + 1, 1), 0);
    EXPECT_NE(m_slot, nullptr);
    int32_t const size = ZbVariantByteSize(m_slot);
    EXPECT_GE(size, static_cast<int32_t>(sizeof(ZbVariant)));
    EXPECT_EQ(m_type.GetTDImpPtr()->ShrinkData(&m_slot, nullptr, 0), size);
    EXPECT_EQ(m_slot, nullptr);
    m_slot = new ZbVariant;
    EXPECT_EQ(m_type.ResetToDefaultData(&m_slot), mgNoErr);
    EXPECT_EQ(m_slot, nullptr);
    EXPECT_EQ(m_type.DataSizeCore(0), static_cast<int32_t>(sizeof(void*)));
    EXPECT_EQ(m_type.DataShape0(), 1);
}

// Which reader each version takes: the OLE variants' (16 bytes each passed
// over) up to 0x06002054, the flattened variants' after it, which take a
// word of zero for a length too short (74). Both leave an empty variant,
// which the slot drops.
TEST_F(TDVariantTest, ReadDataTakesTheReaderOfTheVersion) {
    Bytes const in(32, 0);
    struct Case {
        uint32_t version;
        int32_t count;
        bool withSlot;
        int32_t errBefore;
        int32_t err;
        int32_t consumed;
    } const cases[] = {
        {kLastOleVersion, 1, true, 0, 0, 16},       {kLastOleVersion + 1, 1, true, 0, 74, 4},
        {kLastOleVersion, 2, false, 0, 0, 32},      {kLastOleVersion + 1, 2, false, 0, 74, 4},
        {0, 1, true, 0, 74, 4},                     {kLastOleVersion + 1, 0, true, 0, 0, 0},
        {kLastOleVersion + 1, -1, true, 0, 0, 0},   {kLastOleVersion + 1, 1, true, 7, 7, 0},
    };
    for (Case const& c : cases) {
        if (!m_slot)
            m_slot = new ZbVariant;
        ZbVariant* slot = m_slot;
        DataRead const r =
            ReadData(m_type, in, c.version, c.count, c.withSlot ? &slot : nullptr, kBigEndianizer, c.errBefore);
        EXPECT_EQ(r.consumed, c.consumed) << c.version << " " << c.count;
        EXPECT_EQ(r.err, c.err) << c.version << " " << c.count;
        bool const dropped = c.withSlot && c.consumed > 0;
        EXPECT_EQ(slot, dropped ? nullptr : m_slot) << c.version << " " << c.count;
        if (dropped)
            m_slot = nullptr;
    }
    Bytes const cut(8, 0);
    if (!m_slot)
        m_slot = new ZbVariant;
    ZbVariant* slot = m_slot;
    EXPECT_NE(ReadData(m_type, cut, kLastOleVersion, 1, &slot, kBigEndianizer, 0).err, mgNoErr)
        << "an OLE variant cut short";
}

TEST_F(TDVariantTest, ReadDataFillsOneSlotADatum) {
    GetTDServices().unflattenVariant = FakeUnflatten;
    Bytes const in = Cat({U32(1), U32(0), U32(1)});
    ZbVariant* slots[3] = {};
    DataRead const r = ReadData(m_type, in, kFlatTDCurrentVersion, 3, slots);
    EXPECT_EQ(r.consumed, 12);
    EXPECT_EQ(r.err, mgNoErr);
    EXPECT_NE(slots[0], nullptr);
    EXPECT_EQ(slots[1], nullptr);
    EXPECT_NE(slots[2], nullptr);
    for (ZbVariant* v : slots)
        ZbVariantDestroy(v);
    // A null destination reads and drops; the reading stops at its error.
    EXPECT_EQ(ReadData(m_type, in, kFlatTDCurrentVersion, 3, nullptr).consumed, 12);
    DataRead const past = ReadData(m_type, in, kFlatTDCurrentVersion, 5, nullptr);
    EXPECT_EQ(past.consumed, 12);
    EXPECT_NE(past.err, mgNoErr);
}

TEST_F(TDVariantTest, CopiesAndConversionsOutOfAVariant) {
    m_slot = new ZbVariant;
    ZbVariant* copy = nullptr;
    EXPECT_EQ(m_type.CopyData(&m_slot, &copy, nullptr, 0), mgNoErr);
    EXPECT_NE(copy, nullptr);
    EXPECT_NE(copy, m_slot);
    ZbVariant* const none = nullptr;
    EXPECT_EQ(m_type.CopyDataConvert(TDRZBVariant(reinterpret_cast<unsigned char const*>("v")), &none, &copy, 0),
              mgNoErr);
    EXPECT_EQ(copy, nullptr);
    // A null variant into a number fails and leaves the number's default.
    int32_t number = 1234;
    EXPECT_EQ(m_type.CopyDataConvert(FromFlat(I32()), &none, &number, 0), 91);
    EXPECT_EQ(number, 0);
    EXPECT_EQ(m_type.CopyDataConvert(FromFlat(Desc(0x00)), &none, &number, 0), mgNoErr);
}

TEST_F(TDVariantTest, ComparesEqualToEveryVariant) {
    TDImp const* const td = m_type.GetTDImpPtr().get();
    EXPECT_EQ(td->CmpTD(FromFlat(Named(Desc(0x53), "other")).GetTDImpPtr().get(), 0), 0);
    EXPECT_EQ(td->CmpTD(FromFlat(Bool()).GetTDImpPtr().get(), 0), 0x100);
    EXPECT_EQ(td->CmpTD(FromFlat(Bool()).GetTDImpPtr().get(), 0x2000), 0x10);
}

TEST(TDVariantFormsTest, FlatFormAndHandles) {
    TDRZBVariant const unnamed;
    EXPECT_EQ(FlatOf(unnamed), Desc(0x53));
    EXPECT_EQ(FromFlat(Desc(0x53)), unnamed);
    EXPECT_TRUE(unnamed.IsZbVariant());
    EXPECT_EQ(TDRZBVariant(reinterpret_cast<unsigned char const*>("")), unnamed);
    TDRZBVariant const named(reinterpret_cast<unsigned char const*>("v"));
    EXPECT_EQ(FlatOf(named), Named(Desc(0x53), "v"));
    Bytes const wrapped = Typedef(Desc(0x53), 2, "v.ctl");
    TDRZBVariant const fromFlat(TDIter(const_cast<uint8_t*>(wrapped.data()), uint32_t(wrapped.size())), 0);
    EXPECT_TRUE(fromFlat.HasTypedef());
    EXPECT_TRUE(TDRZBVariant(TDIter(const_cast<uint8_t*>(Bool().data()), 4), 0).IsEmpty());
    // Every variant descriptor saves and reads back as itself.
    std::vector<TDR> back;
    ASSERT_EQ(TypesOf(SavedOf({unnamed, named, fromFlat}), &back), mgNoErr);
    EXPECT_EQ(back, (std::vector<TDR>{unnamed, named, fromFlat}));
    TDWZBVariant const w;
    EXPECT_EQ(TDR(w), unnamed);
}

}  // namespace ZB_FILE_LOCAL
