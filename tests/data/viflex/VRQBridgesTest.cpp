// The glue to the in-house support library: error texts and exceptions,
// flexible data through the packet form, strings, buffers and paths.
#include <gtest/gtest.h>

#include <cstring>
#include <string>

#include "data/support/VIFlexTestSupport.h"
#include "data/viflex/VRQBridgeHooks.h"
#include "data/viflex/VRQBridges.h"
#include "manager/text/StringLStr.h"

namespace ZB_FILE_LOCAL {

using namespace flextest;
using namespace ql::vrq;
namespace vrqzb = ql::vrq::zb;

// Hooks installed by a test stay in force until they are replaced, so the fixture clears them
// after each test, even one that stops at a failed ASSERT.
class VRQBridgesTest : public VIFlexTest {
protected:
    ~VRQBridgesTest() override { SetVRQBridgeHooks({}); }
};

// The return value says whether a text was supplied. Code 2 gives a real handle, code 5 reports
// success with a null handle, and all other codes return 0 so that the caller falls back to its
// own wording.
int32_t (*const kTexts)(MgErr, LStrHandle*) = [](MgErr code, LStrHandle* text) -> int32_t {
    if (code == 2) {
        *text = reinterpret_cast<LStrHandle>(NewText("Memory is full."));
        return 1;
    }
    if (code == 5) {
        *text = nullptr;
        return 1;
    }
    return 0;
};

// The exception ThrowIfZBError raises for the code.
vrqzb::ZBErrorException Thrown(MgErr code) {
    // The exception is copied out of the handler, so callers can read what() and getErrorCode() in
    // one expression.
    try {
        vrqzb::ThrowIfZBError(code);
    } catch (vrqzb::ZBErrorException const& e) {
        return e;
    }
    // Reached when the code raises nothing, as 0 does. The odd message then makes the comparison
    // in the test fail with a readable text.
    return vrqzb::ZBErrorException(NarrowString("nothing thrown"), 0);
}

TEST_F(VRQBridgesTest, ErrorTextsAndExceptions) {
    EXPECT_NO_THROW(vrqzb::ThrowIfZBError(0));
    // No hook is installed yet, so the fallback wording appears. The code is printed in decimal
    // and again as eight hex digits.
    EXPECT_STREQ(Thrown(2).what(), "Error Code: 2 (00000002): Unknown error code or error text unavailable.");
    // A negative code shows its 32-bit pattern in hex: 4294967296 - 1967362013 = 2327605283, which
    // is 8abc7023.
    EXPECT_STREQ(Thrown(vrqzb::kVoidFlexDataErr).what(),
                 "Error Code: -1967362013 (8abc7023): Unknown error code or error text unavailable.");
    EXPECT_EQ(Thrown(vrqzb::kVoidFlexDataErr).getErrorCode(), -1967362013);
    SetVRQBridgeHooks({kTexts, nullptr});
    EXPECT_STREQ(Thrown(2).what(), "Error Code: 2 (00000002): Memory is full.");
    // The hook returned 1 with a null handle, which counts as an empty text. Code 9 gets 0 from
    // the hook and so receives the fallback sentence.
    EXPECT_EQ(vrqzb::GetZBErrorText(5).units(), "") << "a text that is empty";
    EXPECT_EQ(vrqzb::GetZBErrorText(9).units(), "Unknown error code or error text unavailable.");
}

TEST_F(VRQBridgesTest, FlexDataRoundTripsEveryWriterType) {
    FlexGenerator gen(220);
    for (int round = 0; round < 150; ++round) {
        TDR const td = FromFlat(gen.Type(0));
        // The 8 spare bytes keep the vector non-empty, so data() points to real storage even for a
        // type of size 0.
        std::vector<uint8_t> datum(static_cast<size_t>(td.DataSizeCore(0)) + 8, 0);
        // Inflating comes before Fill, so that Fill starts from a valid default datum and not from
        // raw zero bytes.
        ASSERT_EQ(InflateDefDataTDR(td, datum.data()), mgNoErr);
        gen.Fill(td, datum.data(), 0);
        ZbVariantPtr const v = VariantTaking(td, datum.data());
        FlexData flex;
        ASSERT_NO_THROW(vrqzb::ZbVariantToFlexData(v.get(), flex)) << round;
        // A fresh target in each round keeps contents from an earlier round from hiding a failed
        // conversion.
        ZbVariantPtr const back(NewZbVariant());
        ASSERT_NO_THROW(vrqzb::FlexDataToZbVariant(flex, back.get())) << round;
        // A variant held directly travels as its own contents.
        ZbVariant const* const held =
            v->GetType().IsZbVariant() ? ::zb::LoadNative<ZbVariant*>(v->GetData()) : v.get();
        // With a variant inside the variant, the inner type is expected back, one level less than
        // went in. If that inner pointer is null there is no type to report, and 0x53 is expected.
        EXPECT_EQ(back->GetType().GetTypeCode(), held ? held->GetType().GetTypeCode() : 0x53) << round;
        EXPECT_EQ(FlexOf(back.get()), FlexOf(v.get())) << round;
        // Only the first getPacketSize() bytes from begin() belong to the packet, so the
        // comparison stops there.
        EXPECT_EQ(Bytes(flex.begin(), flex.begin() + flex.getPacketSize()), FlexOf(v.get()));
    }
}

TEST_F(VRQBridgesTest, FlexDataReplacesTheContentsAndKeepsTheAttributes) {
    int32_t const value = 12;
    ZbVariantPtr const src = VariantOf(TD(I32()), &value);
    FlexData flex;
    ASSERT_NO_THROW(vrqzb::ZbVariantToFlexData(src.get(), flex));
    double const old = 0.5;
    // The target starts as a double of 0.5 while the source is an int32 of 12, so both the type
    // and the value must change for the test to pass.
    ZbVariantPtr const target = VariantOf(TD(Num(0x0A)), &old);
    ASSERT_EQ(target->SetAttribute(ZBSubString("own"), &old, TD(Num(0x0A)), nullptr, 0), mgNoErr);
    ASSERT_NO_THROW(vrqzb::FlexDataToZbVariant(flex, target.get()));
    EXPECT_EQ(target->GetType().GetTypeCode(), 0x03) << "the value itself, not nested";
    EXPECT_EQ(::zb::LoadNative<int32_t>(target->GetData()), 12);
    // The attribute was set before the conversion, so its presence shows that only the contents
    // were replaced.
    EXPECT_TRUE(target->HasAttribute(ZBSubString("own")));
}

TEST_F(VRQBridgesTest, FlexDataFailures) {
    FlexData const voidFlex;
    ZbVariantPtr const v(NewZbVariant());
    // A plain try block is used because the error code inside the exception matters too, which
    // EXPECT_THROW would not check. ADD_FAILURE covers the path where nothing is thrown.
    try {
        vrqzb::FlexDataToZbVariant(voidFlex, v.get());
        ADD_FAILURE() << "void flexible data was taken";
    } catch (vrqzb::ZBErrorException const& e) {
        EXPECT_EQ(e.getErrorCode(), -1967362013);
    }
    try {
        vrqzb::ZbVariantToFlexData(v.get(), *const_cast<FlexData*>(&voidFlex));
        ADD_FAILURE() << "an empty variant was written";
    } catch (vrqzb::ZBErrorException const& e) {
        EXPECT_EQ(e.getErrorCode(), 42);
    }
    FlexData flex;
    unsigned char const unreadable[] = {0x0A, 0, 0, 0, 0x03, 0x01, 0, 0, 0, 0};
    // DeserializeFlexData reports failure through its return value and does not throw. The void
    // type afterwards shows that no partial result stays in flex.
    EXPECT_EQ(vrqzb::DeserializeFlexData(unreadable, sizeof unreadable, flex), -1967362028);
    EXPECT_EQ(flex.getType(), kFlexVoidType);
    unsigned char const good[] = {0x08, 0, 0, 0, 0x02, 0x01, 0xFF, 0x00};
    // The same object is used again on purpose: a failed read must not stop a later good one.
    EXPECT_EQ(vrqzb::DeserializeFlexData(good, sizeof good, flex), 0);
    EXPECT_EQ(flex.getType(), 0x0102);
}

TEST_F(VRQBridgesTest, StringsAndBuffers) {
    LStrHandle h = nullptr;
    // The handle starts as null and an empty string must still create one, with a count of 0.
    vrqzb::NarrowStringBaseToLStr(NarrowString(""), &h);
    ASSERT_TRUE(h);
    EXPECT_EQ((*h)->cnt, 0);
    EXPECT_TRUE(vrqzb::LStrToWideStringBase(nullptr).empty());
    EXPECT_TRUE(vrqzb::LStrToNarrowStringBase(h).empty());
    std::string const text = "caf\xC3\xA9 \xE2\x82\xAC \xF0\x9F\x98\x80";
    // The handle from the first conversion is passed in again, so this call has to replace
    // existing contents of a different length.
    vrqzb::WideStringBaseToLStr(WideString(text.c_str()), &h);
    EXPECT_EQ(std::string(reinterpret_cast<char const*>((*h)->str), static_cast<size_t>((*h)->cnt)), text);
    EXPECT_EQ(NarrowString(vrqzb::LStrToWideStringBase(h)).units(), text);
    EXPECT_EQ(vrqzb::LStrToNarrowStringBase(h).units(), text);
    // The zero at the front would cut the data to nothing if any step took it for a terminator, so
    // the length has to come from the count.
    unsigned char const bytes[] = {0, 1, 2, 0xFF};
    vrqzb::AutoBufferToLStr(AutoBuffer(bytes, 4), &h);
    AutoBuffer const back = vrqzb::LStrToAutoBuffer(h);
    ASSERT_EQ(back.size(), 4u);
    EXPECT_EQ(std::memcmp(back.data(), bytes, 4), 0);
    EXPECT_EQ(vrqzb::LStrToAutoBuffer(nullptr).size(), 0u);
    // One handle served all the conversions above, so it is disposed once, at the end.
    DSDisposeHandle(reinterpret_cast<UHandle>(h));
}

TEST_F(VRQBridgesTest, PathsAndArchives) {
    Path_t** path = nullptr;
    ASSERT_NO_THROW(vrqzb::NarrowStringToPath(NarrowString("/c/zb-nowhere/lib.llb/member.vi"), &path, 1));
    ASSERT_TRUE(path);
    NarrowString back;
    vrqzb::PathToNarrowString(back, path, 1);
    EXPECT_EQ(back.units(), "/c/zb-nowhere/lib.llb/member.vi");
    TavroURL url;
    vrqzb::PathToTavroURL(url, path);
    Path_t** again = nullptr;
    vrqzb::TavroURLToPath(url, &again);
    // The two paths are separate objects reached by different routes, so they are compared with
    // FPathEqual and not by pointer.
    EXPECT_TRUE(FPathEqual(path, again));
    FDisposePath(again);

    EXPECT_EQ(PathExistsOrInArchive(path), 0);
    // The hook's result runs opposite to that of PathExistsOrInArchive: 0 means the member was
    // found, and a nonzero error means it was not.
    auto const archive = [](Path_t** dir, unsigned char const* name, void*) -> MgErr {
        // Names here are Pascal strings: byte 0 holds the length and the characters follow, so 256
        // bytes fit the longest name of 255.
        unsigned char last[256] = {};
        FNamePtr(dir, last);
        bool const found = std::string(reinterpret_cast<char const*>(last + 1), last[0]) == "lib.llb" &&
                           std::string(reinterpret_cast<char const*>(name + 1), name[0]) == "member.vi";
        return found ? 0 : 7;
    };
    SetVRQBridgeHooks({nullptr, archive});
    EXPECT_EQ(PathExistsOrInArchive(path), 1);
    Path_t** other = nullptr;
    vrqzb::NarrowStringToPath(NarrowString("/c/zb-nowhere/lib.llb/other.vi"), &other, 1);
    // The directory matches lib.llb but the name does not match member.vi, so the hook answers 7
    // and the path counts as missing.
    EXPECT_EQ(PathExistsOrInArchive(other), 0);
    FDisposePath(other);
    FDisposePath(path);
}

TEST_F(VRQBridgesTest, LongStringsFromText) {
    struct Case {
        int32_t code;
        // How the text is read depends on the code. For 0x34 it runs to the terminating zero. For
        // 0x35 its first byte is the length, so a 2 before "hi!" yields "hi" and drops the rest.
        char const* text;
        char const* expected;  // null: no string made
    } const cases[] = {
        {0x30, "abc", nullptr},
        {0x34, "abc", "abc"},
        {0x35, "\x02hi!", "hi"},
        {0x34, "", ""},
    };
    for (Case const& c : cases) {
        // A non-null start value proves that the function itself writes null when it makes no
        // string.
        LStr* s = reinterpret_cast<LStr*>(1);
        NewLStrFromText(&s, reinterpret_cast<unsigned char const*>(c.text), c.code);
        if (!c.expected) {
            EXPECT_EQ(s, nullptr) << c.code;
            continue;
        }
        ASSERT_TRUE(s);
        EXPECT_EQ(std::string(reinterpret_cast<char const*>(s->str), static_cast<size_t>(s->cnt)), c.expected);
        // The string is a plain pointer and not a handle, so it is released as the byte array it
        // was allocated as.
        delete[] reinterpret_cast<unsigned char*>(s);
    }
}

}  // namespace ZB_FILE_LOCAL
