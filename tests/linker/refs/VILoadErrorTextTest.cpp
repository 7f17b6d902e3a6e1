// Why a VI cannot run: a line for each unresolved subVI and external
// function, each line once, the reasons of loaded subVIs, the general
// reasons, and nothing for a VI that needs nothing.
#include <gtest/gtest.h>

#include <cstring>
#include <string>

#include "exec/sched/ExecVIServices.h"
#include "exec/sched/VIExecState.h"
#include "linker/registry/LinkRefTypes.h"
#include "linker/refs/VILoadErrorText.h"
#include "linker/vilife/VILifeFixture.h"
#include "manager/resfile/EngineRsrcFile.h"
#include "manager/resfile/RFReadWrite.h"
#include "manager/resfile/ResourceManager.h"
#include "manager/text/StringLStr.h"
#include "support/CapturedReports.h"
#include "vi/VIExecServices.h"

namespace ZB_FILE_LOCAL {

// The tests ask GetVILoadErrorStr about a VI that cannot run and compare the whole text. SetUp
// puts short format strings into a resource file in memory and makes it the engine's, so the
// expected lines are made of those strings and the names used in the test. Needs hangs references
// on the VI's own object or on its data space object, and a reference counts as missing until a
// test patches it. Text turns the resulting handle into a string, with a null handle giving an
// empty one.
std::string Text(LStrHandle h) {
    return h ? std::string(reinterpret_cast<char const*>(LStrBuf(*h)), static_cast<size_t>(LHStrLen(h))) : "";
}

class VILoadErrorTextTest : public VILifeTest {
protected:
    void SetUp() override {
        VILifeTest::SetUp();
        RegisterLinkerCoreRefTypes();
        // Copied before InstallVIExecServices runs, so that TearDown can put the table back as it
        // was.
        m_execServices = GetExecVIServices();
        InstallVIExecServices();
        ASSERT_EQ(InitResourceManager(), mgNoErr);
        ASSERT_EQ(RNewMemFile(&m_file, 0x5A42434Cu, 0x5A425446u), mgNoErr);
        // The list's strings: general reasons, then the missing kinds.
        char const* const texts[] = {"general;",
                                     "password;",
                                     "flags %x;",
                                     "missing subVI %H of %H;",
                                     "cc %H of VI %H;",
                                     "cc %H of cc %H;",
                                     "function %H of %H;"};
        // The list begins with its count in two bytes, high byte first, so 0 and 7 stand for the
        // seven texts above and must change with them. Each text follows its length byte, 8 for
        // "general;", which limits a text to 255 characters.
        std::string list = {0, 7};
        for (char const* t : texts)
            list += static_cast<char>(std::strlen(t)) + std::string(t);
        UHandle h = DSNewHandle(static_cast<int32_t>(list.size()));
        ASSERT_NE(h, nullptr);
        std::memcpy(*h, list.data(), list.size());
        ASSERT_EQ(RAdd(h, m_file, kRsrcTypeSTRs, kVILoadErrorStrings, reinterpret_cast<ConstPStr>("")), mgNoErr);
        m_previous = SetEngineRsrcFile(m_file);
    }
    void TearDown() override {
        DSDisposeHandle(reinterpret_cast<UHandle>(m_text));
        // The engine gets its previous file back before m_file is closed, so that it is not left
        // with a closed one.
        SetEngineRsrcFile(m_previous);
        RCloseFile(m_file);
        VILifeTest::TearDown();
        GetExecVIServices() = m_execServices;
    }

    // A VI that cannot run, with its 'ZBIN' object and a data space.
    VirtualInstrument* Broken(std::string const& name) {
        VirtualInstrument* vi = Loaded(name, A());
        SetVINeedsState(vi, 0);
        // The data space object has the VI's identity, which is how DataSpaceOf finds it. Without
        // this object GetVILoadErrorStr ends with bogusError.
        Make(name, A(), kLinkObjDataSpace);
        return vi;
    }
    // The array parameter takes exactly four letters and the terminator, so a code of another
    // length does not compile. Tests that want a loaded subVI call Patch on the result themselves.
    TypedTestLinkRef* Needs(LinkObj* refer, std::string const& name, char const (&code)[5]) {
        auto* ref = new TypedTestLinkRef(Ident(name, A()), refer, FourCharCode(code));
        EXPECT_EQ(LinkRef::CompleteCreation(ref, nullptr, 0), mgNoErr);
        return ref;
    }
    static LinkObj* DataSpaceOf(VirtualInstrument* vi) { return LinkObj::FindLinkObj(vi->Identity(), kLinkObjDataSpace); }

