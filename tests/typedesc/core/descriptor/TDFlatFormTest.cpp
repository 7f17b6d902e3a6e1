/*
 * Checks the flat form of descriptors: writing one, reading it back, and converting old layouts on
 * the way in. The first tests compare bytes after a round trip, including flags, padded names,
 * typedef wrappers and the size limit. The next ones give the reader damaged input and expect an
 * empty handle. The last group installs two conversion hooks in the shared services table, where
 * the version number decides whether they run: the first measures the change and the second
 * rewrites the bytes.
 */
#include <gtest/gtest.h>

#include <cstring>

#include "support/CapturedReports.h"
#include "typedesc/core/descriptor/TDServices.h"
#include "typedesc/support/FlatTestSupport.h"
#include "typedesc/support/TestKinds.h"

namespace ZB_FILE_LOCAL {

using namespace flat;

TEST(TDFlatFormTest, HeaderRoundTrip) {
    struct Case {
        char const* what;
        Bytes flat;
    } const cases[] = {
        {"plain", I32()},
        {"flag 0x80", Desc(0x03, {}, kFlatFlagTop)},
        {"ephemeral", Desc(0x03, {}, kFlatFlagEphemeral)},
        {"named", Named(I32(), "abc")},
        {"all of them", Named(Desc(0x03, {}, kFlatFlagTop | kFlatFlagEphemeral), "ab")},
        {"typedef", Typedef(I32(), 7, "ctl")},
    };
    for (Case const& c : cases) {
        TDR const td = FromFlat(c.flat);
        ASSERT_FALSE(td.IsEmpty()) << c.what;
        // A typedef does not show in the type code: the wrapped int32 still reports 0x03.
        EXPECT_EQ(td.GetTypeCode(), 0x03) << c.what;
        EXPECT_EQ(FlatOf(td), c.flat) << c.what;
        EXPECT_EQ(td.GetFlatTDSize(0), c.flat.size()) << c.what;
    }
    TDR const td = FromFlat(Named(Desc(0x03, {}, kFlatFlagTop | kFlatFlagEphemeral), "ab"));
    EXPECT_TRUE(td.IsEphemeral());
    EXPECT_EQ(td.GetFlag8(), 1);
    EXPECT_EQ(Text(td.GetName()), "ab");
}

TEST(TDFlatFormTest, NamesArePaddedToEven) {
    struct Case {
        char const* name;
        uint32_t bytes;
    } const cases[] = {{"a", 2}, {"ab", 4}, {"abc", 4}, {"abcd", 6}};
    for (Case const& c : cases) {
        TDW td = NewInt32(c.name);
        // A 4-byte header, then the length byte and the text rounded up to even: "ab" takes 3
        // bytes and is stored in 4.
        EXPECT_EQ(td.GetFlatTDSize(0), 4 + c.bytes) << c.name;
        Bytes const written = FlatOf(TDR(td));
        ASSERT_EQ(written.size(), 4 + c.bytes) << c.name;
        EXPECT_EQ(written[2], kFlatFlagName);
        EXPECT_EQ(written[4], std::strlen(c.name));
        // True only for names with a pad byte: "ab" takes 4 = 2 + 2 bytes, while "abc" takes 4 and
        // has no pad. The pad has to be zero.
        if (c.bytes == std::strlen(c.name) + 2) {
            EXPECT_EQ(written.back(), 0) << c.name;
        }
    }
}

TEST(TDFlatFormTest, ADescriptorMustStayBelow0x10000Bytes) {
    // The size is stored in a 16-bit word, so 0xFFFF is the largest that can be written and
    // 0x10000 has to be refused.
    TDImpPtr const fits(new TestFlatSizeImp(0xFFFF));
    TDImpPtr const tooBig(new TestFlatSizeImp(0x10000));
    CapturedReports reports;
    // Given an iterator without bytes, the call allocates the block itself, and the caller has to
    // release it with DSDisposePtr.
    TDIter const written = fits->MakeFlatTD(TDIter(), 1, 0);
    ASSERT_FALSE(written.IsNull());
    EXPECT_EQ(FlatTDSize(written), 0xFFFFu);
    DSDisposePtr(written.Ptr());
    EXPECT_EQ(reports.count(), 0u);

    EXPECT_TRUE(tooBig->MakeFlatTD(TDIter(), 1, 0).IsNull());
    ASSERT_EQ(reports.count(), 1u);
    EXPECT_EQ(reports.last().text, "Can't flatten this type descriptor.  It would be too big!");
    EXPECT_EQ(reports.last().level, kDWarnInternal);
    EXPECT_EQ(reports.last().file, "typedesc/TD");
}

TEST(TDFlatFormTest, ATypedefCarriesTheNameOnTheOutermostWrapper) {
    QualifiedNames const names{"lib.lvlib", "ctl.ctl"};
    TDW td = NewInt32("nm");
    // Two names go in, but the flat form keeps only the last one, so the library name is gone
    // after reading back.
    ASSERT_EQ(td.SetTypedef(TDRTypedef(names.list, 7)), mgNoErr);
    Bytes const written = FlatOf(TDR(td));
    // 8 + "ctl.ctl" padded, the inner int32 without the name, then the name.
    Bytes const expected = Cat({{0x00, 0x18, 0x40, 0xF1}, U32(7), {7, 'c', 't', 'l', '.', 'c', 't', 'l'},
                                I32(), {2, 'n', 'm', 0}});
    // The size word 0x18 is 24: header 4, value 4, "ctl.ctl" with its length byte 8, int32 4, and
    // the padded name "nm" 4. Flag 0x40 for the name sits on the wrapper, not on the int32.
    EXPECT_EQ(written, expected);

    TDR const back = FromFlat(written);
    EXPECT_EQ(Text(back.GetName()), "nm");
    TDRTypedef const t = back.GetTypedefAttribute();
    EXPECT_EQ(t.GetValue(), 7u);
    ASSERT_EQ(t.GetQualifiedName().Count(), 1);
    EXPECT_EQ(Text(t.GetQualifiedName()[0]), "ctl.ctl");
    EXPECT_EQ(FlatOf(back), written);
}

TEST(TDFlatFormTest, AFunctionSignatureIsNeverWrittenEphemeral) {
    // A signature read by the base constructor may carry the ephemeral bit.
    Bytes flat = {0x00, 0x04, kFlatFlagEphemeral, kFunctionCode};
    TDImpPtr const fn(new TestFunctionImp(It(flat), 0));
    // Confirms that the bit is really set, or the check after writing would prove nothing.
    ASSERT_TRUE(fn->GetFlags() & kTDEphemeral);
    TDIter const written = fn->MakeFlatTD(TDIter(), 1, 0);
    ASSERT_FALSE(written.IsNull());
    EXPECT_EQ(FlatTDFlags(written), 0);
    DSDisposePtr(written.Ptr());
}

TEST(TDFlatFormTest, TheHandleWritesIntoTheCallersBuffer) {
    TDR const td = FromFlat(Named(I32(), "x"));
    uint8_t buffer[8];
    // A fill value that the written bytes can be told from; byte 6 must still hold it, since the
    // descriptor takes exactly 4 + 2 bytes.
    std::memset(buffer, 0xEE, sizeof buffer);
    EXPECT_EQ(td.MakeFlatTD(buffer, 0), buffer);
    EXPECT_EQ(Bytes(buffer, buffer + 6), Named(I32(), "x"));
    EXPECT_EQ(buffer[6], 0xEE);
    // Unlike the call on the object above, the handle does not allocate for a null buffer. An
    // empty handle returns the buffer it was given.
    EXPECT_EQ(td.MakeFlatTD(nullptr, 0), nullptr);
    EXPECT_EQ(TDR().MakeFlatTD(buffer, 0), buffer);
    EXPECT_EQ(TDR().NewFlatTD(0), nullptr);
}

TEST(TDFlatFormTest, OnlyWholeDescriptorsAreRead) {
    // Each entry breaks one length or count. The wrapper name claims 32 bytes in a descriptor of
    // 12, the cluster claims 3 elements and holds one, and the array count 0xFFFF is negative when
    // read as signed.
    struct Case {
        char const* what;
        Bytes flat;
    } const cases[] = {
        {"size word past the bytes", {0x00, 0x08, 0x00, 0x03}},
        {"size word below a header", {0x00, 0x02, 0x00, 0x03}},
        {"a byte", {0x00}},
        {"nothing", {}},
        {"wrapper name past its end", {0x00, 0x0C, 0x00, 0xF1, 0, 0, 0, 0, 0x20, 'x', 0x00, 0x04}},
        {"cluster claims more elements", Cat({{0x00, 0x0A, 0x00, 0x50}, U16(3), I32()})},
        {"element past its container", {0x00, 0x0A, 0x00, 0x50, 0x00, 0x01, 0x00, 0x40, 0x00, 0x03}},
        {"array with negative count", {0x00, 0x0A, 0x00, 0x40, 0xFF, 0xFF, 0x00, 0x04, 0x00, 0x03}},
    };
    for (Case const& c : cases) {
        // Takes in whatever the reader reports; only the empty result is checked here.
        CapturedReports reports;
        EXPECT_TRUE(FromFlat(c.flat).IsEmpty()) << c.what;
    }
    // The iterator's bytes bound the read, not the size word.
    Bytes const i32 = I32();
    // The size word says 4, but the caller vouches for 3 bytes, so the read is refused.
    EXPECT_TRUE(TDRFromFlatTD(i32.data(), 3, 0, 0).IsEmpty());
    EXPECT_FALSE(TDRFromFlatTD(i32.data(), 4, 0, 0).IsEmpty());
    EXPECT_TRUE(TDRFromFlatTD(nullptr, 4, 0, 0).IsEmpty());
}

TEST(TDFlatFormTest, ReadingChecksTheDescriptorIn) {
    TDR const a = FromFlat(Cluster({I32(), Bool()}));
    TDR const b = FromFlat(Cluster({I32(), Bool()}));
    ASSERT_FALSE(a.IsEmpty());
    EXPECT_TRUE(a.GetTDImpPtr()->IsCheckedIn());
    // Both reads end at one shared descriptor. Reading through the type stream instead gives a
    // private one that is not checked in and goes into a writable handle.
    EXPECT_EQ(a, b);
    Bytes bytes = Cluster({I32()});
    TDW const priv = TDRFromTypeStream(It(bytes), 0, kFlatTDCurrentVersion);
    ASSERT_FALSE(priv.IsEmpty());
    EXPECT_FALSE(priv.GetTDImpPtr()->IsCheckedIn());
}

// Old layouts: conversion through the installed service.
class OldFlatTDTest : public ::testing::Test {
protected:
    // The hooks go into a table shared with the other tests, so it is copied first and put back in
    // TearDown.
    void SetUp() override {
        m_saved = GetTDServices();
        s_sizeCalls = s_mutateCalls = 0;
        GetTDServices().oldFlatTDSizeChange = SizeChange;
        GetTDServices().mutateOldFlatTD = Mutate;
    }
    void TearDown() override { GetTDServices() = m_saved; }

