// Whether a project library keeps a VI from a caller: the library's item
// decides; without a library or an item, a library member's qualified name.
#include "editor/vistate/LibraryAccess.h"

#include <gtest/gtest.h>

#include "linker/vilife/VILifeFixture.h"
#include "vi/VILinkHooks.h"

namespace ZB_FILE_LOCAL {

int32_t s_answer = -1;
LinkIdentity const* s_askedCaller = nullptr;
int s_asked = 0;

class LibraryAccessTest : public VILifeTest {
protected:
    void SetUp() override {
        VILifeTest::SetUp();
        gVILinkHooks.libraryItemInScope.store([](ZBLibrary*, LinkIdentity const&, LinkIdentity const& caller) {
            ++s_asked;
            s_askedCaller = &caller;
            return s_answer;
        });
        s_answer = -1;
        s_asked = 0;
        m_vi = Bare("Callee.vi", A());
        m_caller = Bare("Caller.vi", A());
    }
    void TearDown() override {
        for (VirtualInstrument* vi : {m_vi, m_caller, m_member}) {
            if (vi) {
                vi->SetOwningLibrary(nullptr);
                vi->SetVIFlags3(vi->GetVIFlags3() & ~VirtualInstrument::kCloneFlag);
                vi->SetCloneSource(nullptr);
                DisposeVI(vi);
            }
        }
        gVILinkHooks.libraryItemInScope.store(nullptr);
        VILifeTest::TearDown();
    }
    // A VI whose qualified name is the library's and its own.
    VirtualInstrument* Member() {
        CPStrList names;
        EXPECT_EQ(names.Insert(PStrOf("lib.lvlib").data(), -1), mgNoErr);
        EXPECT_EQ(names.Insert(PStrOf("Member.vi").data(), -1), mgNoErr);
        m_member = NewVIOfType(VirtualInstrument::kStandardVI,
                               LinkIdentity(names, A(), nullptr, LinkIdentity::kArchiveUnknown));
        return m_member;
    }

    VirtualInstrument* m_vi = nullptr;
    VirtualInstrument* m_caller = nullptr;
    VirtualInstrument* m_member = nullptr;
};

TEST_F(LibraryAccessTest, TheLibrarysItemDecidesForTheCallerOrTheEmptyIdentity) {
    alignas(8) static unsigned char s_library[8];
    m_vi->SetOwningLibrary(reinterpret_cast<ZBLibrary*>(s_library));
    s_answer = 1;
    EXPECT_FALSE(VINotInAccessScope(m_caller, m_vi));
    EXPECT_EQ(s_askedCaller, &m_caller->Identity());
    s_answer = 0;
    EXPECT_TRUE(VINotInAccessScope(m_caller, m_vi));
    EXPECT_TRUE(VINotInAccessScope(nullptr, m_vi));
    EXPECT_EQ(s_askedCaller, &LinkIdentity::GetEmptyLinkIdentity());
    EXPECT_EQ(s_asked, 3);
}

TEST_F(LibraryAccessTest, WithoutAnItemOrALibraryAMembersNameIsOutOfScope) {
    VirtualInstrument* const member = Member();
    ASSERT_NE(member, nullptr);
    alignas(8) static unsigned char s_library[8];
    // A library without an item for the VI.
    m_vi->SetOwningLibrary(reinterpret_cast<ZBLibrary*>(s_library));
    EXPECT_FALSE(VINotInAccessScope(m_caller, m_vi));
    member->SetOwningLibrary(reinterpret_cast<ZBLibrary*>(s_library));
    EXPECT_TRUE(VINotInAccessScope(m_caller, member));
    EXPECT_EQ(s_asked, 2);
    // No library at all: only the name counts, and the library is not asked.
    member->SetOwningLibrary(nullptr);
    m_vi->SetOwningLibrary(nullptr);
    EXPECT_TRUE(VINotInAccessScope(nullptr, member));
    EXPECT_FALSE(VINotInAccessScope(nullptr, m_vi));
    EXPECT_EQ(s_asked, 2);
    // A clone answers by the name of the VI it was cloned from.
    m_vi->SetVIFlags3(m_vi->GetVIFlags3() | VirtualInstrument::kCloneFlag);
    m_vi->SetCloneSource(member);
    EXPECT_TRUE(VINotInAccessScope(nullptr, m_vi));
    EXPECT_TRUE(VINotInAccessScope(nullptr, nullptr));
}

}  // namespace ZB_FILE_LOCAL
