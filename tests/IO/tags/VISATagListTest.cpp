// The VISA and open-session lists against the fake VISA library: the search
// pattern and mode, the merge of open sessions and its undoing.
#include <gtest/gtest.h>

#include <optional>
#include <string>
#include <vector>

#include "IO/IOTestSupport.h"
#include "IO/instruments/OpenSessionFlags.h"
#include "IO/instruments/VisaLib.h"
#include "IO/tags/TagListClasses.h"
#include "IO/tags/TagListDepot.h"
#include "manager/app/ExternalCode.h"
#include "objmgr/sessions/RefObjRegistry.h"
#include "server/remote/RTResourceLibrary.h"
#include "typedesc/refnum/TDIORefnumKinds.h"

namespace ZB_FILE_LOCAL {

class VISATagListTest : public IONameTest {
protected:
    void SetUp() override {
        IONameTest::SetUp();
        m_copy.emplace(ZB_FAKE_VISA_LIBRARY, kVisaLibraryName);
        ASSERT_TRUE(m_copy->Placed());
        ASSERT_EQ(LoadExternalLibrary(kVisaLibraryName, &m_visa, nullptr, 0), mgNoErr);
        Call<void (*)()>("FakeVisaReset")();
    }
    void TearDown() override {
        for (uint32_t refnum : m_sessions)
            RefObjRemove(refnum);
        VisaUninit();
        UnloadExternalLibrary(m_visa);
        m_copy.reset();
        IONameTest::TearDown();
    }

    template <class Proc>
    Proc Call(char const* name) {
        char* value = nullptr;
        EXPECT_EQ(moduleSymFind(m_visa, name, &value), OK) << name;
        return reinterpret_cast<Proc>(value);
    }
    void Resources(std::vector<char const*> names) {
        Call<void (*)(char const* const*, int)>("FakeVisaSetResources")(names.data(), static_cast<int>(names.size()));
    }
    // A session object of the name with an open session (VISA, or IVI).
    uint32_t OpenSession(std::string const& name, bool visa = true) {
        uint32_t refnum = 0;
        EXPECT_EQ(RefObjFindOrAdd(L(name), &refnum, visa ? TDR(TDRVisaRefnum()) : TDR(TDRIVIRefnum()), false, true,
                                  nullptr),
                  mgNoErr);
        EXPECT_EQ(RefObjSetSession(refnum, 7), mgNoErr);
        m_sessions.push_back(refnum);
        ModifyRefNumOpenSesnFlag(kSetOpenSesnFlag, kVisaSesnKind);
        return refnum;
    }
    void CloseSession(uint32_t refnum) {
        RefObjSetSession(refnum, 0);
        ModifyRefNumOpenSesnFlag(kSetOpenSesnFlag, kVisaSesnKind);
    }
    static std::string Names(TagList const& list) {
        std::string out;
        for (TagRec const& r : list.Master())
            out += Text(r.name) + "/" + std::to_string(r.flags & 0x30000) + " ";
        return out;
    }

