// The offset bookkeeping and the patch protocol of the data-space
// references: duplicates, removal of the last offset, the order over the
// main and the parallel data spaces, merging, the offset checks and the
// bad-offset report.

#include <gtest/gtest.h>

#include <cstdio>
#include <string>
#include <utility>
#include <vector>

#include "linker/linkclass/DataSpaceLinkRef.h"
#include "linker/refs/DSRefFixture.h"
#include "support/CapturedReports.h"

namespace ZB_FILE_LOCAL {

// Records every patch and unpatch with the data space it went to, and
// writes the refee at usable offsets.
class ProbeRef : public DataSpaceRefeeLinkRef {
public:
    using Visit = std::pair<DataSpace*, int32_t>;

    ProbeRef(LinkIdentity const& refee, DSLinkObj* refer, GenericList<int32_t> const& offsets)
        : DataSpaceRefeeLinkRef(refee, refer, offsets) {}

    uint32_t GetType() const override { return FourCharCode("DSPR"); }
    MgErr LoadRefeeInternal(LoadState*) override { return mgNoErr; }
    MgErr PatchOffset(LinkObj* refee, int32_t offset) override {
        // Recorded before the offset is checked, so a bad offset shows up in the list too.
        // Together with the data space this gives the exact order of visits.
        patched.emplace_back(ReferringDataSpace(), offset);
        if (Usable(offset, kDSWordSize))
            Write(offset, refee);
        else
            ReportBadOffset("patching ", offset, refee);
        return mgNoErr;
    }
    MgErr UnPatchOffset(int32_t offset) override {
        // Only recorded: the word in the data space keeps its old value, so these tests judge an
        // unpatch by the list and not by memory.
        unpatched.emplace_back(ReferringDataSpace(), offset);
        return mgNoErr;
    }
    // Lets a test ask about an offset without patching anything.
    bool UsableWord(int32_t offset) const { return Usable(offset, kDSWordSize); }

    std::vector<Visit> patched;
    std::vector<Visit> unpatched;
};

class DataSpaceLinkRefTest : public DSRefTest {
protected:
    void SetUp() override {
        DSRefTest::SetUp();
        caller = &WithDataSpace("Caller.vi");
        callee = Make("Callee", A(), kLinkObjExtFunc);
        // Drops what the setup reported, so the counts in a test are its own.
        reports.clear();
    }
    ProbeRef* Ref(std::vector<int32_t> const& offsets, LinkIdentity const& id) {
        auto* ref = new ProbeRef(id, caller->obj, Offsets(offsets));
        EXPECT_EQ(LinkRef::CompleteCreation(ref, nullptr, 0), mgNoErr);
        return ref;
    }
    ProbeRef* Patched(std::vector<int32_t> const& offsets) { return Ref(offsets, callee->Identity()); }
    // Counts in words from the start of the caller's data, so with 4-byte words At(2) lies 8 bytes
    // in.
    int32_t At(int32_t i) const { return caller->data + i * kDSWordSize; }