    // Old int32s become int16s of the same size.
    static MgErr SizeChange(TDIter, uint32_t, uint32_t, int32_t* needs, int32_t* change) {
        // Answers that conversion is needed and that the size does not change.
        ++s_sizeCalls;
        *needs = 1;
        *change = 0;
        return mgNoErr;
    }
    static MgErr Mutate(TDIter flat, uint32_t, uint32_t version) {
        ++s_mutateCalls;
        s_version = version;
        // Byte 3 is the low byte of the code word, so this turns code 0x03 into 0x02.
        flat.Ptr()[3] = 0x02;
        return mgNoErr;
    }

    static int s_sizeCalls;
    static int s_mutateCalls;
    static uint32_t s_version;
    TDServices m_saved;
};

int OldFlatTDTest::s_sizeCalls = 0;
int OldFlatTDTest::s_mutateCalls = 0;
uint32_t OldFlatTDTest::s_version = 0;

TEST_F(OldFlatTDTest, Version0x08002125IsMutatedInACopy) {
    Bytes const old = I32();
    TDR const td = FromFlat(old, 0x08002125);
    EXPECT_EQ(s_sizeCalls, 1);
    EXPECT_EQ(s_mutateCalls, 1);
    EXPECT_EQ(s_version, 0x08002125u);
    EXPECT_EQ(td.GetTypeCode(), 0x02);
    // The hook wrote into a copy, so the caller's bytes still describe an int32.
    EXPECT_EQ(old, I32());
}

// The next version number after the one above is the first that is read directly; neither hook is
// called for it.
TEST_F(OldFlatTDTest, Version0x08002126IsReadAsItIs) {
    TDR const td = FromFlat(I32(), 0x08002126);
    EXPECT_EQ(s_sizeCalls, 0);
    EXPECT_EQ(s_mutateCalls, 0);
    EXPECT_EQ(td.GetTypeCode(), 0x03);
    // 0 stands for the current version.
    EXPECT_EQ(FromFlat(I32(), 0).GetTypeCode(), 0x03);
    EXPECT_EQ(s_sizeCalls, 0);
}

TEST_F(OldFlatTDTest, AFailedMutationGivesAnEmptyHandle) {
    // Error 42 from the hook discards the copy, and the half-converted bytes are not read.
    GetTDServices().mutateOldFlatTD = [](TDIter, uint32_t, uint32_t) -> MgErr { return 42; };
    EXPECT_TRUE(FromFlat(I32(), 0x08000000).IsEmpty());
}

TEST_F(OldFlatTDTest, AFailedMeasureGivesAnEmptyHandleAndNoMutation) {
    GetTDServices().oldFlatTDSizeChange = [](TDIter, uint32_t, uint32_t, int32_t* needs, int32_t* change) -> MgErr {
        *needs = 0;
        *change = 0;
        return mgArgErr;
    };
    CapturedReports reports;
    EXPECT_TRUE(FromFlat(I32(), 0x08000000).IsEmpty());
    // An error from measuring counts even though the hook also says that no conversion is needed:
    // nothing is rewritten and nothing is read.
    EXPECT_EQ(s_mutateCalls, 0);
    EXPECT_TRUE(reports.contains("Old flat type descriptor cannot be measured for conversion (error 1)."));
}

TEST_F(OldFlatTDTest, WithoutTheConversionOldLayoutsAreRefused) {
    // The measuring hook is still installed, but without the second one an old layout is refused
    // with one report and is not read as if it were current.
    GetTDServices().mutateOldFlatTD = nullptr;
    CapturedReports reports;
    EXPECT_TRUE(FromFlat(I32(), 0x08000000).IsEmpty());
    EXPECT_EQ(reports.count(kDWarnInternal), 1u);
}

}  // namespace ZB_FILE_LOCAL
