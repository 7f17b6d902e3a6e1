// String and picture descriptors: kinds and handles, blank instances and
// check-in, substring views, refnums by resource name and comparisons.
#include <gtest/gtest.h>

#include <cstring>

#include "typedesc/support/NumericTestSupport.h"
#include "typedesc/support/StringTestSupport.h"

namespace ZB_FILE_LOCAL {

using namespace flat;

class TDStringImpTest : public StringFamilyTest {};

TEST_F(TDStringImpTest, KindsAndHandles) {
    TDRString const s(U("s"), kTDUnboundedSize);
    TDRPict const p(U("p"), kTDUnboundedSize);
    EXPECT_EQ(s.GetTypeCode(), 0x30);
    EXPECT_EQ(p.GetTypeCode(), 0x33);
    EXPECT_TRUE(s.IsString() && s.IsStringOnly() && s.IsStringBase() && !s.IsPict());
    EXPECT_TRUE(p.IsPict() && p.IsStringBase() && !p.IsString() && !p.IsStringOnly());
    // The narrowing tests the kind's predicate; a substring is no string.
    EXPECT_TRUE(TDRString(p.GetTDImpPtr(), 1).IsEmpty());
    EXPECT_TRUE(TDRString(TDRSubString(nullptr, kTDUnboundedSize).GetTDImpPtr(), 1).IsEmpty());
    // The base handle goes by IsStringBase, so it takes the picture that TDRString refuses above,
    // and it turns away the number on the next line.
    EXPECT_EQ(TDRStringBase(p.GetTDImpPtr(), 1), p);
    EXPECT_TRUE(TDRStringBase(FromFlat(I32()).GetTDImpPtr(), 1).IsEmpty());
    // The second argument matters: with 0 the same picture that was accepted with 1 gives an empty
    // handle.
    EXPECT_TRUE(TDRStringBase(p.GetTDImpPtr(), 0).IsEmpty());
    // Flat descriptors: the own code behind wrappers.
    Bytes wrapped = Typedef(String(4), 0, "t.ctl");
    TDRString const fromFlat(It(wrapped), 0);
    EXPECT_EQ(fromFlat.GetSizeField(), 4);
    Bytes pict = Desc(0x33, U32(0));
    EXPECT_TRUE(TDRString(It(pict), 0).IsEmpty());
    // The bytes that left TDRString empty are a valid picture with a size word of 0, so it is the
    // type code that decides and not the layout, which both kinds share.
    EXPECT_EQ(TDRPict(It(pict), 0).GetSizeField(), 0);
    // Code 0x31 is the unnamed string of variable size, whatever its bytes.
    TDR const variable = FromFlat(Named(Desc(0x31, U16(7)), "ignored"));
    // Neither the 7 nor the name from the bytes survives; the result equals a plain unbounded
    // string.
    EXPECT_EQ(variable, TDRString(nullptr, kTDUnboundedSize));
    EXPECT_FALSE(variable.HasName());
    // The factory builds the family's own classes.
    EXPECT_NE(dynamic_cast<TDStringImp const*>(FromFlat(String()).GetTDImpPtr().get()), nullptr);
    // The type code alone would not show which class was built. dynamic_cast gives null for any
    // other class, so this pins the class itself.
    EXPECT_NE(dynamic_cast<TDPictImp const*>(FromFlat(pict).GetTDImpPtr().get()), nullptr);
}

TEST_F(TDStringImpTest, BlankInstanceAndCheckIn) {
    TDRString const named(U("ten"), Bounded(10));
    TDImpPtr const blank = named.GetTDImpPtr()->NewInstance();
    // A blank instance takes nothing from the descriptor that made it: its word is -1, the
    // unbounded size, and not 10, and it has no name. Clone below copies both.
    EXPECT_EQ(blank->GetSizeField(), -1);
    EXPECT_FALSE(blank->HasName());
    TDWString const copy = named.Clone();
    EXPECT_EQ(copy.GetSizeField(), 10);
    EXPECT_TRUE(copy.HasName());
    TDRString const again = copy.CheckIn();
    EXPECT_EQ(again, named);
    EXPECT_EQ(again.GetSizeField(), 10);
}

TEST_F(TDStringImpTest, SubstringViews) {
    LStrHandle three = NewLStr("abc");
    LStrHandle null = nullptr;
    struct Case {
        LStrHandle* src;
        uint32_t word;
        bool null;
        // The length is the smaller of the text's count and the size in the word: 2 for
        // Bounded(2), 3 for Bounded(8). Fixed(5) also gives 3, since a view has no bytes of its
        // own to pad with.
        int32_t len;
    } const cases[] = {
        {&three, kTDUnboundedSize, false, 3}, {&three, Bounded(2), false, 2}, {&three, Bounded(8), false, 3},
        {&three, Fixed(2), false, 2},         {&three, Fixed(5), false, 3},   {&null, kTDUnboundedSize, true, 0},
        {&null, Fixed(5), true, 0},
    };
    for (Case const& c : cases) {
        // Every field starts with a wrong value, so a conversion that left one unset would show.
        // This matters most for the null source, which must still write a null pointer, length 0
        // and stride 1.
        SubStringRec view = {reinterpret_cast<unsigned char const*>("x"), 99, 7};
        TDRSubString const sub(nullptr, c.word);
        EXPECT_EQ(TDRString(nullptr, kTDUnboundedSize).CopyDataConvert(sub, c.src, &view, 0), mgNoErr);
        // The view points into the source's own buffer and copies nothing. It is good only while
        // that handle is neither resized nor disposed of, which is why three is released after the
        // loop.
        EXPECT_EQ(view.str, c.null ? nullptr : LStrBuf(*three)) << std::hex << c.word;
        EXPECT_EQ(view.len, c.len) << std::hex << c.word;
        EXPECT_EQ(view.stride, 1);
    }
    Dispose(three);
}

TEST_F(TDStringImpTest, RefnumsByResourceName) {
    TDR const refnum = FromFlat(Refnum(0));
    ASSERT_TRUE(refnum.IsRefnum());
    // The odd starting value tells two outcomes apart: a null handle leaves the slot as it was,
    // while an empty string writes 0 into it.
    uint32_t slot = 0x12345678;
    LStrHandle null = nullptr;
    EXPECT_EQ(TDRString(nullptr, kTDUnboundedSize).CopyDataConvert(refnum, &null, &slot, 0), mgNoErr);
    EXPECT_EQ(slot, 0x12345678u);
    LStrHandle empty = NewLStr("");
    EXPECT_EQ(TDRString(nullptr, kTDUnboundedSize).CopyDataConvert(refnum, &empty, &slot, 0), mgNoErr);
    EXPECT_EQ(slot, 0u);
    // The resource look-up is asked with the text and the refnum type.
    static LStrHandle s_name;
    // The statics let the lambda record its arguments without capturing anything, so it can still
    // be stored as a plain function pointer.
    static TDR s_type;
    GetTDServices().findRefnumByName = [](LStrHandle name, void* out, TDR const& type) -> MgErr {
        s_name = name;
        s_type = type;
        uint32_t const found = 77;
        // The result goes out through an untyped pointer; memcpy writes the four bytes without
        // assuming how it is aligned.
        std::memcpy(out, &found, sizeof found);
        return mgNoErr;
    };
    LStrHandle name = NewLStr("COM1");
    EXPECT_EQ(TDRString(nullptr, kTDUnboundedSize).CopyDataConvert(refnum, &name, &slot, 0), mgNoErr);
    EXPECT_EQ(slot, 77u);
    // The look-up gets the very handle that the source slot holds, not a copy of its text.
    EXPECT_EQ(s_name, name);
    EXPECT_EQ(s_type, refnum);
    // The static outlives the test, so it is emptied here to let go of the refnum descriptor it
    // would otherwise hold until the program ends.
    s_type = TDR();
    Dispose(name);
    Dispose(empty);
}

TEST_F(TDStringImpTest, ConversionIntoStrings) {
    LStrHandle src = NewLStr("abcdef");
    // The destination begins shorter than the source, so its block must grow from 4 + 2 to 4 + 6
    // bytes.
    LStrHandle dst = NewLStr("zz");
    EXPECT_EQ(TDRString(nullptr, kTDUnboundedSize).CopyDataConvert(TDRString(nullptr, kTDUnboundedSize), &src, &dst, 0),
              mgNoErr);
    EXPECT_EQ(TextOf(dst), "abcdef");
    LStrHandle fixed = NewLStr("", 4, 4);
    EXPECT_EQ(TDRString(nullptr, kTDUnboundedSize).CopyDataConvert(TDRString(nullptr, Fixed(4)), &src, &fixed, 0),
              mgNoErr);
    // A fixed destination keeps its size: the six bytes are cut to four and the block is not
    // enlarged.
    EXPECT_EQ(TextOf(fixed), "abcd");
    // Without the data operations installed the copy is not supported.
    GetTDServices().copyLStr = nullptr;
    // This is the last step because CopyData cannot work from here on; the clean-up below does not
    // need it.
    EXPECT_EQ(TDRString(nullptr, kTDUnboundedSize).CopyData(&src, &dst, nullptr, 0), mgNotSupported);
    Dispose(fixed);
    Dispose(dst);
    Dispose(src);
}

TEST_F(TDStringImpTest, Comparisons) {
    TDR const s = TDRString(nullptr, kTDUnboundedSize);
    // A different kind gives 256, the same kind with another size word gives 8, and a string
    // against a tag gives 2.
    EXPECT_EQ(s.GetTDImpPtr()->CmpTD(TDRPict(nullptr, kTDUnboundedSize).GetTDImpPtr().get(), 0), 256);
    EXPECT_EQ(TDRPict(nullptr, kTDUnboundedSize).GetTDImpPtr()->CmpTD(TDRPict(nullptr, Bounded(0)).GetTDImpPtr().get(), 0), 8);
    EXPECT_EQ(s.GetTDImpPtr()->CmpTD(TDRTag(4u, nullptr).GetTDImpPtr().get(), 0), 2);
}

}  // namespace ZB_FILE_LOCAL