    DSSide* caller = nullptr;
    TestLinkObj* callee = nullptr;
    CapturedReports reports;
};

TEST_F(DataSpaceLinkRefTest, ADuplicateOffsetIsReportedKeptOnceAndPatchedAgain) {
    ProbeRef* ref = Patched({At(0), At(1)});
    ASSERT_EQ(ref->GetRefee(), callee);
    // Creation has already patched both offsets; clearing leaves only what InsertOffset does.
    ref->patched.clear();
    // The answer is the index of the offset already in the list, here 1. A new offset is answered
    // with -1.
    EXPECT_EQ(ref->InsertOffset(At(1)), 1);
    EXPECT_EQ(Values(*ref->GetOffsets()), (std::vector<int32_t>{At(0), At(1)}));
    EXPECT_EQ(ref->patched, (std::vector<ProbeRef::Visit>{{caller->ds, At(1)}}));
    ASSERT_EQ(reports.count(kDWarn), 1u);
    char hex[16];
    std::snprintf(hex, sizeof hex, "%x", At(1));
    // rfind with position 0 finds the text only at the very start, so this tests the beginning of
    // the message and leaves the name after it open.
    EXPECT_EQ(reports.last().text.rfind(std::string("duplicate offset(0x") + hex + ") in DSPR ref for ", 0), 0u)
        << reports.last().text;
    // A new one is appended and patched at once.
    EXPECT_EQ(ref->InsertOffset(At(2)), -1);
    EXPECT_EQ(Word(caller->ds, At(2)), static_cast<void*>(callee));
}

TEST_F(DataSpaceLinkRefTest, AnUnpatchedReferenceOnlyRecordsANewOffset) {
    ProbeRef* ref = Ref({At(0)}, Ident("Missing", A()));
    ASSERT_EQ(ref->GetRefee(), nullptr);
    // The offset is new, hence -1, but with no refee there is nothing to write yet.
    EXPECT_EQ(ref->InsertOffset(At(1)), -1);
    EXPECT_TRUE(ref->patched.empty());
    EXPECT_EQ(Values(*ref->GetOffsets()), (std::vector<int32_t>{At(0), At(1)}));
}

TEST_F(DataSpaceLinkRefTest, RemovingTheLastOffsetRemovesTheReference) {
    ProbeRef* ref = Patched({At(0), At(1)});
    // Not in the list: nothing changes.
    EXPECT_EQ(ref->RemoveRef(At(5)), 0);
    EXPECT_TRUE(ref->unpatched.empty());
    // 0 says that the reference lives on; the removed offset is unpatched before it is forgotten.
    EXPECT_EQ(ref->RemoveRef(At(0)), 0);
    EXPECT_EQ(ref->unpatched, (std::vector<ProbeRef::Visit>{{caller->ds, At(0)}}));
    EXPECT_EQ(Values(*ref->GetOffsets()), (std::vector<int32_t>{At(1)}));
    EXPECT_EQ(caller->obj->GetRefs().Size(), 1);
    // The refee is given back and purged with it.
    EXPECT_EQ(ref->RemoveRef(At(1)), 1);
    // Read through the caller's object and not through ref, which must not be used any more once
    // RemoveRef has answered 1.
    EXPECT_EQ(caller->obj->GetRefs().Size(), 0);
}

TEST_F(DataSpaceLinkRefTest, APatchGoesMainFirstThenEachParallelAndTheUnpatchTheOtherWay) {
    DataSpace* p = ExtraDataSpace(*caller);
    DataSpace* q = ExtraDataSpace(*caller);
    // Both parallel data spaces join before the reference is made, so its creation has to patch
    // all three in one go.
    ASSERT_EQ(caller->obj->AddMultiPubDS(p), mgNoErr);
    ASSERT_EQ(caller->obj->AddMultiPubDS(q), mgNoErr);
    ProbeRef* ref = Ref({At(0), At(1)}, callee->Identity());
    using V = std::vector<ProbeRef::Visit>;
    EXPECT_EQ(ref->patched,
              (V{{caller->ds, At(0)}, {caller->ds, At(1)}, {p, At(0)}, {p, At(1)}, {q, At(0)}, {q, At(1)}}));
    EXPECT_EQ(caller->obj->GetDataSpace(), caller->ds);
    // Patching with null means unpatching.
    EXPECT_EQ(ref->PatchCore(nullptr), mgNoErr);
    // The parallel data spaces are visited in list order and the main one last. "The other way"
    // concerns main against parallel: p still comes before q, and the offsets keep their order.
    EXPECT_EQ(ref->unpatched,
              (V{{p, At(0)}, {p, At(1)}, {q, At(0)}, {q, At(1)}, {caller->ds, At(0)}, {caller->ds, At(1)}}));
    EXPECT_EQ(caller->obj->GetDataSpace(), caller->ds);
    EXPECT_EQ(ref->GetRefee(), nullptr);
    // The reference has no refee by now, so taking the data spaces out of the list finds nothing
    // to unpatch.
    EXPECT_EQ(caller->obj->RemoveMultiPubDS(p), mgNoErr);
    EXPECT_EQ(caller->obj->RemoveMultiPubDS(q), mgNoErr);
}

TEST_F(DataSpaceLinkRefTest, AMergeTakesTheDuplicatesOffsetsAndRemovesIt) {
    ProbeRef* ref = Patched({At(0)});
    // Shares At(0) with the first reference and adds At(3). Its own refee is missing, so it has
    // not written anything.
    ProbeRef* duplicate = Ref({At(0), At(3)}, Ident("Other", A()));
    ref->patched.clear();
    EXPECT_EQ(ref->MergeRef(duplicate), mgNoErr);
    EXPECT_EQ(Values(*ref->GetOffsets()), (std::vector<int32_t>{At(0), At(3)}));
    // Two patches for one new offset: At(0) was already in the list and is patched again, At(3) is
    // appended and patched.
    EXPECT_EQ(ref->patched.size(), 2u);
    EXPECT_EQ(caller->obj->GetRefs().Size(), 1);
    EXPECT_EQ(Word(caller->ds, At(3)), static_cast<void*>(callee));
}

TEST_F(DataSpaceLinkRefTest, AnOffsetIsUsableForAWordOnlyPastTheHeaderAndInsideTheBlock) {
    // Made without offsets, because only the range check is of interest.
    ProbeRef* ref = Ref({}, Ident("Missing", A()));
    // The whole word has to fit. In a block of 500 bytes with 4-byte words, 496 is the last usable
    // offset and 497 already fails, as does anything inside the header.
    int32_t const size = caller->ds->Size();
    struct Case {
        int32_t offset;
        bool usable;
    } const cases[] = {
        {kDataSpaceHeaderSize - 1, false}, {kDataSpaceHeaderSize, true}, {size - kDSWordSize, true},
        {size - kDSWordSize + 1, false},   {size, false},                {-kDSWordSize, false},
    };
    for (Case const& c : cases)
        EXPECT_EQ(ref->UsableWord(c.offset), c.usable) << c.offset;
}

TEST_F(DataSpaceLinkRefTest, ABadOffsetIsReportedAndNothingIsWritten) {
    // A copy of the whole block, so that a stray write anywhere in it is noticed and not only one
    // at the bad offset.
    std::vector<uint8_t> const before(caller->ds->Data(), caller->ds->Data() + caller->ds->Size());
    ProbeRef* ref = Patched({8});
    // A bad offset doesn't stop the patch: the refee is attached all the same, and only the write
    // is left out.
    EXPECT_EQ(ref->GetRefee(), callee);
    EXPECT_EQ(std::vector<uint8_t>(caller->ds->Data(), caller->ds->Data() + caller->ds->Size()), before);
    ASSERT_EQ(reports.count(kDWarn), 1u);
    EXPECT_EQ(reports.last().text, "patching DSPR at bad offset(Caller.vi,8) with DS(Callee)");
}

// On the 32-bit build the widths are those compiled code of the target uses.
TEST(DataSpaceLinkRefWidths, TheTargetsSizesHoldOnThe32BitBuild) {
    // The numbers below hold only where pointers are 4 bytes wide; any other build skips the test
    // and doesn't fail it.
    if (sizeof(void*) != 4)
        GTEST_SKIP() << "pointers are " << sizeof(void*) << " bytes here";
    EXPECT_EQ(kDataSpaceHeaderSize, 376);
    EXPECT_EQ(kDSWordSize, 4);
    EXPECT_EQ(kDSNameTableSize, 20);
    EXPECT_EQ(kDSDynLibRecordSize, 32);
}

}  // namespace ZB_FILE_LOCAL
