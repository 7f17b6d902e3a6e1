// Reading VI-to-VI references from saved link records: the records that
// make nothing, duplicates, a static reference to the VI itself, and the
// exact bytes of 'VIVI' and 'BSVR' records at the versions where their
// layout changes.

#include <gtest/gtest.h>

#include "linker/refs/VICallerCallee.h"
#include "linker/refs/VIRefFixture.h"
#include "support/CapturedReports.h"

namespace ZB_FILE_LOCAL {

using VIToVIReadersTest = VIRefTest;

TEST_F(VIToVIReadersTest, CustomControlRecordsAreConsumedAndMakeNothing) {
    VirtualInstrument* caller = Loaded("Caller.vi", A());
    Loaded("Sub.vi", A());
    RecordBytes const bytes =
        Stream({Typed(FourCharCode("VICC"), "Ctl.ctl").get(), Typed(FourCharCode("CCCC"), "Ctl.ctl").get(),
                Typed(FourCharCode("VIVI"), "Sub.vi").get()});
    uint32_t left = 99;
    EXPECT_EQ(ReadSavedRefs(bytes, caller->GetLinkObj(), kCurrentRefVersion, nullptr, &left),
              (std::vector<MgErr>{mgNoErr, mgNoErr, mgNoErr}));
    EXPECT_EQ(left, 0u);
    std::vector<LinkRef*> const refs = RefsOf(caller->GetLinkObj(), FourCharCode("BASE"));
    ASSERT_EQ(refs.size(), 1u);
    EXPECT_EQ(refs[0]->GetType(), kVIRefeeStd);
}

TEST_F(VIToVIReadersTest, APolymorphicVIRecordIsDroppedForACallerWithoutVIReferences) {
    struct Case {
        uint32_t flags;
        size_t refs;
    } const cases[] = {{kVINoVIRefs, 0}, {0, 1}};
    int n = 0;
    for (Case const& c : cases) {
        VirtualInstrument* caller = Loaded("Caller" + std::to_string(n++) + ".vi", A());
        caller->SetVIFlags(c.flags);
        EXPECT_EQ(ReadSavedRefs(Stream({Typed(FourCharCode("VIPV"), "Poly.vi").get()}), caller->GetLinkObj(),
                                kCurrentRefVersion),
                  (std::vector<MgErr>{mgNoErr}));
        std::vector<LinkRef*> const refs = RefsOf(caller->GetLinkObj(), kVIRefeePoly);
        ASSERT_EQ(refs.size(), c.refs);
        if (c.refs) {
            EXPECT_EQ(refs[0]->GetType(), kVIRefeePoly);
        }
    }
}

TEST_F(VIToVIReadersTest, TheSameRecordReadTwiceGivesOneReferenceAndOneReport) {
    VirtualInstrument* caller = Loaded("Caller.vi", A());
    CapturedReports reports;
    auto const record = Typed(FourCharCode("VIVI"), "Sub.vi");
    EXPECT_EQ(ReadSavedRefs(Stream({record.get(), record.get()}), caller->GetLinkObj(), kCurrentRefVersion),
              (std::vector<MgErr>{mgNoErr, mgNoErr}));
    EXPECT_EQ(RefsOf(caller->GetLinkObj(), kLinkRefVIToVI).size(), 1u);
    EXPECT_EQ(reports.count(kDWarnInternal), 1u);
    EXPECT_TRUE(reports.contains("Purging redundant ZBIN reference from "));
}

TEST_F(VIToVIReadersTest, TruncatedRecordsAreRefusedAndMakeNothing) {
    VirtualInstrument* caller = Loaded("Caller.vi", A());
    StaticLinkSaveInfo s(kLinkRefStaticVI);
    SetNames(s, {"Sub.vi"});
    for (RecordBytes const& whole : {Stream({Typed(FourCharCode("VIVI"), "Sub.vi", Int32TD()).get()}), Stream({&s})}) {
        for (size_t cut = 5; cut < whole.size(); ++cut) {
            RecordBytes const part(whole.begin(), whole.begin() + long(cut));
            std::vector<MgErr> const results = ReadSavedRefs(part, caller->GetLinkObj(), kCurrentRefVersion);
            ASSERT_EQ(results.size(), 1u) << cut;
            EXPECT_NE(results[0], mgNoErr) << cut;
        }
    }
    EXPECT_EQ(caller->GetLinkObj()->GetRefs().Size(), 0);
}

// A VI and its link object with a file path.
VirtualInstrument* VIAt(std::string const& name, ZBContext* context, Path_t** path) {
    VirtualInstrument* vi = NewVIOfType(VirtualInstrument::kStandardVI, Ident(name, context, path));
    MgErr err = mgNoErr;
    EXPECT_NE(NewVILinkObj(&err, nullptr, vi, kVIFileKind, vi->Identity()), nullptr);
    return vi;
}

TEST_F(VIToVIReadersTest, AStaticReferenceOfAVIToItselfFollowsTheVIsFile) {
    OwnedPath const here(AbsPath({"c", "now", "Self.vi"}));
    VirtualInstrument* vi = VIAt("Self.vi", A(), here.get());
    StaticLinkSaveInfo r(kLinkRefStaticVI);
    SetNames(r, {"Self.vi"});
    r.m_path = AbsPath({"c", "then", "Self.vi"});
    r.m_staticWord = int32_t(kStaticVIRefTyped);
    EXPECT_EQ(ReadSavedRefs(Flattened(r, kCurrentRefVersion), vi->GetLinkObj(), kCurrentRefVersion),
              (std::vector<MgErr>{mgNoErr}));
    std::vector<LinkRef*> const refs = RefsOf(vi->GetLinkObj(), kLinkRefStaticVI);
    ASSERT_EQ(refs.size(), 1u);
    EXPECT_TRUE(FPathEqual(refs[0]->Identity().GetPath(), here.get()));
    EXPECT_EQ(static_cast<VIToStaticVILinkRef*>(refs[0])->StaticFlags(), kStaticVIRefTyped);
    DisposeVI(vi);
}

// The golden forms of a saved subVI reference named "Sub.vi" without a
// path, an int32 descriptor and the VI words ABCD, EFGH, 7.
Golden& VIWords(Golden& g) {
    return g.Code("ABCD").Code("EFGH").I32(7);
}

RecordBytes LegacyVIRecord(char const* code) {
    Golden g;
    g.Code(code).PaddedPStr("Sub.vi").I32(1).I32(-1).U16(1).Raw({0x00, 0x03}).NullPath().Align(2);
    return VIWords(g).Bytes();
}

RecordBytes CurrentVIRecord(char const* code, bool scoped) {
    Golden g;
    g.Code(code).Align(4).Names({"Sub.vi"}).Align(2).NullPath();
    g.U32(1).Raw({0x00, 0x04, 0x00, 0x03}).U16(1).U16(0);
    if (scoped)
        g.U32(1).U16(1).U16(0).U16(0).U16(0);
    return VIWords(g).Bytes();
}

class VIRecordGoldenTest : public VIRefTest {
protected:
    void SetUp() override {
        VIRefTest::SetUp();
        caller = Loaded("Caller.vi", A());
        sub = Loaded("Sub.vi", A());
        sub->SetConPaneTD(Int32TD());
        uint32_t const words[3] = {FourCharCode("ABCD"), FourCharCode("EFGH"), 7};
        sub->SetIdWords(words);
    }
    // Written at the version, the expected bytes; read back into a new
    // caller, the reference of the code with the same identity, descriptor
    // and VI information.
    void RoundTrip(VIToVIBaseLinkRef* ref, RecordBytes const& expected, uint32_t version, uint32_t code) {
        SCOPED_TRACE(testing::Message() << std::hex << version);
        MgErr err = mgNoErr;
        std::unique_ptr<LinkRefSaveInfo> const saved(ref->CreateSaveInfo(&err, 0));
        ASSERT_EQ(err, mgNoErr);
        ASSERT_EQ(Flattened(*saved, version), expected);
        VirtualInstrument* reader = Loaded("Reader" + std::to_string(++m_readers) + ".vi", A());
        uint32_t left = 99;
        ASSERT_EQ(ReadSavedRefs(expected, reader->GetLinkObj(), version, nullptr, &left),
                  (std::vector<MgErr>{mgNoErr}));
        EXPECT_EQ(left, 0u);
        std::vector<LinkRef*> const refs = RefsOf(reader->GetLinkObj(), code);
        ASSERT_EQ(refs.size(), 1u);
        auto* const back = dynamic_cast<VIToVIBaseLinkRef*>(refs[0]);
        ASSERT_NE(back, nullptr);
        EXPECT_TRUE(back->Identity() == sub->Identity());
        EXPECT_EQ(back->GetDescriptor(), Int32TD());
        VILinkRefInfo info = ref->Info();
        if (version <= kLastUnscopedVIInfoVersion)
            info.m_scope = VILinkRefInfo::kInScope;
        EXPECT_EQ(back->Info(), info);
    }

