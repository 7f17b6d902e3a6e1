// Named VI references ('VTVN'): their signature records with the linkage
// name and the GUID text, reading them, and what binding does not check.

#include <gtest/gtest.h>

#include "linker/refs/VIRefFixture.h"
#include "linker/refs/VIToVINamedLinkRef.h"
#include "linker/refs/VIToVISigSaveInfo.h"
#include "support/CapturedReports.h"

namespace ZB_FILE_LOCAL {

// TestGuid written as text: 32 lower-case hex digits and 4 hyphens, 36 characters in all. The
// eight bytes of data4 are split after the second, giving 0102 and 030405060708.
constexpr char kGuidText[] = "12345678-9abc-def0-0102-030405060708";

_TDGUID TestGuid() {
    _TDGUID g;
    // Field by field the same value as kGuidText. The two 16-bit fields are signed, so 0x9ABC is
    // stored as -25924; the casts keep the bits, and the text form shows them as 9abc again.
    g.data1 = 0x12345678;
    g.data2 = int16_t(0x9ABC);
    g.data3 = int16_t(0xDEF0);
    for (int i = 0; i < 8; ++i)
        g.data4[i] = uint8_t(i + 1);
    return g;
}

// CmpGUIDs gives an ordering, in which zero means equal.
bool SameGuid(_TDGUID const& a, _TDGUID const& b) {
    return CmpGUIDs(a, b) == 0;
}

class VIToVINamedLinkRefTest : public VIRefTest {
protected:
    // A signature record for the VI name with the linkage name and, after
    // it, the 36 bytes of text.
    static RecordBytes SigRecord(char const* name, std::string const& linkage, std::string const& text) {
        // The tail is put together by hand instead of by the record classes, so comparing it with
        // a written record tests their layout. The linkage name is written as a string with its
        // length, the GUID text as bare bytes without one.
        Golden tail;
        tail.LStr(linkage);
        // Going through the characters one by one also carries zero bytes, which one of the tests
        // puts in the text.
        for (char c : text)
            tail.U8(uint8_t(c));
        return Flattened(*Typed(kLinkRefVIToVINamed, name), kCurrentRefVersion) + tail.Bytes();
    }
    std::vector<VIToVINamedLinkRef*> NamedRefsOf(VirtualInstrument* vi) {
        std::vector<VIToVINamedLinkRef*> out;
        // The type filter is what makes the cast below valid: only references answering to the
        // named code get that far.
        for (LinkRef* ref : RefsOf(vi->GetLinkObj(), kLinkRefVIToVINamed))
            out.push_back(static_cast<VIToVINamedLinkRef*>(ref));
        return out;
    }
};

// Takes a GUID from the subVI through the reference into a record, and back into a reference of a
// second caller. The bytes in between are compared with the hand-made record, so an error made
// alike in writing and reading would still show.
TEST_F(VIToVINamedLinkRefTest, ASavedReferenceWritesTheWholeRecordAndReadsBackItsNameAndGuid) {
    VirtualInstrument* caller = Loaded("Caller.vi", A());
    VirtualInstrument* sub = Loaded("Sub.vi", A());
    // The GUID is in place before the reference is made, which picks it up when it binds.
    sub->SetGUID(TestGuid());
    // A value other than success shows that the call really sets the error; left below starts at
    // 99 for the same reason.
    MgErr err = 99;
    VIToVINamedLinkRef* ref =
        FindOrAddVIToVINamedLinkRef(&err, sub->Identity(), "entry", caller->GetLinkObj(), TDR(), kVIRefeeStd);
    ASSERT_EQ(err, mgNoErr);
    ASSERT_EQ(ref->GetRefee(), sub->GetLinkObj());
    EXPECT_TRUE(SameGuid(ref->GetGUID(), TestGuid()));
    EXPECT_EQ(ref->GetType(), kLinkRefVIToVINamed);
    EXPECT_TRUE(ref->InheritsFrom(kVIRefeeStd));
    EXPECT_TRUE(ref->Is(kLinkRefVIToVI));

    std::unique_ptr<LinkRefSaveInfo> saved(ref->CreateSaveInfo(&err, 0));
    ASSERT_EQ(err, mgNoErr);
    RecordBytes const bytes = Flattened(*saved, kCurrentRefVersion);
    EXPECT_EQ(bytes, SigRecord("Sub.vi", "entry", kGuidText));

    VirtualInstrument* other = Loaded("Other.vi", A());
    uint32_t left = 99;
    EXPECT_EQ(ReadSavedRefs(bytes, other->GetLinkObj(), kCurrentRefVersion, nullptr, &left),
              (std::vector<MgErr>{mgNoErr}));
    EXPECT_EQ(left, 0u);
    std::vector<VIToVINamedLinkRef*> const read = NamedRefsOf(other);
    ASSERT_EQ(read.size(), 1u);
    EXPECT_EQ(read[0]->GetLinkageName(), "entry");
    EXPECT_TRUE(SameGuid(read[0]->GetGUID(), TestGuid()));
    // Sub.vi is loaded, so this reference is bound as part of reading, with no Patch by the test.
    EXPECT_EQ(read[0]->GetRefee(), sub->GetLinkObj());
}

// The GUID text is fixed in length but not in content. Letters of either case are taken; a plus
// sign in place of the first hyphen is enough to make the text no GUID. Such text does not fail
// the read: the reference is made all the same and holds the zero GUID.
TEST_F(VIToVINamedLinkRefTest, AnyThirtySixBytesReadAndTextThatIsNoGuidGivesTheZeroGuid) {
    struct Case {
        std::string text;
        bool guid;
    } const cases[] = {{kGuidText, true},
                       {"12345678-9ABC-DEF0-0102-030405060708", true},
                       {std::string(36, 'z'), false},
                       {std::string(36, '\0'), false},
                       {"12345678+9abc-def0-0102-030405060708", false}};
    int n = 0;
    for (Case const& c : cases) {
        VirtualInstrument* caller = Loaded("Caller" + std::to_string(n++) + ".vi", A());
        // The test loads no Sub.vi, so the GUID seen below can only come from the record.
        EXPECT_EQ(ReadSavedRefs(SigRecord("Sub.vi", "x", c.text), caller->GetLinkObj(), kCurrentRefVersion),
                  (std::vector<MgErr>{mgNoErr}));
        std::vector<VIToVINamedLinkRef*> const refs = NamedRefsOf(caller);
        ASSERT_EQ(refs.size(), 1u);
        EXPECT_TRUE(SameGuid(refs[0]->GetGUID(), c.guid ? TestGuid() : mEmptyGUID)) << c.text;
    }
}

// Two references to one VI are the same only if their linkage names agree, and the empty name
// counts as a name like any other. Three records, two of them alike, leave two references in the
// order read.
TEST_F(VIToVINamedLinkRefTest, LinkageNamesTellReferencesApartAndDuplicatesMakeNothing) {
    VirtualInstrument* caller = Loaded("Caller.vi", A());
    CapturedReports reports;
    // All records carry the same GUID and VI name, which leaves the linkage name as the only
    // difference.
    VIToVISigSaveInfo none(kLinkRefVIToVINamed, "", TestGuid());
    VIToVISigSaveInfo other(kLinkRefVIToVINamed, "other", TestGuid());
    SetNames(none, {"Sub.vi"});
    SetNames(other, {"Sub.vi"});
    RecordBytes const named = Stream({&other});
    EXPECT_EQ(ReadSavedRefs(Stream({&none, &none, &other}), caller->GetLinkObj(), kCurrentRefVersion),
              (std::vector<MgErr>{mgNoErr, mgNoErr, mgNoErr}));
    std::vector<VIToVINamedLinkRef*> const refs = NamedRefsOf(caller);
    ASSERT_EQ(refs.size(), 2u);
    EXPECT_EQ(refs[0]->GetLinkageName(), "");
    EXPECT_EQ(refs[1]->GetLinkageName(), "other");
    // The duplicate is dropped without a report as well as without an error.
    EXPECT_FALSE(reports.contains("Purging redundant"));
    // A caller without VI references reads the record and makes nothing.
    VirtualInstrument* plain = Loaded("Plain.vi", A());
    plain->SetVIFlags(0x200);
    EXPECT_EQ(ReadSavedRefs(named, plain->GetLinkObj(), kCurrentRefVersion), (std::vector<MgErr>{mgNoErr}));
    EXPECT_TRUE(NamedRefsOf(plain).empty());
}

// A named reference whose completion fails.
class FailingNamedRef : public VIToVINamedLinkRef {
public:
    using VIToVINamedLinkRef::VIToVINamedLinkRef;
    // The base completion runs in full before the error is returned, so the reference is already
    // with its caller when the failure shows.
    MgErr CompleteCreationHead(LoadState* ls, int32_t load) override {
        VIToVINamedLinkRef::CompleteCreationHead(ls, load);
        return 1097;
    }
    // Stands in for the usual creation when passed to UnFlattenWith. The record's GUID is not
    // handed to the constructor, so it can reach the reference only in a later step, the one a
    // failed completion skips.
    static VIToVINamedLinkRef* Make(LinkIdentity const& id, LinkObj* refer, VIToVISigSaveInfo const& record) {
        return new FailingNamedRef(id, refer, record.m_descriptor, record.m_viInfo, record.m_linkageName);
    }
};

// A failed completion does not undo the reading: the error comes back unchanged, the reference
// stays with the caller, and its GUID remains zero although the record holds a good one.
TEST_F(VIToVINamedLinkRefTest, AFailingCompletionKeepsTheReferenceWithoutItsGuidAndReturnsItsError) {
    VirtualInstrument* caller = Loaded("Caller.vi", A());
    RecordBytes bytes = SigRecord("Sub.vi", "x", kGuidText);
    std::unique_ptr<uint8_t[]> const copy(new uint8_t[bytes.size()]);
    std::copy(bytes.begin(), bytes.end(), copy.get());
    MemInputBuf input(copy.get(), uint32_t(bytes.size()));
    ZBDataReader reader(&input, kCurrentRefVersion, nullptr, 0, kBigEndianizer);
    // Takes the leading four bytes off the record, since UnFlattenWith expects the reader to stand
    // behind them.
    reader.ReadU32();
    EXPECT_EQ(VIToVINamedLinkRef::UnFlattenWith(&reader, caller->GetLinkObj(), nullptr, FailingNamedRef::Make), 1097);
    std::vector<VIToVINamedLinkRef*> const refs = NamedRefsOf(caller);
    ASSERT_EQ(refs.size(), 1u);
    EXPECT_TRUE(SameGuid(refs[0]->GetGUID(), mEmptyGUID));
}

// A plain reference would mark the caller when the pane changes from Int32 to double; a named one
// does not compare panes. The last lookup passes a null descriptor and still finds the reference,
// so the descriptor is not part of what tells named references apart.
TEST_F(VIToVINamedLinkRefTest, AChangedConnectorPaneMarksNothingThroughANamedReference) {
    VirtualInstrument* caller = Loaded("Caller.vi", A());
    VirtualInstrument* sub = Loaded("Sub.vi", A());
    sub->SetConPaneTD(Int32TD());
    MgErr err = mgNoErr;
    VIToVINamedLinkRef* ref =
        FindOrAddVIToVINamedLinkRef(&err, sub->Identity(), "x", caller->GetLinkObj(), Int32TD(), kVIRefeeStd);
    ASSERT_EQ(ref->GetRefee(), sub->GetLinkObj());
    EXPECT_EQ(Marks(caller), 0);
    sub->SetConPaneTD(DoubleTD());
    EXPECT_EQ(ref->RefeeChanged(), mgNoErr);
    EXPECT_EQ(Marks(caller), 0);
    // The same name asked again finds it.
    EXPECT_EQ(FindOrAddVIToVINamedLinkRef(&err, sub->Identity(), "x", caller->GetLinkObj(), TDR(), kVIRefeeStd), ref);
}

// Two record classes end in the same two fields but have different bases. Both must write and read
// them alike, so each is sent through its own reader and has to use up exactly the bytes it wrote.
TEST_F(VIToVINamedLinkRefTest, BothSignatureRecordsCarryTheFieldsAfterTheirBase) {
    for (bool typed : {false, true}) {
        SCOPED_TRACE(typed);
        std::unique_ptr<LinkRefSaveInfo> record;
        if (typed)
            record.reset(new VIToVISigSaveInfo(kLinkRefVIToVINamed, "lib", TestGuid()));
        else
            record.reset(new BaseToVISaveInfo(kLinkRefVIToVINamed, "lib", TestGuid()));
        SetNames(*record, {"Sub.vi"});
        RecordBytes const bytes = Flattened(*record, kCurrentRefVersion);
        ReadOutcome const back =
            ReadRecord(typed ? VIToVISigSaveInfo::Read : BaseToVISaveInfo::Read, bytes, kCurrentRefVersion);
        ASSERT_EQ(back.err, mgNoErr);
        EXPECT_EQ(back.consumed, bytes.size());
        std::string name;
        _TDGUID guid;
        // The fields belong to each class separately, so they are read through the type that was
        // made.
        if (typed) {
            name = As<VIToVISigSaveInfo>(back)->m_linkageName;
            guid = As<VIToVISigSaveInfo>(back)->m_guid;
        } else {
            name = As<BaseToVISaveInfo>(back)->m_linkageName;
            guid = As<BaseToVISaveInfo>(back)->m_guid;
        }
        EXPECT_EQ(name, "lib");
        EXPECT_TRUE(SameGuid(guid, TestGuid()));
        // A record cut inside the GUID text is refused.
        RecordBytes const cut(bytes.begin(), bytes.end() - 1);
        EXPECT_NE(ReadRecord(typed ? VIToVISigSaveInfo::Read : BaseToVISaveInfo::Read, cut, kCurrentRefVersion).err,
                  mgNoErr);
    }
}

}  // namespace ZB_FILE_LOCAL
