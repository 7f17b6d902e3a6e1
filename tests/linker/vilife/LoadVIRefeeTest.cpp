// The search behind VI-to-VI references: which kinds it serves, what it asks
// the VI loader, and what it finds in memory without one.

#include <gtest/gtest.h>

#include "linker/vilife/VILifeFixture.h"
#include "linker/vihooks/VILifeHooks.h"

namespace ZB_FILE_LOCAL {

// Checks what LoadVIRefee asks of the loader hook for each kind of reference and what it gives
// back. RecordingLoader takes the loader's place: it counts its calls, notes the search type and
// answers with s_answer, or with fnfErr when that is null. These variables outlive a call, so a
// test resets them before each one it measures.
uint32_t s_searchType = 0;
int s_loads = 0;
VirtualInstrument* s_answer = nullptr;

MgErr RecordingLoader(LinkIdentity const&, uint32_t searchType, LoadState*, VirtualInstrument** vi) {
    ++s_loads;
    s_searchType = searchType;
    *vi = s_answer;
    return s_answer ? mgNoErr : fnfErr;
}

class LoadVIRefeeTest : public VILifeTest {
protected:
    void TearDown() override {
        // The hook would otherwise stay for the next test, and the one that needs no loader would
        // reach this one.
        GetVILifeHooks().findOrLoadVIByPath.store(nullptr);
        VILifeTest::TearDown();
    }
};

TEST_F(LoadVIRefeeTest, EachReferenceKindSearchesItsFileKind) {
    VirtualInstrument* vi = Linked("Sub.vi", A());
    s_answer = vi;
    GetVILifeHooks().findOrLoadVIByPath.store(RecordingLoader);
    struct Case {
        uint32_t kind;
        uint32_t searchType;  // 0: not served
    };
    // "ZBPR" and "POLY" are searched as "ZBIN", while "ZBCC" and "VI* " keep their own kind. An
    // unserved kind gives null without an error.
    Case const cases[] = {
        {FourCharCode("ZBIN"), FourCharCode("ZBIN")}, {FourCharCode("ZBPR"), FourCharCode("ZBIN")},
        {FourCharCode("POLY"), FourCharCode("ZBIN")}, {FourCharCode("ZBCC"), FourCharCode("ZBCC")},
        {FourCharCode("VI* "), FourCharCode("VI* ")}, {FourCharCode("XFun"), 0},
        {0, 0},
    };
    for (Case const& c : cases) {
        SCOPED_TRACE(c.kind);
        s_loads = 0;
        s_searchType = 0;
        // A value no call should leave, so that err is seen to be set even when nothing is
        // searched.
        MgErr err = 99;
        VILinkObj* obj = LoadVIRefee(&err, Ident("Sub.vi", A()), c.kind, nullptr);
        EXPECT_EQ(err, mgNoErr);
        EXPECT_EQ(s_loads, c.searchType ? 1 : 0);
        EXPECT_EQ(s_searchType, c.searchType);
        EXPECT_EQ(obj, c.searchType ? vi->GetLinkObj() : nullptr);
    }
    // The loader's error is the answer's.
    s_answer = nullptr;
    MgErr err = mgNoErr;
    EXPECT_EQ(LoadVIRefee(&err, Ident("Gone.vi", A()), FourCharCode("ZBIN"), nullptr), nullptr);
    EXPECT_EQ(err, fnfErr);
}

TEST_F(LoadVIRefeeTest, WithoutALoaderOnlyAVIInMemoryIsFound) {
    VirtualInstrument* vi = Linked("Here.vi", A());
    MgErr err = 99;
    // The VI is linked as "Here.vi"; the lookup in memory must match it whatever the case of the
    // letters.
    EXPECT_EQ(LoadVIRefee(&err, Ident("here.VI", A()), FourCharCode("ZBIN"), nullptr), vi->GetLinkObj());
    EXPECT_EQ(err, mgNoErr);
    EXPECT_EQ(LoadVIRefee(&err, Ident("Elsewhere.vi", A()), FourCharCode("ZBIN"), nullptr), nullptr);
    EXPECT_EQ(err, fnfErr);
    // A custom control is not a VI.
    EXPECT_EQ(LoadVIRefee(&err, Ident("Here.vi", A()), FourCharCode("ZBCC"), nullptr), nullptr);
    EXPECT_EQ(err, fnfErr);
}

}  // namespace ZB_FILE_LOCAL