    MODULE_ID m_visa = nullptr;
    std::optional<rtlib::ResourceFolderCopy> m_copy;
    std::vector<uint32_t> m_sessions;
};

CompatibilityTagInfo Visa(int32_t flag = 1) {
    CompatibilityTagInfo q;
    q.kind = 4;
    q.displayFilter = 0x2000;
    q.flag = flag;
    return q;
}

TEST_F(VISATagListTest, TheSearchPatternAndModeFollowTheSelectionIndex) {
    struct Case {
        int32_t index;
        char const* pattern;
        uintptr_t mode;
    } const cases[] = {{1, "?*INSTR", 6}, {0, "?*", 3}, {7, "?*", 6}};
    for (Case const& c : cases) {
        gVisaSelectionIndex = c.index;
        Call<void (*)()>("FakeVisaReset")();
        SeededList<VISATagList> list;
        EXPECT_EQ(list.VISATagList::Master_Update(Visa()), 1);
        EXPECT_STREQ(Call<char const* (*)()>("FakeVisaPattern")(), c.pattern) << c.index;
        ASSERT_EQ(Call<int (*)()>("FakeVisaModeSetCount")(), 2);
        EXPECT_EQ(Call<uintptr_t (*)(int)>("FakeVisaModeSet")(0), c.mode);
        // The mode found before the search is put back.
        EXPECT_EQ(Call<uintptr_t (*)(int)>("FakeVisaModeSet")(1), 1u);
    }
}

TEST_F(VISATagListTest, WithoutAReasonToSearchNothingIsDone) {
    ModifyRefNumOpenSesnFlag(kClearOpenSesnFlag, kVisaSesnKind);
    Resources({"ASRL1::INSTR"});
    SeededList<VISATagList> list;
    EXPECT_EQ(list.VISATagList::Master_Update(Visa(0)), 0);
    EXPECT_EQ(Call<int (*)()>("FakeVisaModeSetCount")(), 0);
    Call<void (*)(uint16_t)>("FakeVisaSetRefresh")(1);
    EXPECT_EQ(list.VISATagList::Master_Update(Visa(0)), 1);
    EXPECT_EQ(Names(list), "ASRL1::INSTR/131072 ");
}

TEST_F(VISATagListTest, OpenSessionsAreMergedAndGoWhenClosed) {
    Resources({"GPIB0::2::INSTR", "ASRL1::INSTR"});
    uint32_t const found = OpenSession("gpib0::2::instr");
    uint32_t const extra = OpenSession("TCPIP::merge-test::INSTR");
    OpenSession("IVIScope::merge-test", false);
    SeededList<VISATagList> list;
    ASSERT_EQ(list.VISATagList::Master_Update(Visa()), 1);
    EXPECT_EQ(Names(list), "ASRL1::INSTR/131072 GPIB0::2::INSTR/196608 TCPIP::merge-test::INSTR/65536 ");
    EXPECT_EQ(list.GetGlyph(list.Master_GetMatchingRec(L("GPIB0::2::INSTR")), 4), kOpenSessionGlyph);
    TagRec const* session = list.Master_GetMatchingRec(L("TCPIP::merge-test::INSTR"));
    ASSERT_NE(session, nullptr);
    EXPECT_EQ(session->flags, 0x00012001u);
    EXPECT_EQ(ModifyRefNumOpenSesnFlag(kQueryOpenSesnFlag, kVisaSesnKind), 0);
    CloseSession(found);
    CloseSession(extra);
    // The changed sessions alone bring the merge, without a new search.
    ASSERT_EQ(list.VISATagList::Master_Update(Visa(0)), 1);
    EXPECT_EQ(Names(list), "ASRL1::INSTR/131072 GPIB0::2::INSTR/131072 ");
    EXPECT_EQ(list.GetGlyph(list.Master_GetMatchingRec(L("GPIB0::2::INSTR")), 4), 0);
}

TEST_F(VISATagListTest, AFailedFetchOfTheNextResourceEndsTheUpdate) {
    Resources({"A::INSTR", "B::INSTR", "C::INSTR"});
    Call<void (*)(int)>("FakeVisaFailFindNextAt")(2);
    SeededList<VISATagList> list;
    EXPECT_EQ(list.VISATagList::Master_Update(Visa()), 0);
    EXPECT_EQ(Call<int (*)()>("FakeVisaCloses")(), 1);
    EXPECT_EQ(Call<uint16_t (*)()>("FakeVisaMode")(), 1);
}

TEST_F(VISATagListTest, TheOpenSessionListHoldsOneRecordPerName) {
    OpenSession("USB0::session-list::INSTR");
    OpenSession("ASRL9::session-list::INSTR");
    OpenSession("IVI::session-list", false);
    TagList* list = nullptr;
    CompatibilityTagInfo q;
    q.kind = 22;
    q.flag = 1;
    ASSERT_EQ(TagListDepot::GetInstance()->GetTagList(nullptr, q, 1, 1, &list), mgNoErr);
    std::string names = Names(*list);
    EXPECT_NE(names.find("ASRL9::session-list::INSTR/65536 USB0::session-list::INSTR/65536"), std::string::npos)
        << names;
    EXPECT_EQ(names.find("IVI::session-list"), std::string::npos);
    EXPECT_EQ(list->FilteredCount(), static_cast<int32_t>(list->Master().size()));
}

}  // namespace ZB_FILE_LOCAL
