// Property and method dispatch: the error policy of a vector, the remote
// switches and flag 0x8, the descriptor checks of VI members and what they
// put back, a method that closes its own reference, and the name lines.
#include <gtest/gtest.h>

#include "server/base/ZBObjLookups.h"
#include "server/vis/DispatchTestSupport.h"
#include "support/CapturedReports.h"

namespace ZB_FILE_LOCAL {

// Each test sets up the fixture first (handlers that fail through m_fail, write through m_writes,
// answer through m_answers or call back through m_during, plus descriptor flags and switches),
// then calls a dispatch entry point with a cookie and a parameter vector. Two results come back:
// the returned error covers the call as a whole, while a refused or failing entry of a vector is
// reported in a code and an index counted from 1. Methods have no entries to report on, so their
// refusals come back as the return value. Afterwards m_ran tells which selectors reached a
// handler, and in what order.
PropMethOptions const kLocal{PropMethOptions::kLocalCaller};
// Without this bit a vector ends at its first failing entry; with it the remaining entries still
// run.
constexpr uint32_t kContinue = PropMethOptions::kContinueAfterError;

// Adds two shortcuts to DispatchTest, one for a three-entry vector on the application and one for
// a single set through a VI reference.
class VIServerDispatchTest : public DispatchTest {
protected:
    // A vector of three int32 entries of selectors 3, 4 and 5 on the
    // application.
    struct Vector {
        // 9 is neither the 0 of a reset get nor the 5 that a handler writes, so a test can tell an
        // untouched value from both.
        int32_t values[3] = {9, 9, 9};
        ZBObjParamRec params[3];
        int32_t code = -1;
        // Like the -1 in code, 99 cannot be a real result of three entries, so a call that leaves
        // it alone is noticed.
        uint32_t index = 99;
        unsigned char text[256] = {};
    };
    // ORs kLocalCaller into the options, so the remote switches play no part and a test passes
    // just the bits it is about. The entries point into v, which also receives the code, index and
    // text.
    MgErr RunApp(Vector& v, bool gets, uint32_t options) {
        for (int i = 0; i < 3; ++i)
            v.params[i] = Param(3 + i, &v.values[i], gets);
        PropAsyncRefBase* async = nullptr;
        return AppRefAttrVector(AppCookie(), 3, v.params, PropMethOptions(options | PropMethOptions::kLocalCaller),
                                &v.code, &v.index, v.text, &async);
    }
    // One set of selector 3 through a VI reference whose descriptors are
    // the Application class's.
    MgErr SetThroughVI(VIRef* ref, int32_t* code, uint32_t options = PropMethOptions::kLocalCaller) {
        // The entry is a set, so value is an input and its content does not matter to the checks.
        int32_t value = 1;
        ZBObjParamRec p = Param(3, &value, false);
        uint32_t index = 0;
        // A refused entry leaves the return value at mgNoErr and shows up in *code, which is why
        // callers look at both. The index is dropped, as there is a single entry.
        return VIRefAttrVector(ref->cookie, 1, &p, PropMethOptions(options), code, &index, nullptr, nullptr, nullptr);
    }
};

// An unknown selector is an error of its entry, not of the call: selector 3 runs, the second entry
// gets the code, and the call still returns mgNoErr.
TEST_F(VIServerDispatchTest, AGetOfAnUnknownSelectorFailsWith1028OnItsEntry) {
    VIRef* const ref = NewRef(NewVI());
    int32_t value = 0;
    ZBObjParamRec p[2] = {Param(3, &value, true), Param(64, nullptr, true)};  // 64: a hole of the table
    int32_t code = 0;
    uint32_t index = 0;
    EXPECT_EQ(VIRefAttrVector(ref->cookie, 2, p, kLocal, &code, &index, nullptr, nullptr, nullptr), mgNoErr);
    // Indexes count from 1, so the second entry is 2 and the initial 0 would mean that nothing was
    // recorded.
    EXPECT_EQ(index, 2u);
    EXPECT_EQ(code, 1028);
    EXPECT_EQ(m_ran, std::vector<uint32_t>{3});
}

// Selector 4 fails in both rounds. Without kContinue the handlers run are 3 and 4; with it 5 runs
// too and fails as well, yet the recorded index stays 2.
TEST_F(VIServerDispatchTest, TheSecondOfThreeSetsFailsWithAndWithoutContinuing) {
    struct Case {
        uint32_t options;
        std::vector<uint32_t> ran;
    };
    for (Case const& c : {Case{0, {3, 4}}, Case{kContinue, {3, 4, 5}}}) {
        SCOPED_TRACE(c.options);
        // Both rounds share the fixture, so the log of the first would otherwise be counted in the
        // second.
        m_ran.clear();
        // 5 fails as well, so that the continuing round has a later error which could overwrite
        // the first.
        m_fail = {4, 5};
        Vector v;
        EXPECT_EQ(RunApp(v, false, c.options), mgNoErr);
        EXPECT_EQ(m_ran, c.ran);
        EXPECT_EQ(v.index, 2u);  // only the first error is recorded
        EXPECT_EQ(v.code, kFakeErr);
        EXPECT_EQ(Text(v.text), "bad");
    }
}

// A get that yields no value must not leave the caller's old one behind, whether its handler
// failed or was not reached.
TEST_F(VIServerDispatchTest, FailingGetsAreResetToTheirDefault) {
    m_writes = true;
    m_fail = {4};
    Vector stop;
    // From 9, 9, 9 the values become 5, 0, 0: entry 1 succeeds, entry 2 fails, and entry 3 is
    // reset although its handler did not run.
    EXPECT_EQ(RunApp(stop, true, 0), mgNoErr);
    EXPECT_EQ(stop.values[0], 5);
    EXPECT_EQ(stop.values[1], 0);
    EXPECT_EQ(stop.values[2], 0);  // not run, freed
    Vector goOn;
    // Now the third handler runs after the failure, so the values end as 5, 0, 5 and just the
    // failed entry is reset.
    EXPECT_EQ(RunApp(goOn, true, kContinue), mgNoErr);
    EXPECT_EQ(goOn.values[0], 5);
    EXPECT_EQ(goOn.values[1], 0);
    EXPECT_EQ(goOn.values[2], 5);
    EXPECT_EQ(goOn.index, 2u);
}

// The one-property helpers have a single entry and no code or index to fill, so the entry's error
// becomes their return value.
TEST_F(VIServerDispatchTest, OnePropertyHelpersResetAFailedGet) {
    m_writes = true;
    m_fail = {3};
    int32_t value = 9;
    EXPECT_EQ(AppRefOneAttr(AppCookie(), 3, &value, true, kLocal, nullptr), kFakeErr);
    EXPECT_EQ(value, 0);
    // With the failure lifted, the same call shows that 5 gets through and that the 0 above came
    // from the error.
    m_fail.clear();
    EXPECT_EQ(AppRefOneAttr(AppCookie(), 3, &value, true, kLocal, nullptr), mgNoErr);
    EXPECT_EQ(value, 5);
    VIRef* const ref = NewRef(NewVI());
    m_fail = {504};
    // The successful get left 5 here; 9 is put back so that the 0 below has to come from the VI
    // helper's own reset.
    value = 9;
    EXPECT_EQ(VIRefOneAttr(ref->cookie, 504, &value, true, kLocal, nullptr), kFakeErr);
    EXPECT_EQ(value, 0);
}

// A cookie that resolves to nothing fails the whole call before an entry is looked at, so the
// error is returned rather than stored in code, and no handler runs.
TEST_F(VIServerDispatchTest, UnknownCookiesAreRefused) {
    int32_t code = 0;
    uint32_t index = 0;
    int32_t value = 0;
    ZBObjParamRec p = Param(3, &value, true);
    EXPECT_EQ(AppRefAttrVector(0x1234, 1, &p, kLocal, &code, &index, nullptr, nullptr), kDispBadAppRefErr);
    EXPECT_EQ(VIRefAttrVector(0x1234, 1, &p, kLocal, &code, &index, nullptr, nullptr, nullptr), kDispBadVIRefErr);
    EXPECT_EQ(AppRefDoMethod(0x1234, 2000, 1, &p, kLocal, nullptr, nullptr, nullptr), kDispBadAppRefErr);
    EXPECT_EQ(VIRefDoMethod(0x1234, 1004, 1, &p, kLocal, nullptr, nullptr, nullptr), kDispBadVIRefErr);
    EXPECT_TRUE(m_ran.empty());
}

// Each switch refuses a remote caller with its line; a local one passes.
TEST_F(VIServerDispatchTest, EachSwitchRefusesARemoteCaller) {
    // One VI serves the VI cases through ref and the object cases through obj.
    VirtualInstrument* const vi = NewVI();
    VIRef* const ref = NewRef(vi);
    ZBObjRef* obj = nullptr;
    ASSERT_EQ(NewZBObjRef(vi, 1, 0, 0, -1, kZBObjSubKindNone, &obj, 0), mgNoErr);
    struct Case {
        char const* name;
        // A pointer to member lets the loop clear and restore just the switch that this call
        // depends on.
        int32_t ContextConfig::*swtch;
        // The lambdas capture the test's locals by reference and pass on the options they are
        // given, so one call can be made as a remote and as a local caller.
        std::function<MgErr(PropMethOptions const&)> call;
        char const* line;
    };
    int32_t value = 0;
    ZBObjParamRec p = Param(3, &value, true);
    // The application case uses selector 3 and the VI case 504, a selector of the VI class.
    ZBObjParamRec vp = Param(504, &value, true);
    int32_t code = 0;
    uint32_t index = 0;
    // The two VI method rows share an entry point and a report line but not a switch: selector
    // 1003 depends on viCallsEnabled, 1004 on viPropertiesEnabled.
    Case const cases[] = {
        {"app property", &ContextConfig::appPropertiesEnabled,
         [&](PropMethOptions const& o) { return AppRefAttrVector(AppCookie(), 1, &p, o, &code, &index, nullptr, nullptr); },
         "ThisApp::AppAttrVectorInternal : A remote app tried to get or set an app property (which is forbidden)!!"},
        {"app method", &ContextConfig::appPropertiesEnabled,
         [&](PropMethOptions const& o) { return AppRefDoMethod(AppCookie(), 2000, 1, &p, o, nullptr, nullptr, nullptr); },
         "ThisApp::AppDoMethodInternal : A remote app tried to do an app method (which is forbidden!!)"},
        {"VI property", &ContextConfig::viPropertiesEnabled,
         [&](PropMethOptions const& o) {
             return VIRefAttrVector(ref->cookie, 1, &vp, o, &code, &index, nullptr, nullptr, nullptr);
         },
         "ThisApp::VIAttrVectorInternal : A remote app tried to get and/or set VI properties (which is forbidden)!!"},
        {"VI run", &ContextConfig::viCallsEnabled,
         [&](PropMethOptions const& o) { return VIRefDoMethod(ref->cookie, 1003, 1, &p, o, nullptr, nullptr, nullptr); },
         "ThisApp::VIDoMethodInternal: A remote app tried to do a forbidden call!!"},
        {"VI method", &ContextConfig::viPropertiesEnabled,
         [&](PropMethOptions const& o) { return VIRefDoMethod(ref->cookie, 1004, 1, &p, o, nullptr, nullptr, nullptr); },
         "ThisApp::VIDoMethodInternal: A remote app tried to do a forbidden call!!"},
        {"object property", &ContextConfig::controlPropertiesEnabled,
         [&](PropMethOptions const& o) {
             return ZBObjRefAttrVector(obj->cookie, 0, 1, &p, o, &code, &index, nullptr, nullptr, nullptr);
         },
         "ThisApp::ObjAttrVectorInternal : A remote app tried to do a forbidden obj attrVector!!"},
        {"object method", &ContextConfig::controlPropertiesEnabled,
         [&](PropMethOptions const& o) {
             ZBMethCallRec call;
             // The object calls take their selector in a call record instead of as an argument.
             call.selector = 1;
             return ZBObjRefDoMethod(obj->cookie, 0, &call, o, nullptr, nullptr, nullptr);
         },
         "ThisApp::ObjDoMethodInternal : A remote app tried to do an obj method (which is forbidden!!)"},
    };
    // Three calls per case: remote with the switch off is refused, local with it off passes,
    // remote with it on passes. The last two show that the refusal comes from the switch and the
    // caller together.
    for (Case const& c : cases) {
        SCOPED_TRACE(c.name);
        Config().*c.swtch = 0;
        {
            // The inner scope limits the capture to the refused call, so the report found must be
            // its own.
            CapturedReports reports;
            EXPECT_EQ(c.call(PropMethOptions(0)), kDispRemoteRefusedErr);
            EXPECT_TRUE(reports.contains(c.line));
        }
        EXPECT_EQ(c.call(kLocal), mgNoErr);
        // Turned on again before the next row, because several rows depend on the same switch.
        Config().*c.swtch = 1;
        EXPECT_EQ(c.call(PropMethOptions(0)), mgNoErr);
    }
}

// Here the switches are left alone and the refusal comes from the descriptor of a single property
// or method.
TEST_F(VIServerDispatchTest, FlagEightRefusesARemoteCaller) {
    SetPropFlags(3, kZBDescNotRemote);
    SetMethFlags(2000, kZBDescNotRemote);
    Vector v;
    // The three entries are filled alike, but the calls below pass a count of 1 and so use just
    // the first.
    for (ZBObjParamRec& p : v.params)
        p = Param(3, &v.values[0], true);
    // For a property the refusal belongs to the entry: the call returns mgNoErr and code and index
    // carry the error. The method below returns the same error directly.
    EXPECT_EQ(AppRefAttrVector(AppCookie(), 1, v.params, PropMethOptions(0), &v.code, &v.index, v.text, nullptr),
              mgNoErr);
    EXPECT_EQ(v.code, kDispRemoteRefusedErr);
    EXPECT_EQ(v.index, 1u);
    EXPECT_EQ(AppRefDoMethod(AppCookie(), 2000, 1, v.params, PropMethOptions(0), nullptr, nullptr, nullptr),
              kDispRemoteRefusedErr);
    // a VI method whose descriptor carries it
    VIRef* const ref = NewRef(NewVI(), kAppClassId);
    EXPECT_EQ(VIRefDoMethod(ref->cookie, 2000, 1, v.params, PropMethOptions(0), nullptr, nullptr, nullptr),
              kDispRemoteRefusedErr);
    EXPECT_TRUE(m_ran.empty());
    // The same method and flag with a local caller: the handler runs, so the flag limits who may
    // call and not the method itself.
    EXPECT_EQ(VIRefDoMethod(ref->cookie, 2000, 1, v.params, kLocal, nullptr, nullptr, nullptr), mgNoErr);
    EXPECT_EQ(m_ran, std::vector<uint32_t>{2000});
}

// The VI checks read the descriptors of the reference's class; these
// references name the Application class, whose table a test may change.
TEST_F(VIServerDispatchTest, ASetThatNeedsAnEditingReservationGets1027) {
    // The second argument adds flag bits and the third takes bits away. Removing
    // kZBDescRunsUnreserved makes a set through a VI depend on a reservation.
    SetPropFlags(3, 0, kZBDescRunsUnreserved);
    VIRef* const ref = NewRef(NewVI(), kAppClassId);
    int32_t code = 0;
    EXPECT_EQ(SetThroughVI(ref, &code), mgNoErr);
    EXPECT_EQ(code, kDispNotReservedErr);
    // The refused set has not taken a reservation on the reference's behalf.
    EXPECT_EQ(ref->reservation, 0);
    // With a reservation of 2 the set gets past the reservation check and is stopped by the next
    // one, on the VI's state, hence the different code.
    ref->reservation = 2;
    EXPECT_EQ(SetThroughVI(ref, &code), mgNoErr);
    EXPECT_EQ(code, kDispVIStateErr);
    // Back to 0, so that the success below rests on the descriptor flag alone.
    ref->reservation = 0;
    EXPECT_TRUE(m_ran.empty());
    // A member that carries the flag runs at reservation 0, and this is the single handler run of
    // the test.
    SetPropFlags(3, kZBDescRunsUnreserved);
    EXPECT_EQ(SetThroughVI(ref, &code), mgNoErr);
    EXPECT_EQ(code, mgNoErr);
    EXPECT_EQ(m_ran, std::vector<uint32_t>{3});
}

TEST_F(VIServerDispatchTest, TheBusyBitGives1044UnlessTheMemberMayRunWithIt) {
    // The set would also fail for want of a reservation, which makes the order of the two checks
    // visible.
    SetPropFlags(3, 0, kZBDescRunsUnreserved);
    VirtualInstrument* const vi = NewVI();
    vi->SetVIFlags(0x2000);
    VIRef* const ref = NewRef(vi, kAppClassId);
    int32_t code = 0;
    // Both the busy bit and the missing reservation stand in the way; the busy error is the one
    // reported, so that check comes first.
    EXPECT_EQ(SetThroughVI(ref, &code), mgNoErr);
    EXPECT_EQ(code, kDispVIFlagBusyErr);
    // Once the member may run with the bit set, the reservation error appears instead, which
    // proves that the busy check was passed.
    SetPropFlags(3, kZBDescWhileVIFlag);
    EXPECT_EQ(SetThroughVI(ref, &code), mgNoErr);
    EXPECT_EQ(code, kDispNotReservedErr);
    EXPECT_EQ(vi->GetVIFlags(), 0x2000u);  // cleared for the call, set again
}

TEST_F(VIServerDispatchTest, AMemberThatNeedsThePanelGets1013WithoutOne) {
    // Bit 0x2 marks a member that needs the panel. kZBDescRunsUnreserved is added so that the
    // reservation check does not answer first.
    SetPropFlags(3, 0x2 | kZBDescRunsUnreserved);
    VIRef* const ref = NewRef(NewVI(), kAppClassId);
    int32_t code = 0;
    EXPECT_EQ(SetThroughVI(ref, &code), mgNoErr);
    EXPECT_EQ(code, kDispNoPanelErr);
    SetMethFlags(2000, 0x2 | kZBDescRunsUnreserved);
    // A method has the same check, but the error is its return value. It takes no parameters here,
    // so the vector is null with a count of 0.
    EXPECT_EQ(VIRefDoMethod(ref->cookie, 2000, 0, nullptr, kLocal, nullptr, nullptr, nullptr), kDispNoPanelErr);
    EXPECT_TRUE(m_ran.empty());
}

// For each VI type the set is first refused and then allowed by adding that type's own bit. A
// global VI, for example, gives kDispVITypeErr until 0x80 is set.
TEST_F(VIServerDispatchTest, VITypesNeedTheirFlag) {
    struct Case {
        int16_t viType;
        uint32_t flag;
    };
    for (Case const& c : {Case{VirtualInstrument::kControlVI, 0x40}, Case{VirtualInstrument::kGlobalVI, 0x80},
                          Case{11, 0x1000}}) {
        SCOPED_TRACE(c.viType);
        // Descriptor flags last from one round to the next, so the three type bits are cleared
        // each time; kZBDescRunsUnreserved leaves the type as the one obstacle.
        SetPropFlags(3, kZBDescRunsUnreserved, 0x40 | 0x80 | 0x1000);
        VIRef* const ref = NewRef(NewVI(c.viType), kAppClassId);
        int32_t code = 0;
        EXPECT_EQ(SetThroughVI(ref, &code), mgNoErr);
        EXPECT_EQ(code, kDispVITypeErr);
        // Adds the bit and keeps kZBDescRunsUnreserved from above, without which the set would
        // lack a reservation.
        SetPropFlags(3, c.flag);
        EXPECT_EQ(SetThroughVI(ref, &code), mgNoErr);
        EXPECT_EQ(code, mgNoErr);
    }
}

TEST_F(VIServerDispatchTest, TheCallFlagAndCurrentReferenceLastOnlyForTheCall) {
    VirtualInstrument* const vi = NewVI();
    // The false opens the record without option 0x1, which is what makes the call set the 0x800
    // bit.
    VIRef* const ref = NewRef(vi, kVIClassId, false);
    uint32_t during = 0;
    uint32_t cur = 0;
    // Runs inside the handler, the one moment at which the flag and the current reference can be
    // seen set.
    m_during = [&](uint32_t) {
        during = vi->GetVIFlags2();
        cur = vi->GetCurRef();
    };
    int32_t value = 0;
    EXPECT_EQ(VIRefOneAttr(ref->cookie, 504, &value, true, kLocal, nullptr), mgNoErr);
    EXPECT_EQ(during & 0x800, 0x800u);
    EXPECT_EQ(cur, ref->cookie);
    // Bit and current reference are both back at 0 after the call, so later code does not take the
    // VI for one in a call.
    EXPECT_EQ(vi->GetVIFlags2() & 0x800, 0u);
    EXPECT_EQ(vi->GetCurRef(), 0u);
    EXPECT_EQ(VIRefDoMethod(ref->cookie, 1004, 0, nullptr, kLocal, nullptr, nullptr, nullptr), mgNoErr);
    EXPECT_EQ(during & 0x800, 0x800u);
    EXPECT_EQ(vi->GetVIFlags2() & 0x800, 0u);
    // a record opened with option 0x1 leaves the bit alone
    VIRef* const edit = NewRef(vi);
    EXPECT_EQ(VIRefOneAttr(edit->cookie, 504, &value, true, kLocal, nullptr), mgNoErr);
    // The earlier calls left 0x800 in during, so a 0 here also shows that the handler ran and
    // sampled again.
    EXPECT_EQ(during & 0x800, 0u);
}

// The dispatcher must not rely on the record once the handler returns, since the handler may have
// released it.
TEST_F(VIServerDispatchTest, AMethodThatClosesItsOwnReference) {
    VirtualInstrument* const vi = NewVI();
    VIRef* const ref = NewRef(vi);
    // Copied out first, because ref may not be read after the release inside the call.
    VIReference_t const cookie = ref->cookie;
    m_during = [&](uint32_t) { EXPECT_EQ(VIRefRelease(cookie), mgNoErr); };
    // A distinct answer shows that the method's own result still reaches the caller after its
    // reference is gone.
    m_answers[1004] = kFakeErr;
    EXPECT_EQ(VIRefDoMethod(cookie, 1004, 0, nullptr, kLocal, nullptr, nullptr, nullptr), kFakeErr);
    EXPECT_EQ(ResolveVIRef(cookie), nullptr);
    EXPECT_EQ(m_ran, std::vector<uint32_t>{1004});
}

// The reset of failed gets holds for methods too: an output parameter goes from 9 to 0 when the
// method fails.
TEST_F(VIServerDispatchTest, AFailedMethodLeavesItsGetsAtTheirDefault) {
    m_fail = {2000};
    m_writes = true;
    int32_t out = 9;
    // The parameter has selector 0 and gets its type by hand, borrowed from the int32 property 3.
    // The record keeps the address of this local, so it must outlive the call.
    TDR const int32Type = GetPropTD(kAppClassId, 3, nullptr);
    ZBObjParamRec p = Param(0, &out, true);
    p.type = const_cast<TDR*>(&int32Type);
    EXPECT_EQ(AppRefDoMethod(AppCookie(), 2000, 1, &p, kLocal, nullptr, nullptr, nullptr), kFakeErr);
    EXPECT_EQ(out, 0);
}

// Looks up the flags through the record's selector in the class table, without running a handler.
TEST_F(VIServerDispatchTest, DescriptorFlagsOfAParameterRecord) {
    SetPropFlags(3, 0x40, 0);
    ZBObjParamRec p = Param(3, nullptr, true);
    EXPECT_EQ(ParamDescriptorFlags(kAppClassId, p) & 0x40, 0x40u);
    p.sel.selector = 64;  // a hole of the table
    // An unknown selector yields all ones, so a test of a single bit finds it set rather than
    // absent.
    EXPECT_EQ(ParamDescriptorFlags(kAppClassId, p), ~uint64_t{0});
    // Marks the record and gives it a word of its own; the answer for the hole must not change.
    p.flags |= 0x4;
    p.extra = 0x80000001u;
    EXPECT_EQ(ParamDescriptorFlags(kAppClassId, p), ~uint64_t{0}) << "a peer's word chooses no flags";
    EXPECT_STREQ(MethodNameText(2000), "unknown method selector");
}

TEST_F(VIServerDispatchTest, AClientTypedRecordGetsTheDescriptorsFlagsWhateverItsWordSays) {
    SetPropFlags(3, 0x40, 0);
    ZBObjParamRec p = Param(3, nullptr, true);
    // Taken before the record is marked, as the value that each word below must leave unchanged.
    uint64_t const declared = ParamDescriptorFlags(kAppClassId, p);
    p.flags |= ZBObjParamRec::kClientType;
    // If the word were taken for flags, 0 would lose the declared 0x40 and 0xFFFFFFFF would claim
    // all the low bits.
    for (uint32_t const word : {0u, 0x400u, 0x20000001u, 0xFFFFFFFFu}) {
        p.extra = word;
        EXPECT_EQ(ParamDescriptorFlags(kAppClassId, p), declared) << word;
    }
}

// The texts carry their length in the first byte. "Prop: %p" with "X" gives 7 characters, then two
// line breaks and the 3 of "old", so text[0] ends as 12.
TEST(ErrNameLine, ComposesBeforeAnExistingText) {
    unsigned char text[256] = "\x03" "old";
    PrependNameLine(text, reinterpret_cast<unsigned char const*>("\x08" "Prop: %p"), reinterpret_cast<unsigned char const*>("\x01" "X"));
    EXPECT_EQ(std::string(reinterpret_cast<char*>(text + 1), text[0]), "Prop: X\n\nold");
    // With no earlier text the line stands alone, without the two line breaks.
    unsigned char empty[256] = {};
    PrependNameLine(empty, reinterpret_cast<unsigned char const*>("\x04" "Name"), nullptr);
    EXPECT_EQ(std::string(reinterpret_cast<char*>(empty + 1), empty[0]), "Name");
    unsigned char kept[256] = "\x03" "old";
    // A null line is no line: the existing text and its length stay as they were.
    PrependNameLine(kept, nullptr, nullptr);
    EXPECT_EQ(std::string(reinterpret_cast<char*>(kept + 1), kept[0]), "old");
}

}  // namespace ZB_FILE_LOCAL
