// The substring descriptor: the record's size and alignment, its data
// operations, conversions into substrings and strings, the flat forms the
// handles take and the passage between string and substring descriptors.
#include <gtest/gtest.h>

#include <string>

#include "typedesc/support/NumericTestSupport.h"
#include "typedesc/support/ScalarTestSupport.h"
#include "typedesc/support/StringTestSupport.h"

namespace ZB_FILE_LOCAL {

using namespace flat;

// Exercises a descriptor whose datum is a text pointer, a length and a stride instead of a string
// handle. The tests share the fixture's unbounded descriptor and views into one static text, so
// comparing addresses tells whether an operation shared the text or replaced it. Data operations
// come first, then conversions into shorter, longer and unbounded targets, then the flat bytes the
// handles accept, and last the passage to string descriptors and back. Refusals are checked by
// their result and, in several cases, by the text left in m_reports.
class TDSubStringImpTest : public StringFamilyTest {
protected:
    TDRSubString const m_sub{nullptr, kTDUnboundedSize};
};

unsigned char const kText[] = "abcde";

// The record borrows kText and owns nothing. Neither len nor stride is checked against the five
// letters, so callers have to stay within them.
SubStringRec ViewOf(int32_t len, int32_t stride = 1) {
    return {kText, len, stride};
}

TEST_F(TDSubStringImpTest, RecordLayout) {
    // The argument makes no difference: 0 and 7 both give the size of one record.
    EXPECT_EQ(m_sub.DataSizeCore(0), static_cast<int32_t>(sizeof(SubStringRec)));
    EXPECT_EQ(m_sub.DataSizeCore(7), static_cast<int32_t>(sizeof(SubStringRec)));
    EXPECT_EQ(m_sub.GetTDImpPtr()->GetAlignment(3), static_cast<int32_t>(alignof(SubStringRec)));
    // A pointer and two int32 values: 8 + 4 + 4 = 16 with 8-byte pointers, 4 + 4 + 4 = 12 with
    // 4-byte ones, so there is no padding either way.
    EXPECT_EQ(sizeof(SubStringRec), sizeof(void*) == 8 ? 16u : 12u);
    EXPECT_EQ(alignof(SubStringRec), alignof(void*));
    // A substring also answers to IsString, so code that needs a string handle has to ask
    // IsStringOnly.
    EXPECT_TRUE(m_sub.IsString() && m_sub.IsSubStringOnly() && m_sub.IsSubType() && m_sub.IsStringBase());
    EXPECT_FALSE(m_sub.IsStringOnly());
}

TEST_F(TDSubStringImpTest, DataOperations) {
    SubStringRec view = ViewOf(5);
    // A nonzero second argument leaves the record as it is, while 0 overwrites it. The view starts
    // with length 5 so that the two outcomes can be told apart.
    EXPECT_EQ(m_sub.InflateDefData(&view, 1), mgNoErr);
    EXPECT_EQ(view.len, 5);
    EXPECT_EQ(m_sub.InflateDefData(&view, 0), mgNoErr);
    EXPECT_EQ(view.str, nullptr);
    EXPECT_EQ(view.len, 0);
    EXPECT_EQ(view.stride, 0);
    SubStringRec const src = ViewOf(3);
    // The copy is shallow: the destination ends up with the same text address, not a new text.
    EXPECT_EQ(m_sub.CopyData(&src, &view, nullptr, 0), mgNoErr);
    EXPECT_EQ(view.str, kText);
    EXPECT_EQ(view.len, 3);
    EXPECT_EQ(m_sub.GetTDImpPtr()->DeflateData(&view, &view + 1, 1), 0);
    EXPECT_EQ(m_sub.GetTDImpPtr()->ShrinkData(&view, &view + 1, 0), 0);
    EXPECT_EQ(view.len, 3);
    EXPECT_EQ(m_sub.ResetToDefaultData(&view), mgNoErr);
    EXPECT_EQ(view.len, 0);
    // No flattened form: reported, nothing consumed, error 0.
    Bytes const in = Element("abc");
    // The input is not empty, so the zero counts come from the refusal and not from a lack of
    // bytes.
    ReadResult const r = ReadAtVersion(m_sub, in, 0, 3, &view);
    EXPECT_EQ(r.consumed, 0);
    EXPECT_EQ(r.bytesRead, 0u);
    EXPECT_EQ(r.err, 0);
    EXPECT_EQ(m_reports.last().text, "ReadData does not handle subStrings!");
    EXPECT_EQ(m_reports.last().level, kDWarn);
}

TEST_F(TDSubStringImpTest, ConversionIntoSubstrings) {
    // A target size can only shorten a view: 3 from 5 gives 3, but 8 from 5 stays 5. Even Fixed(8)
    // is not padded, since a view cannot add characters to text it merely points to.
    struct Case {
        uint32_t word;
        int32_t srcLen;
        int32_t len;
    } const cases[] = {
        {kTDUnboundedSize, 5, 5}, {Bounded(3), 5, 3}, {Bounded(8), 5, 5}, {Fixed(4), 5, 4}, {Fixed(8), 5, 5},
    };
    for (Case const& c : cases) {
        SubStringRec const src = ViewOf(c.srcLen);
        SubStringRec dst = {};
        EXPECT_EQ(m_sub.CopyDataConvert(TDRSubString(nullptr, c.word), &src, &dst, 0), mgNoErr);
        EXPECT_EQ(dst.str, kText);
        EXPECT_EQ(dst.len, c.len) << std::hex << c.word;
        EXPECT_EQ(dst.stride, 1);
    }
}

TEST_F(TDSubStringImpTest, ConversionIntoStrings) {
    // An unbounded target may start as a null handle. Bounded 3 accepts room 3 but gives mFullErr
    // for null and for room 4, and fixed 4 pads two letters with two zeros.
    struct Case {
        char const* what;
        uint32_t word;
        SubStringRec src;
        int32_t room;  // -1: a null destination
        MgErr err;
        std::string text;
    } const cases[] = {
        {"unbounded", kTDUnboundedSize, ViewOf(5), -1, mgNoErr, "abcde"},
        {"unbounded, empty", kTDUnboundedSize, ViewOf(0), -1, mgNoErr, ""},
        {"bounded 3", Bounded(3), ViewOf(5), 3, mgNoErr, "abc"},
        {"bounded 3, null", Bounded(3), ViewOf(5), -1, mFullErr, ""},
        {"bounded 3, wrong room", Bounded(3), ViewOf(5), 4, mFullErr, ""},
        {"fixed 4", Fixed(4), ViewOf(2), 4, mgNoErr, std::string("ab\0\0", 4)},
        {"stride 2", kTDUnboundedSize, ViewOf(2, 2), -1, mgArgErr, ""},
        {"stride 2, bounded", Bounded(3), ViewOf(2, 2), 3, mgArgErr, ""},
        {"null text", kTDUnboundedSize, {nullptr, 2, 1}, -1, mgArgErr, ""},
    };
    for (Case const& c : cases) {
        // Of these rows only fixed 4 passes both tests, so its string starts with a count equal to
        // its room; the others start with 0.
        int32_t const count = (c.word & 0x80000000u) && c.room > 0 ? c.room : 0;
        LStrHandle dst = c.room < 0 ? nullptr : NewLStr("", count, static_cast<size_t>(c.room));
        EXPECT_EQ(m_sub.CopyDataConvert(TDRString(nullptr, c.word), &c.src, &dst, 0), c.err) << c.what;
        if (c.err == mgNoErr) {
            EXPECT_EQ(TextOf(dst), c.text) << c.what;
        }
        // A conversion refused on a null destination must not leave an allocated handle behind.
        if (c.room < 0 && c.err != mgNoErr) {
            EXPECT_EQ(dst, nullptr) << c.what;
        }
        if (dst)
            Dispose(dst);
    }
    // The null text row runs after the stride rows, so the whole list is searched and not just the
    // last report.
    EXPECT_TRUE(m_reports.contains("substring stride=2?"));
    // Tags and paths are refused.
    SubStringRec const src = ViewOf(3);
    LStrHandle untouched = nullptr;
    // The report gives the target's code first: 0x37 for the tag, 0x32 for the path, with 0x3f for
    // the substring as source.
    EXPECT_EQ(m_sub.CopyDataConvert(TDRTag(4u, nullptr), &src, &untouched, 0), mgArgErr);
    EXPECT_EQ(m_reports.last().text, "CopyDataConvert tcDst=0x37, tcSrc=0x3f");
    EXPECT_EQ(m_sub.CopyDataConvert(TDRPath(nullptr, kTDUnboundedSize), &src, &untouched, 0), mgArgErr);
    EXPECT_EQ(m_reports.last().text, "CopyDataConvert tcDst=0x32, tcSrc=0x3f");
    EXPECT_EQ(untouched, nullptr);
}

TEST_F(TDSubStringImpTest, FlatFormsOfTheHandles) {
    Bytes plain = Desc(0x3F, U32(5));
    EXPECT_EQ(TDRSubString(It(plain), 0).GetSizeField(), 5);
    Bytes wrapped = Typedef(Desc(0x3F, U32(5)), 0, "t.ctl");
    // The handle's own constructor does not look inside a typedef, though the general reader gets
    // a substring from the same bytes.
    EXPECT_TRUE(TDRSubString(It(wrapped), 0).IsEmpty());
    EXPECT_TRUE(FromFlat(wrapped).IsSubStringOnly());
    // The body is the same as in plain; the flag 0x02 alone makes the constructor return an empty
    // handle.
    Bytes flagged = Desc(0x3F, U32(5), 0x02);
    EXPECT_TRUE(TDWSubString(It(flagged), 0).IsEmpty());
    Bytes named = Named(Desc(0x3F, U32(5)), "x");
    EXPECT_TRUE(TDRSubString(It(named), 0).IsEmpty());
    EXPECT_EQ(FlatOf(TDRSubString(nullptr, Fixed(2))), Desc(0x3F, U32(Fixed(2))));
}

TEST_F(TDSubStringImpTest, StringAndSubstringDescriptors) {
    TDRSubString const sub(U("x"), Bounded(5));
    TDRString const str = sub.StringTD();
    ASSERT_FALSE(str.IsEmpty());
    EXPECT_EQ(str.GetSizeField(), 5);
    EXPECT_EQ(Text(str.GetName()), "x");
    // The result keeps the state of its source: an interned substring gives an interned string,
    // and the private w below gives a private one.
    EXPECT_TRUE(str.GetTDImpPtr()->IsCheckedIn());
    TDRSubString const back = str.SubStringTD();
    EXPECT_EQ(back.GetSizeField(), 5);
    EXPECT_EQ(Text(back.GetName()), "x");
    TDWSubString const w(U("y"), Fixed(3));
    TDWString const ws = w.StringTD();
    EXPECT_EQ(static_cast<uint32_t>(ws.GetSizeField()), Fixed(3));
    EXPECT_FALSE(ws.GetTDImpPtr()->IsCheckedIn());
    // An empty handle converts to an empty handle in both directions.
    EXPECT_TRUE(TDRSubString(TDImpPtr(), 0).StringTD().IsEmpty());
    EXPECT_TRUE(TDRString(TDImpPtr(), 0).SubStringTD().IsEmpty());
    // The comparison of the family.
    EXPECT_EQ(sub.GetTDImpPtr()->CmpTD(TDRString(nullptr, Bounded(5)).GetTDImpPtr().get(), 0), 8);
    // Flag 0x10 makes the comparison overlook the string against substring difference, which
    // otherwise gives 8. The tag below gives 10, that 8 plus 2.
    EXPECT_EQ(sub.GetTDImpPtr()->CmpTD(TDRString(nullptr, Bounded(5)).GetTDImpPtr().get(), 0x10), 0);
    EXPECT_EQ(sub.GetTDImpPtr()->CmpTD(TDRTag(Bounded(5), 4u, nullptr).GetTDImpPtr().get(), 0), 10);
}

}  // namespace ZB_FILE_LOCAL
