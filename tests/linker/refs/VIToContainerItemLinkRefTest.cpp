// A kind over the container-item base: what the base keeps of the item and
// how it stands in the link graph.
#include <gtest/gtest.h>

#include <string>

#include "linker/LinkGraphFixture.h"
#include "linker/refs/VIToContainerItemLinkRef.h"

namespace ZB_FILE_LOCAL {

// A small concrete kind stands over the container-item base so that the base can be made and its
// kept item read back. The test links it to a caller through LinkRef::CompleteCreation, changes
// the variables it was made from, and checks that the reference did not follow them.
constexpr uint32_t kItemRefType = FourCharCode("TCIR");

class TestItemRef : public VIToContainerItemLinkRefShim {
public:
    TestItemRef(LinkIdentity const& refee, LinkObj* refer, ql::vrq::NarrowString first, ql::vrq::NarrowString second,
                _TDGUID const& guid)
        : VIToContainerItemLinkRefShim(refee, refer, std::move(first), std::move(second), guid) {}

    uint32_t GetType() const override { return kItemRefType; }
    LinkObj* GetRefer() const override { return Refer(); }
    LinkObj* GetRefee() const override { return m_refee; }
    // Null with the error left untouched: this kind has no saved form.
    LinkRefSaveInfo* CreateSaveInfo(MgErr*, uint32_t) const override { return nullptr; }
    MgErr RefeeChanged() override { return mgNoErr; }
    MgErr LoadRefeeInternal(LoadState*) override { return mgNoErr; }
    MgErr PatchCore(LinkObj* refee) override {
        // The refee is kept before the base's PatchCore runs, and a null one clears it.
        m_refee = refee;
        return LinkRef::PatchCore(refee);
    }
};

using VIToContainerItemLinkRefTest = LinkGraphTest;

TEST_F(VIToContainerItemLinkRefTest, KeepsCopiesOfTheItemAndStartsWithoutRefee) {
    TestLinkObj* const vi = Make("caller.vi", A(), FourCharCode("BSVI"));
    _TDGUID guid;
    // The first field and the last byte are set, so a copy that stops early would show.
    guid.data1 = 0x01234567;
    guid.data4[7] = 0x10;
    std::string first = "lib.lvlib";
    auto* ref = new TestItemRef(Ident("lib.lvlib", A()), vi, first.c_str(), "var", guid);
    ASSERT_EQ(LinkRef::CompleteCreation(ref, nullptr, 0), mgNoErr);
    // The reference was given a pointer into this string, so a kept pointer would not read
    // "lib.lvlib" any more.
    first = "changed";
    guid.data1 = 0;
    EXPECT_EQ(ref->FirstItemText().units(), "lib.lvlib");
    EXPECT_EQ(ref->SecondItemText().units(), "var");
    EXPECT_EQ(ref->ItemGuid().data1, 0x01234567);
    EXPECT_EQ(ref->ItemGuid().data4[7], 0x10);
    EXPECT_EQ(ref->GetRefee(), nullptr);
    EXPECT_EQ(ref->GetRefer(), vi);
    EXPECT_TRUE(ref->InheritsFrom(kLinkRefVIToX));
    EXPECT_TRUE(ref->DoesBadRefeeCauseBadRefer());
}

}  // namespace ZB_FILE_LOCAL
