// The VI information of a VI-to-VI reference recomputed from the VI it
// refers to, and the referring VI re-evaluated when the scope moves.
#include <gtest/gtest.h>

#include <utility>
#include <vector>

#include "linker/records/VILinkRefInfo.h"
#include "linker/vihooks/VILifeHooks.h"
#include "linker/vilife/VILifeFixture.h"
#include "vi/VILinkHooks.h"

namespace ZB_FILE_LOCAL {

constexpr uint32_t kScopeChangedBit = 0x4;

std::vector<std::pair<VirtualInstrument*, int32_t>> s_changes;
int32_t s_inScope = -1;

class VILinkRefInfoUpdateTest : public VILifeTest {
protected:
    void SetUp() override {
        VILifeTest::SetUp();
        GetVILifeHooks().chgVIState.store([](VirtualInstrument* vi, int32_t bad) { s_changes.emplace_back(vi, bad); });
        gVILinkHooks.libraryItemInScope.store(
            [](ZBLibrary*, LinkIdentity const&, LinkIdentity const&) { return s_inScope; });
        gVILinkHooks.libraryVersion.store([](ZBLibrary*, uint16_t v[4]) {
            v[0] = 3;
            v[1] = 4;
            v[2] = 5;
            v[3] = 6;
        });
        m_refee = Bare("Callee.vi", A());
        m_refer = Bare("Caller.vi", A());
        uint32_t const words[3] = {0x41424344, 0x45464748, 7};
        m_refee->SetIdWords(words);
        s_changes.clear();
        s_inScope = -1;
    }
    void TearDown() override {
        m_refee->SetOwningLibrary(nullptr);
        GetVILifeHooks().chgVIState.store(nullptr);
        gVILinkHooks.libraryItemInScope.store(nullptr);
        gVILinkHooks.libraryVersion.store(nullptr);
        DisposeVI(m_refee);
        DisposeVI(m_refer);
        VILifeTest::TearDown();
    }
    bool ScopeMarked() const { return (m_refer->GetVIFlags() & kScopeChangedBit) != 0; }

    VirtualInstrument* m_refee = nullptr;
    VirtualInstrument* m_refer = nullptr;
};

TEST_F(VILinkRefInfoUpdateTest, AVIOfNoLibraryGivesScopeOneAndItsWordsAndTheCallerIsReevaluatedOnce) {
    VILinkRefInfo info(0, 2, 2, 2, 2, 0, 0, 0);
    info.Update(m_refee, m_refer);
    EXPECT_EQ(info, VILinkRefInfo(1, 1, 0, 0, 0, 0x41424344, 0x45464748, 7));
    EXPECT_TRUE(ScopeMarked());
    EXPECT_EQ(s_changes, (decltype(s_changes){{m_refer, 1}}));
    s_changes.clear();
    info.Update(m_refee, m_refer);
    EXPECT_TRUE(s_changes.empty()) << "the scope did not move";
}

TEST_F(VILinkRefInfoUpdateTest, ANameOfTwoSegmentsOutsideALibraryChangesNothing) {
    CPStrList names;
    ASSERT_EQ(names.Insert(PStrOf("lib.lvlib").data(), -1), mgNoErr);
    ASSERT_EQ(names.Insert(PStrOf("Member.vi").data(), -1), mgNoErr);
    VirtualInstrument* member =
        NewVIOfType(VirtualInstrument::kStandardVI, LinkIdentity(names, A(), nullptr, LinkIdentity::kArchiveUnknown));
    ASSERT_NE(member, nullptr);
    ASSERT_EQ(member->Identity().GetName().Count(), 2);
    VILinkRefInfo info(0, 2, 2, 2, 2, 1, 2, 3);
    VILinkRefInfo const before = info;
    info.Update(member, m_refer);
    EXPECT_EQ(info, before);
    EXPECT_TRUE(s_changes.empty());
    DisposeVI(member);
}

TEST_F(VILinkRefInfoUpdateTest, ALibraryMemberTakesItsScopeAndTheLibraryVersion) {
    struct Case {
        char const* name;
        int32_t itemInScope;  // the library's answer, -1 no item
        uint32_t scopeBefore;
        uint32_t scopeAfter;
        bool reevaluated;
    };
    Case const cases[] = {
        {"accessible item", 1, 0, 1, true},
        {"private item", 0, 1, 0, true},
        {"private item, already out of scope", 0, 0, 0, false},
        {"no item, one-segment name", -1, 2, 1, false},
    };
    alignas(8) static unsigned char s_library[8];
    m_refee->SetOwningLibrary(reinterpret_cast<ZBLibrary*>(s_library));
    for (Case const& c : cases) {
        SCOPED_TRACE(c.name);
        s_inScope = c.itemInScope;
        s_changes.clear();
        VILinkRefInfo info(c.scopeBefore, 1, 0, 0, 0, 9, 9, 9);
        info.Update(m_refee, m_refer);
        EXPECT_EQ(info, VILinkRefInfo(c.scopeAfter, 3, 4, 5, 6, 0, 0, 0));
        EXPECT_EQ(s_changes.size(), c.reevaluated ? 1u : 0u);
    }
}

}  // namespace ZB_FILE_LOCAL