    RsrcFile_t* m_file = nullptr;
    RsrcFile_t* m_previous = nullptr;
    ExecVIServices m_execServices;
    LStrHandle m_text = nullptr;
};

TEST_F(VILoadErrorTextTest, EachMissingSubVIAndFunctionGivesOneLine) {
    VirtualInstrument* vi = Broken("Top.vi");
    // Two references to the same missing VI must share one line. The code picks the string: 'VIVI'
    // gives the fourth text, 'VICC' the fifth and 'DSEF' the seventh, with the missing name first
    // and the VI second.
    Needs(vi->GetLinkObj(), "Missing.vi", "VIVI");
    Needs(vi->GetLinkObj(), "Missing.vi", "VIVI");
    Needs(vi->GetLinkObj(), "Panel.ctl", "VICC");
    Needs(DataSpaceOf(vi), "lib.so:Func:C", "DSEF");
    // A reference of another kind makes no line.
    Needs(DataSpaceOf(vi), "Other.vi", "DSDS");
    EXPECT_EQ(GetVILoadErrorStr(vi, &m_text), mgNoErr);
    EXPECT_EQ(Text(m_text), "missing subVI Missing.vi of Top.vi;cc Panel.ctl of VI Top.vi;function lib.so:Func:C of Top.vi;");
    // Asked again, the text holds every line already.
    EXPECT_EQ(GetVILoadErrorStr(vi, &m_text), mgNoErr);
    EXPECT_EQ(Text(m_text), "missing subVI Missing.vi of Top.vi;cc Panel.ctl of VI Top.vi;function lib.so:Func:C of Top.vi;");
}

// A custom control is found under its own kind.
TEST_F(VILoadErrorTextTest, ACustomControlNamesItsMissingControls) {
    VirtualInstrument* cc = Bare("Outer.ctl", A(), VirtualInstrument::kStandardVI);
    MgErr err = 1;
    // The object is made by hand with the control kind, and the 'CCCC' reference from it gives the
    // text "cc %H of cc %H;" where 'VICC' from an ordinary VI gives "cc %H of VI %H;".
    VILinkObj* obj = NewVILinkObj(&err, nullptr, cc, kControlFileKind, cc->Identity());
    ASSERT_NE(obj, nullptr);
    SetVINeedsState(cc, 0);
    Make("Outer.ctl", A(), kLinkObjDataSpace);
    Needs(obj, "Inner.ctl", "CCCC");
    EXPECT_EQ(GetVILoadErrorStr(cc, &m_text), mgNoErr);
    EXPECT_EQ(Text(m_text), "cc Inner.ctl of cc Outer.ctl;");
}

TEST_F(VILoadErrorTextTest, ALoadedSubVIIsDescribedInTheSameText) {
    VirtualInstrument* top = Broken("Top.vi");
    VirtualInstrument* sub = Broken("Sub.vi");
    Needs(sub->GetLinkObj(), "Deep.vi", "VIVI");
    TypedTestLinkRef* ref = Needs(top->GetLinkObj(), "Sub.vi", "VIVI");
    // Once patched, Sub.vi is no longer missing and gets no line. Its own missing Deep.vi is
    // reported instead, with Sub.vi named as the VI that needs it.
    ASSERT_EQ(ref->Patch(sub->GetLinkObj()), mgNoErr);
    // A subVI calling its caller back ends there.
    TypedTestLinkRef* back = Needs(sub->GetLinkObj(), "Top.vi", "VIVI");
    ASSERT_EQ(back->Patch(top->GetLinkObj()), mgNoErr);
    EXPECT_EQ(GetVILoadErrorStr(top, &m_text), mgNoErr);
    EXPECT_EQ(Text(m_text), "missing subVI Deep.vi of Sub.vi;");
}

TEST_F(VILoadErrorTextTest, WithNothingMissingAGeneralReasonIsGiven) {
    VirtualInstrument* vi = Broken("Top.vi");
    struct Case {
        uint32_t flags3;
        // The first two flag words choose a fixed reason. The third has none of its own and is
        // shown through %x, so 0x20 reads "flags 20;".
        char const* text;
    } const cases[] = {{0x10 | 0x1, "password;"}, {0x400000, "general;"}, {0x20, "flags 20;"}};
    for (Case const& c : cases) {
        SCOPED_TRACE(c.text);
        vi->SetVIFlags3(c.flags3);
        // Each case starts from a null handle, so that no text of the case before gets into the
        // comparison.
        LStrHandle text = nullptr;
        EXPECT_EQ(GetVILoadErrorStr(vi, &text), mgNoErr);
        EXPECT_EQ(Text(text), c.text);
        DSDisposeHandle(reinterpret_cast<UHandle>(text));
    }
}

TEST_F(VILoadErrorTextTest, AVIThatNeedsNothingGivesNothing) {
    VirtualInstrument* vi = Broken("Top.vi");
    Needs(vi->GetLinkObj(), "Missing.vi", "VIVI");
    // The missing subVI is still there; only the state went from 0 to 1, so the empty text must
    // come from the state.
    SetVINeedsState(vi, 1);
    EXPECT_EQ(GetVILoadErrorStr(vi, &m_text), mgNoErr);
    EXPECT_EQ(Text(m_text), "");
}

TEST_F(VILoadErrorTextTest, AVIWithoutItsDataSpaceObjectGives42) {
    // Loaded is used without Broken's second step, so the VI lacks its data space object. That
    // costs the caller an error and leaves exactly one internal warning.
    VirtualInstrument* vi = Loaded("Lone.vi", A());
    SetVINeedsState(vi, 0);
    CapturedReports reports;
    EXPECT_EQ(GetVILoadErrorStr(vi, &m_text), bogusError);
    EXPECT_TRUE(reports.contains("Loaded VI doesn't have a LinkObj?"));
    EXPECT_EQ(reports.count(kDWarnInternal), 1u);
}

}  // namespace ZB_FILE_LOCAL
