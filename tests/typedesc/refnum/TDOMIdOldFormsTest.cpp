// Flat identities of older versions: the kind-8 flags word that some
// versions wrote byte-swapped, read repaired from a copy, and identities of
// data older than 0x08002126, converted from a copy with this thread's
// previous version set meanwhile. The caller's bytes never change.
#include <gtest/gtest.h>

#include <vector>

#include "support/CapturedReports.h"
#include "typedesc/refnum/TDBasicRIDo.h"
#include "typedesc/refnum/TDOMIdKinds.h"
#include "typedesc/refnum/TDOMIdOldForms.h"
#include "typedesc/support/AttributeTestSupport.h"
#include "typedesc/support/RefnumTestKinds.h"

namespace ZB_FILE_LOCAL {

// A kind-8 flat identity: class id 1, the flags word, two more bytes.
Bytes ZBObj(uint16_t flags) {
    return {0, 8, 0, 1, static_cast<uint8_t>(flags >> 8), static_cast<uint8_t>(flags), 0xAB, 0xCD};
}

uint16_t FlagsOf(unsigned short const* flat) {
    auto const* p = reinterpret_cast<uint8_t const*>(flat);
    return static_cast<uint16_t>((p[4] << 8) | p[5]);
}

// The bytes the kind-8 class was given to read.
std::vector<uint8_t> s_seen;

TDOMIdImpPtr Capture(unsigned short const* flat, uint8_t const* end, ZBContext*, uint32_t) {
    auto const* p = reinterpret_cast<uint8_t const*>(flat);
    s_seen.assign(p, end);
    return TDOMIdImpPtr(new TestRIDoImp(8));
}

TDOMIdKindClass const kCapturing{Capture, nullptr};

TEST(TDOMIdOldFormsTest, SwappedZBObjFlagsAreReadRepairedFromACopy) {
    struct Case {
        uint32_t version;
        uint16_t flags;
        uint16_t read;
        bool reported;
    } const cases[] = {
        {0x08002130, 0x0100, 0x0001, false}, {0x08002130, 0x0500, 0x0005, true},
        {0x08002127, 0x0200, 0x0002, false}, {0x08002142, 0x0300, 0x0003, false},
        {0x08002130, 0x0001, 0x0001, false}, {0x08002126, 0x0100, 0x0100, false},
        {0x08002143, 0x0100, 0x0100, false}, {0, 0x0100, 0x0100, false},
    };
    ScopedRIDoKind const zbobj(8, &kCapturing);
    for (Case const& c : cases) {
        Bytes const original = ZBObj(c.flags);
        Bytes const flat = original;
        auto const* words = reinterpret_cast<unsigned short const*>(flat.data());
        CapturedReports reports;
        {
            TDFlatRIDo const read(words, flat.data() + flat.size(), c.version);
            ASSERT_TRUE(read);
            EXPECT_EQ(FlagsOf(read.Flat()), c.read) << std::hex << c.version << " " << c.flags;
            EXPECT_EQ(read.End() - reinterpret_cast<uint8_t const*>(read.Flat()), 8);
            EXPECT_EQ(read.Flat() == words, c.read == c.flags) << "a copy only when repaired";
        }
        ASSERT_TRUE(NewRIDoFromFlat(words, flat.data() + flat.size(), nullptr, c.version));
        ASSERT_EQ(s_seen.size(), 8u);
        EXPECT_EQ((s_seen[4] << 8) | s_seen[5], c.read);
        EXPECT_EQ(s_seen[7], 0xCD);
        EXPECT_EQ(flat, original) << "the caller's bytes stay as they were";
        EXPECT_EQ(reports.count(), c.reported ? 2u : 0u);
        if (c.reported) {
            EXPECT_EQ(reports.last().text, "unknown flags (0x5) in ZBObjClassFlags");
            EXPECT_EQ(reports.last().level, kDWarn);
            EXPECT_EQ(reports.last().file, "typedesc/TDOMId");
        }
    }
    // Too short to hold the flags: left to the class, which sees the bytes as they are.
    Bytes const shortFlat = {0, 8, 0, 1, 1};
    TDFlatRIDo const read(reinterpret_cast<unsigned short const*>(shortFlat.data()),
                          shortFlat.data() + shortFlat.size(), 0x08002130);
    EXPECT_EQ(read.Flat(), reinterpret_cast<unsigned short const*>(shortFlat.data()));
}

class TDOMIdConversionTest : public testing::Test {
protected:
    // An old VISA identity: kind 6, then the class name.
    Bytes const m_original = {0, 6, 3, 'a', 'b', 'c'};
    Bytes m_flat = m_original;

    TDROMIdConst Read(uint32_t version, size_t length) {
        return TDROMIdConst(m_flat.data(), m_flat.data() + length, nullptr, version);
    }
};

TEST_F(TDOMIdConversionTest, AnOlderIdentityIsConvertedFromACopyWithThePreviousVersionSetMeanwhile) {
    FakeRefnumServices const services;
    TDROMIdConst const id = Read(0x08002125, m_flat.size());
    ASSERT_TRUE(id.HasRIDo());
    EXPECT_EQ(id.GetTDOMIdImpPtr().get(), TDRBasicRIDo(4u).GetTDOMIdImpPtr().get());
    EXPECT_EQ(FakeRefnumServices::versionsSeenByMutation, std::vector<int32_t>{0x08002125});
    EXPECT_EQ(FakeRefnumServices::previousVersion, 0x08208002);
    // The copy is the identity's size rounded up to even.
    EXPECT_EQ(FakeRefnumServices::blockSeenByMutation, Bytes({0, 6, 3, 'a', 'b', 'c'}));
    EXPECT_EQ(m_flat, m_original);
    // An odd size is padded with a zero byte.
    m_flat = {0, 6, 2, 'a', 'b', 0x77};
    ASSERT_TRUE(Read(0x08002000, m_flat.size()).HasRIDo());
    EXPECT_EQ(FakeRefnumServices::blockSeenByMutation, Bytes({0, 6, 2, 'a', 'b', 0}));
}

TEST_F(TDOMIdConversionTest, ConversionsThatFailLeaveTheHandleNullAndThePreviousVersionRestored) {
    FakeRefnumServices const services;
    FakeRefnumServices::mutateResult = 7;
    EXPECT_TRUE(Read(0x08002125, m_flat.size()).IsNull());
    EXPECT_EQ(FakeRefnumServices::versionsSeenByMutation, std::vector<int32_t>{0x08002125});
    EXPECT_EQ(FakeRefnumServices::previousVersion, 0x08208002);
    // An identity whose size reaches past the end is not copied.
    FakeRefnumServices::versionsSeenByMutation.clear();
    EXPECT_TRUE(Read(0x08002125, 5).IsNull());
    EXPECT_TRUE(FakeRefnumServices::versionsSeenByMutation.empty());
    // A conversion into a kind without class builds nothing.
    FakeRefnumServices::mutateResult = mgNoErr;
    FakeRefnumServices::convertTo = 6;
    EXPECT_TRUE(Read(0x08002125, m_flat.size()).IsNull());
    EXPECT_EQ(m_flat, m_original);
}

TEST_F(TDOMIdConversionTest, WithoutTheConversionServicesOlderIdentitiesGiveNone) {
    EXPECT_TRUE(Read(0x08002125, m_flat.size()).IsNull());
    // Current and version-0 data are read as they are.
    m_flat = {0, 4};
    EXPECT_TRUE(Read(0x08002126, 2).HasRIDo());
    EXPECT_TRUE(Read(0, 2).HasRIDo());
}

}  // namespace ZB_FILE_LOCAL
