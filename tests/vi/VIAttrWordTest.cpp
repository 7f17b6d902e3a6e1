// The attribute setter on a reentrant VI and its two clones.
#include <gtest/gtest.h>

#include <memory>
#include <vector>

#include "exec/support/DataSpaceTestSupport.h"
#include "support/ZoneTest.h"
#include "vi/VirtualInstrument.h"

namespace ZB_FILE_LOCAL {

// Names are length-prefixed: the first byte counts the characters that follow.
unsigned char const kName[] = "\x04" "a.vi";

class VIAttrWordTest : public ZoneTest {
protected:
    // Builds a reentrant source and its clones numbered 1 and 2. The flag is set before
    // CreateClone runs. The first test calls this again for each case, so it has to replace
    // whatever an earlier call left.
    void SetUp() override {
        ZoneTest::SetUp();
        m_source.reset(NewVIOfType(2, Identity(kName)));
        m_source->SetVIFlags(VirtualInstrument::kReentrant);
        for (int32_t n = 1; n <= 2; ++n) {
            unsigned char name[] = "\x06" "a.vi:0";
            // Byte 0 is the length and bytes 1 to 6 hold the text, so index 6 is the digit: n = 2
            // gives "a.vi:2". This works for one-digit numbers only.
            name[6] = static_cast<unsigned char>('0' + n);
            m_clones[n - 1].reset(m_source->CreateClone(Identity(name), n));
            ASSERT_NE(m_clones[n - 1], nullptr);
        }
    }
    static LinkIdentity Identity(unsigned char const* name) {
        return LinkIdentity(name, nullptr, nullptr, 1);
    }
    std::unique_ptr<VirtualInstrument> m_clones[2];
    // Declared after the clones and so destroyed before them, the same order in which a repeated
    // SetUp replaces the old objects.
    std::unique_ptr<VirtualInstrument> m_source;
};

TEST_F(VIAttrWordTest, SelectorsAndWhatTheClonesReceive) {
    using Get = uint32_t (*)(VirtualInstrument const&);
    // The word is set to before on all three VIs where the selector needs it, value goes through
    // the setter, and get then reads the word back for comparison with source and clone.
    struct Case {
        int32_t which;
        uint32_t before;
        uint32_t value;
        Get get;
        uint32_t source;
        uint32_t clone;
    };
    // In both rows of selector 0 bit 0x4 is stored inverted: 0x18 gives 0x1C, and 0x14 gives 0x10.
    // For selector 2, 0x80021 loses 0x20 and keeps the earlier 0x8000, giving 0x88001; the clone
    // then turns that into 0x8001 and, with 0x800000 added, 0x808001.
    Case const cases[] = {
        {0, 0, 0x18, [](VirtualInstrument const& v) { return uint32_t{v.GetWindowFlags()}; }, 0x1C, 0x1C},
        {0, 0x4, 0x14, [](VirtualInstrument const& v) { return uint32_t{v.GetWindowFlags()}; }, 0x10, 0x10},
        {1, 0, 0x33, [](VirtualInstrument const& v) { return uint32_t{v.GetButtonsHidden()}; }, 0x33, 0x33},
        // 0x8020 keep their values; clones lose 0x80000 and gain 0x800000.
        {2, 0x8000, 0x80021, [](VirtualInstrument const& v) { return v.GetVIInstrState(); }, 0x88001, 0x808001},
        // Clones never take the reentrancy bits.
        {3, 0, 0x1000021, [](VirtualInstrument const& v) { return v.GetVIFlags(); }, 0x1000021, 0x1},
        {4, 0, 0x1000000, [](VirtualInstrument const& v) { return v.GetVIFlags2(); }, 0x1000000, 0x1000000},
        // Clones stay exactly clones.
        {5, 0, 0x1234, [](VirtualInstrument const& v) { return v.GetVIFlags3(); }, 0x1234, 0x40000},
        {6, 0, 0x4000, [](VirtualInstrument const& v) { return v.GetVIFlags4(); }, 0x4000, 0x4000},
        {7, 0, 0x12, [](VirtualInstrument const& v) { return uint32_t{v.GetRunOptions()}; }, 0x12, 0x12},
        {15, 0, 0x140, [](VirtualInstrument const& v) { return uint32_t{v.GetPanelPosition(0)}; }, 0x140, 0x140},
        {16, 0, 0x90, [](VirtualInstrument const& v) { return uint32_t{v.GetPanelPosition(1)}; }, 0x90, 0x90},
    };
    for (Case const& c : cases) {
        SCOPED_TRACE(c.which);
        // Fresh VIs for each row, since the words written by the previous row would otherwise
        // still be there.
        SetUp();
        for (VirtualInstrument* vi : {m_source.get(), m_clones[0].get(), m_clones[1].get()}) {
            // Only selectors 0 and 2 have rows that start from a word other than zero.
            switch (c.which) {
                case 0: vi->SetWindowFlags(static_cast<uint16_t>(c.before)); break;
                case 2: vi->SetVIInstrState(c.before); break;
                default: break;
            }
        }
        EXPECT_EQ(SetVIAttrWord(m_source.get(), c.value, c.which), mgNoErr);
        EXPECT_EQ(c.get(*m_source), c.source);
        for (auto const& clone : m_clones) {
            EXPECT_EQ(c.get(*clone), c.clone);
            EXPECT_TRUE(clone->IsClone());
        }
    }
}

// What one VI holds of every word the setter can reach.
std::vector<uint32_t> Words(VirtualInstrument const& v) {
    // A word missing from this list could change without the next test noticing.
    return {v.GetWindowFlags(),  v.GetButtonsHidden(), v.GetVIInstrState(),     v.GetVIFlags(),
            v.GetVIFlags2(),     v.GetVIFlags3(),      v.GetVIFlags4(),         v.GetRunOptions(),
            v.GetPanelPosition(0), v.GetPanelPosition(1)};
}

TEST_F(VIAttrWordTest, OtherSelectorsStoreNothing) {
    struct Case {
        int32_t which;
        MgErr err;
    } const cases[] = {{8, mgNoErr}, {9, mgNoErr}, {13, mgNoErr}, {17, mgNoErr}, {-1, mgNoErr},
                       // A handle per clone does not fit the 32-bit value.
                       {kVIAttrCloneHandle, mgNotSupported}};
    for (Case const& c : cases) {
        SCOPED_TRACE(c.which);
        // The snapshot is taken anew for each selector. The second clone is compared with the
        // first one's words, as both were set up alike.
        std::vector<uint32_t> const source = Words(*m_source), clone = Words(*m_clones[0]);
        // With all bits set, a stray store would show in nearly any word it reached.
        EXPECT_EQ(SetVIAttrWord(m_source.get(), 0xFFFFFFFF, c.which), c.err);
        EXPECT_EQ(Words(*m_source), source);
        EXPECT_EQ(Words(*m_clones[0]), clone);
        EXPECT_EQ(Words(*m_clones[1]), clone);
    }
    // Without a VI the result still depends on the selector alone.
    EXPECT_EQ(SetVIAttrWord(nullptr, 1, 3), mgNoErr);
    EXPECT_EQ(SetVIAttrWord(nullptr, 1, kVIAttrCloneHandle), mgNotSupported);
}

TEST_F(VIAttrWordTest, PanelFlagsReachTheDataSpace) {
    DataServicesScope services;
    auto map = MapOf({{TDRInt32(), 0}});
    MgErr err = 1;
    OwnedDataSpace ds(DataSpace::CreateDefault(&err, m_source.get(), 8, 0, map.get()));
    ASSERT_NE(ds, nullptr);
    // The VI only borrows the data space, which ds owns; the last line of the test detaches it
    // before ds goes out of scope.
    m_source->SetDataBlock(ds.get());
    // A reference, so each check below reads the byte as the latest call left it.
    uint8_t const& panel = ds->Header()->panelOptions;
    // In the flags of selector 3, 0x8000 shows as panel bit 0x1 and 0x40 as 0x2, so 0x8040 gives
    // 0x3.
    SetVIAttrWord(m_source.get(), 0x8040, 3);
    EXPECT_EQ(panel, 0x3);
    SetVIAttrWord(m_source.get(), 0x8000, 3);
    EXPECT_EQ(panel, 0x1);
    // Bit 0x1000000 of selector 4 adds panel bit 0x4 to the 0x1 already there, and clearing it
    // takes only that bit away.
    SetVIAttrWord(m_source.get(), 0x1000000, 4);
    EXPECT_EQ(panel, 0x5);
    SetVIAttrWord(m_source.get(), 0, 4);
    EXPECT_EQ(panel, 0x1);
    SetVIAttrWord(m_source.get(), 0x40, 3);
    EXPECT_EQ(panel, 0x2) << "0x8000 clear empties the byte";
    SetVIAttrWord(m_source.get(), 0x40 | 0x4000, 3);
    EXPECT_EQ(panel, 0x2) << "unchanged panel bits leave the byte";
    m_source->SetDataBlock(nullptr);
}

}  // namespace ZB_FILE_LOCAL
