// The exported exchange of variants as VI flex data: round trips of every
// type the writer writes (attributes of nested variants included), the
// refused arguments, the string-handle export and the status conversion.
#include <gtest/gtest.h>

#include "data/support/VIFlexTestSupport.h"
#include "data/variant/ZbVariantContentsAPI.h"
#include "data/viflex/SharewireStatus.h"
#include "data/viflex/VIFlexExports.h"
#include "support/CapturedReports.h"

namespace ZB_FILE_LOCAL {

using namespace flextest;

class VIFlexExportsTest : public VIFlexTest {};

int32_t const kEight = 8;

ZbVariant* NestedOf(ZbVariant const* v) {
    return v && v->GetType().IsZbVariant() && v->GetData() ? zb::LoadNative<ZbVariant*>(v->GetData()) : nullptr;
}

// A random value of a random type, as a variant.
ZbVariantPtr RandomVariant(FlexGenerator& gen, int depth) {
    TDR const td = FromFlat(gen.Type(depth));
    std::vector<uint8_t> datum(static_cast<size_t>(td.DataSizeCore(0)) + 8, 0);
    EXPECT_EQ(InflateDefDataTDR(td, datum.data()), mgNoErr);
    gen.Fill(td, datum.data(), depth);
    return VariantTaking(td, datum.data());
}

// The variant held directly gets attributes, whose values carry attributes
// in turn. (A variant that is an array or cluster element travels without
// its attributes.)
void AttachAttributes(ZbVariant* nested, FlexGenerator& gen, int depth) {
    for (char const* name : {"b", "a"}) {
        ZbVariantPtr const value = RandomVariant(gen, 2);
        if (depth == 0)
            AttachAttributes(value.get(), gen, 1);
        ZbVariant* held = value.get();
        EXPECT_EQ(nested->SetAttribute(ZBSubString(name), &held, TD(Desc(0x53)), nullptr, 0), mgNoErr);
    }
}

// Through the pointer block and back: the handle's variant then holds, nested,
// what the writer wrote.
void ExpectRoundTrip(ZbVariant* v, int round) {
    void* block = nullptr;
    uint32_t size = 0;
    ASSERT_EQ(ZbVarToVRQFlex(v, &block, &size), mgNoErr) << round;
    ASSERT_NE(block, nullptr);
    Bytes const written = FlexOf(v);
    EXPECT_EQ(Bytes(static_cast<uint8_t*>(block), static_cast<uint8_t*>(block) + size), written) << round;
    ZbVariant* back = nullptr;
    EXPECT_EQ(VRQFlexToZbVar(block, size, &back), mgNoErr) << round;
    DSDisposePtr(static_cast<UPtr>(block));
    ZbVariantPtr const owner(back);
    ASSERT_TRUE(back && back->GetType().IsZbVariant()) << round;
    ZbVariant const* const read = NestedOf(back);
    ASSERT_NE(read, nullptr) << round;
    // A variant held directly travels as its own contents and attributes.
    ZbVariant const* const expected = v->GetType().IsZbVariant() && NestedOf(v) ? NestedOf(v) : v;
    EXPECT_EQ(CompareZbVariants(read, expected), 0) << round;
}

TEST_F(VIFlexExportsTest, RoundTripsEveryWriterType) {
    FlexGenerator gen(57);
    for (int round = 0; round < 200; ++round) {
        ZbVariantPtr const v = RandomVariant(gen, 0);
        ExpectRoundTrip(v.get(), round);
    }
}

TEST_F(VIFlexExportsTest, RoundTripsAttributesOfNestedVariants) {
    FlexGenerator gen(5757);
    for (int round = 0; round < 60; ++round) {
        ZbVariantPtr const inner = RandomVariant(gen, 1);
        AttachAttributes(inner.get(), gen, 0);
        ZbVariant const* innerPtr = inner.get();
        ZbVariantPtr const held = VariantOf(TD(Desc(0x53)), &innerPtr);
        ExpectRoundTrip(held.get(), round);
    }
}

TEST_F(VIFlexExportsTest, RefusedArguments) {
    ZbVariantPtr const good = VariantOf(TD(I32()), &kEight);
    Bytes blob = FlexOf(good.get());
    ZbVariant* made = nullptr;
    void* block = reinterpret_cast<void*>(this);
    uint32_t size = 99;
    ZbVariantPtr const empty(NewZbVariant());
    ZbVariantPtr const insane(NewZbVariant());
    insane->AdoptDatum(TDR(), DSNewPClr(8));
    ZbVariant* insaneHandle = insane.get();
    CapturedReports reports;
    struct Case {
        char const* what;
        MgErr got;
        MgErr want;
    } const cases[] = {
        {"read a null block", VRQFlexToZbVar(nullptr, 8, &made), mgArgErr},
        {"read zero bytes", VRQFlexToZbVar(blob.data(), 0, &made), mgArgErr},
        {"read more bytes than a blob counts", VRQFlexToZbVar(blob.data(), 0x80000000u, &made), mgArgErr},
        {"read into no handle", VRQFlexToZbVar(blob.data(), static_cast<uint32_t>(blob.size()), nullptr), mgArgErr},
        {"read into an inconsistent variant",
         VRQFlexToZbVar(blob.data(), static_cast<uint32_t>(blob.size()), &insaneHandle), mgArgErr},
        {"write no variant", ZbVarToVRQFlex(nullptr, &block, &size), mgArgErr},
        {"write without a block output", ZbVarToVRQFlex(good.get(), nullptr, &size), mgArgErr},
        {"write an inconsistent variant", ZbVarToVRQFlex(insane.get(), &block, &size), mgArgErr},
    };
    for (Case const& c : cases)
        EXPECT_EQ(c.got, c.want) << c.what;
    EXPECT_EQ(made, nullptr);
    EXPECT_EQ(block, reinterpret_cast<void*>(this));
    EXPECT_EQ(size, 99u);
    // An empty variant has no form: no block.
    EXPECT_EQ(ZbVarToVRQFlex(empty.get(), &block, &size), bogusError);
    EXPECT_EQ(block, nullptr);
    // The size output is optional; a bad block still installs a nested variant.
    ASSERT_EQ(ZbVarToVRQFlex(good.get(), &block, nullptr), mgNoErr);
    DSDisposePtr(static_cast<UPtr>(block));
    Bytes bad = {8, 0, 0, 0, 0xFF, 0x7F, 0, 0};
    EXPECT_EQ(VRQFlexToZbVar(bad.data(), static_cast<uint32_t>(bad.size()), &made), bogusError);
    ASSERT_NE(made, nullptr);
    EXPECT_TRUE(made->GetType().IsZbVariant());
    ZbVariantDestroy(made);
}

TEST_F(VIFlexExportsTest, FlattenToStringHandsTheHandleOver) {
    ZbVariantPtr const v = VariantOf(TD(I32()), &kEight);
    ZbVariant* handle = v.get();
    LStrHandle text = reinterpret_cast<LStrHandle>(NewText("old text"));
    FlattenToVIFlexDataDLL(&handle, &text);
    ASSERT_NE(text, nullptr);
    Bytes const written = FlexOf(v.get());
    EXPECT_EQ(Bytes((*text)->str, (*text)->str + (*text)->cnt), written);
    // Nothing written: the caller's handle stays.
    LStrHandle const kept = text;
    ZbVariantPtr const empty(NewZbVariant());
    ZbVariant* emptyHandle = empty.get();
    CapturedReports reports;
    FlattenToVIFlexDataDLL(&emptyHandle, &text);
    EXPECT_EQ(text, kept);
    EXPECT_TRUE(reports.contains("Bad params"));
    ZbVariant* none = nullptr;
    FlattenToVIFlexDataDLL(&none, &text);
    FlattenToVIFlexDataDLL(nullptr, &text);
    FlattenToVIFlexDataDLL(&handle, nullptr);
    EXPECT_EQ(text, kept);
    DSDisposeHandle(reinterpret_cast<UHandle>(text));
}

TEST_F(VIFlexExportsTest, StatusConversion) {
    struct Case {
        uint32_t status;
        MgErr want;
    } const cases[] = {
        {0, 0},           {7, 7},           {8383, 8383},      {0x80004005u, 42},
        {0x80070057u, 1}, {0x8007000Eu, 2}, {0x80004001u, 53}, {0x80000000u, 42},
        {0x80070005u, 1101}, {0x8ABD0001u, 1139}, {0xC0040007u, 1185},
        // An engine code sent by the data-connection library is no status of the table here.
        {0x800A4687u, 42},
    };
    for (Case const& c : cases)
        EXPECT_EQ(SharewireStatusToMgErr(static_cast<int32_t>(c.status)), c.want) << std::hex << c.status;
}

}  // namespace ZB_FILE_LOCAL
