// The conversion of identities read from older data: VISA and IVI kinds,
// the IVI class name, and the connector pane of VI references; the old
// block stays on every failure.
#include "data/mutation/RIDoMutation.h"

#include <gtest/gtest.h>

#include "data/mutation/TypeMutation.h"
#include "data/support/DataTestSupport.h"
#include "support/CapturedReports.h"
#include "support/MemoryTestSupport.h"
#include "typedesc/core/descriptor/TDServices.h"

namespace ZB_FILE_LOCAL {

using namespace flat;

class RIDoMutationTest : public MemoryTest {};

struct Converted {
    MgErr err;
    Bytes bytes;
    bool replaced;
};

Converted Convert(Bytes const& id, int32_t version) {
    PreviousVersionScope const scope(version);
    unsigned char* block = DSNewPClr(static_cast<uint32_t>(id.size()));
    MoveBlock(id.data(), block, static_cast<uint32_t>(id.size()));
    unsigned char* const original = block;
    uint32_t size = static_cast<uint32_t>(id.size());
    Converted c{MutateRIDoBefore80(&block, &size, nullptr), {}, block != original};
    if (block)
        c.bytes.assign(block, block + size);
    DSDisposePtr(block);
    return c;
}

TEST_F(RIDoMutationTest, OlderIdentitiesTakeTheCurrentForm) {
    Bytes const viRef = Cat({U16(8), U16(2), Function({Desc(0x30)})});
    struct Case {
        char const* what;
        Bytes in;
        int32_t version;
        Bytes out;
        bool replaced;
    } const cases[] = {
        {"VISA of 6.0.1fff renumbered", Bytes{0, 6, 3, 'a', 'b', 'c'}, 0x06001FFF, Bytes{0, 14, 3, 'a', 'b', 'c'}, false},
        {"VISA of 6.0.2000 kept", Bytes{0, 6, 3, 'a', 'b', 'c'}, 0x06002000, Bytes{0, 6, 3, 'a', 'b', 'c'}, false},
        {"IVI kind 10 renumbered and 2 bytes longer", Bytes{0, 10, 2, 'a', 'b', 0}, 0x06001FFF,
         Bytes{0, 15, 4, 2, 'a', 'b', 0, 0}, true},
        {"IVI of 6.1.2024 takes the current form", Bytes{0, 15, 2, 'a', 'b', 0}, 0x06102024,
         Bytes{0, 15, 4, 2, 'a', 'b', 0, 0}, true},
        {"IVI of 6.1.2025 is unchanged", Bytes{0, 15, 2, 'a', 'b', 0}, 0x06102025, Bytes{0, 15, 2, 'a', 'b', 0}, false},
        {"VI reference's connector pane rewritten", viRef, 0x04502004,
         Cat({U16(8), U16(2), Function({String()})}), true},
        {"VI reference with nothing to rewrite stays", viRef, 0x08002000, viRef, false},
        {"a basic identity stays", Bytes{0, 4}, 0x04000000, Bytes{0, 4}, false},
    };
    for (Case const& c : cases) {
        Converted const r = Convert(c.in, c.version);
        EXPECT_EQ(r.err, mgNoErr) << c.what;
        EXPECT_EQ(r.bytes, c.out) << c.what;
        EXPECT_EQ(r.replaced, c.replaced) << c.what;
    }
}

TEST_F(RIDoMutationTest, NullsAndFailuresLeaveTheBlock) {
    uint32_t size = 2;
    unsigned char* none = nullptr;
    EXPECT_EQ(MutateRIDoBefore80(nullptr, &size, nullptr), mgArgErr);
    EXPECT_EQ(MutateRIDoBefore80(&none, nullptr, nullptr), mgArgErr);
    EXPECT_EQ(MutateRIDoBefore80(&none, &size, nullptr), mgNoErr);
    CapturedReports reports;
    Bytes const corruptIVI{0, 15, 9, 'a', 'b'};
    Converted const ivi = Convert(corruptIVI, 0x06102024);
    EXPECT_NE(ivi.err, mgNoErr);
    EXPECT_EQ(ivi.bytes, corruptIVI);
    EXPECT_FALSE(ivi.replaced);
    Bytes deep = Desc(0x30);
    for (int i = 0; i < 70; ++i)
        deep = Array({-1}, deep);
    Bytes const insane = Cat({U16(8), U16(2), Function({deep})});
    Converted const vi = Convert(insane, 0x04502004);
    EXPECT_EQ(vi.err, mgArgErr);
    EXPECT_EQ(vi.bytes, insane);
    EXPECT_FALSE(vi.replaced);
}

TEST_F(RIDoMutationTest, TheEmbeddedRewriteNeedsADescriptor) {
    PreviousVersionScope const scope(0x04502004);
    CapturedReports reports;
    Bytes id{0, 4};
    unsigned char* block = DSNewPClr(2);
    uint32_t size = 2;
    EXPECT_EQ(MutateRidoEmbeddedTD(&block, &size, 0, 0), mgNoErr);
    EXPECT_TRUE(reports.contains("MutateRidoEmbeddedTD: no embedded TD"));
    DSDisposePtr(block);
}

TEST_F(RIDoMutationTest, KindsAndAutomationLengths) {
    CapturedReports reports;
    Bytes visa{0, 6};
    EXPECT_EQ(MutateVisaIviKind(visa.data(), 2, 1), mgNoErr);
    EXPECT_EQ(visa, (Bytes{0, 14}));
    EXPECT_TRUE(reports.contains("Should not be called in 6.1 for mutation to 6.0"));
    EXPECT_EQ(MutateVisaIviKind(visa.data(), 1, 0), mgArgErr);
    Bytes autoRef = Refnum(7, Bytes{3, 0, 0, 0});
    EXPECT_EQ(OleStandardizeRefnumTD(autoRef.data(), static_cast<uint32_t>(autoRef.size()), 1), mgArgErr);
    EXPECT_EQ(OleStandardizeRefnumTD(autoRef.data(), static_cast<uint32_t>(autoRef.size()), 0), mgNoErr);
    EXPECT_TRUE(reports.contains("Bad RIDO Len in OleStandardize"));
    Bytes const wrapped = Typedef(Refnum(4), 0, "r");
    Bytes w = wrapped;
    EXPECT_EQ(RefnumFlatTDOMId(w.data(), static_cast<uint32_t>(w.size())), w.data() + w.size() - 2);
    EXPECT_EQ(RefnumFlatTDOMId(w.data(), 3), nullptr);
}

}  // namespace ZB_FILE_LOCAL