    VirtualInstrument* caller = nullptr;
    VirtualInstrument* sub = nullptr;

private:
    int m_readers = 0;
};

TEST_F(VIRecordGoldenTest, ASubVIReferenceWritesAndReadsEachLayout) {
    VIToVILinkRef* ref = Ref(caller, sub, kVIRefeeStd, Int32TD());
    ASSERT_EQ(ref->GetRefee(), sub->GetLinkObj());
    EXPECT_EQ(ref->Info(), VILinkRefInfo(1, 1, 0, 0, 0, FourCharCode("ABCD"), FourCharCode("EFGH"), 7));
    RoundTrip(ref, LegacyVIRecord("ZBIN"), kLastLegacyTypedVersion, kVIRefeeStd);
    RoundTrip(ref, CurrentVIRecord("ZBIN", false), kLastLegacyTypedVersion + 1, kVIRefeeStd);
    RoundTrip(ref, CurrentVIRecord("ZBIN", false), kLastUnscopedVIInfoVersion, kVIRefeeStd);
    RoundTrip(ref, CurrentVIRecord("ZBIN", true), kLastUnscopedVIInfoVersion + 1, kVIRefeeStd);
}

TEST_F(VIRecordGoldenTest, AStaticReferenceAddsItsFlagWordToEachLayout) {
    MgErr err = mgNoErr;
    VIToStaticVILinkRef* ref = FindOrAddVIToStaticVILinkRef(&err, sub->Identity(), caller->GetLinkObj(), Int32TD(),
                                                            kStaticVIRefTyped | kStaticVIRefLenient);
    ASSERT_EQ(err, mgNoErr);
    ASSERT_EQ(ref->GetRefee(), sub->GetLinkObj());
    Golden flags;
    flags.U32(kStaticVIRefTyped | kStaticVIRefLenient);
    RoundTrip(ref, LegacyVIRecord("BSVR") + flags.Bytes(), kLastLegacyTypedVersion, kLinkRefStaticVI);
    RoundTrip(ref, CurrentVIRecord("BSVR", false) + flags.Bytes(), kLastLegacyTypedVersion + 1, kLinkRefStaticVI);
    RoundTrip(ref, CurrentVIRecord("BSVR", true) + flags.Bytes(), kLastUnscopedVIInfoVersion + 1, kLinkRefStaticVI);
}

TEST_F(VIToVIReadersTest, ARelativeSavedPathIsTakenFromTheReferringVIsFile) {
    OwnedPath const top(AbsPath({"c", "home", "Top.vi"}));
    OwnedPath const sub(AbsPath({"c", "home", "lib", "Sub.vi"}));
    VirtualInstrument* vi = VIAt("Top.vi", A(), top.get());
    for (bool nested : {true, false}) {
        SCOPED_TRACE(nested);
        Path_t** target = nested ? sub.get() : AbsPath({"c", "home", "Top.vi", "Part.vi"});
        TypedLinkSaveInfo r(FourCharCode("VIVI"));
        SetNames(r, {nested ? "Sub.vi" : "Part.vi"});
        r.m_path = FEmptyPath(nullptr);
        ASSERT_EQ(FRelPath(top.get(), target, r.m_path), mgNoErr);
        EXPECT_EQ(ReadSavedRefs(Stream({&r}), vi->GetLinkObj(), kCurrentRefVersion), (std::vector<MgErr>{mgNoErr}));
        LinkRef* ref = vi->GetLinkObj()->GetRefs()[vi->GetLinkObj()->GetRefs().Size() - 1];
        EXPECT_TRUE(FPathEqual(ref->Identity().GetPath(), target));
        if (!nested)
            FDestroyPath(&target);
    }
    DisposeVI(vi);
}

}  // namespace ZB_FILE_LOCAL
