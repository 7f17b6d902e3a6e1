// The XML text of data of every kind, compared with the exact text.
#include <gtest/gtest.h>

#include <cmath>
#include <limits>

#include "data/support/XmlTestSupport.h"
#include "data/variant/ZbVariant.h"
#include "data/xml/XmlDataWriter.h"
#include "typedesc/support/MeasureFlatForms.h"

namespace ZB_FILE_LOCAL {

using namespace flat;

using XmlDataWriterTest = XmlTest;

// Builds the text of a nameless scalar. The value goes in as given, so the exact digits and
// exponent form stay visible in the table.
std::string Scalar64(std::string const& tag, std::string const& val) {
    return "<" + tag + ">\n<Name></Name>\n<Val>" + val + "</Val>\n</" + tag + ">\n";
}

TEST_F(XmlDataWriterTest, GoldenTexts) {
    // The handle holds 3 x 0, but the expected text shows 0 for both sizes: an array without
    // elements loses its shape when written. One element with an empty value follows to show the
    // type.
    DSHandle const empty30 = Keep(NewArray<int8_t>({3, 0}, {}, 8));
    // The elements are written in storage order, so the last dimension varies fastest: 1 and 2
    // form the first row, 3 and -4 the second.
    DSHandle const twoByTwo = Keep(NewArray<int8_t>({2, 2}, {1, 2, 3, -4}, 8));
    DSHandle const text = Keep(NewText("a<b&c"));
    // Nonzero numbers below 0.1 in size switch to exponent form, so 0.05 gives 5.00000E-2 while
    // 0.1 stays 0.10000. In a complex number an imaginary part in exponent form follows a plus
    // even when negative, giving +-5.00000E-2, but -2 is written as -2.00000.
    struct Case {
        char const* what;
        Bytes td;
        // The time stamp is written as four signed words, the high half of each field first. One
        // second gives 0 and 1. The fraction 1 << 63 has the high word 0x80000000, which prints as
        // -2147483648.
        Datum datum;
        std::string text;
    } const cases[] = {
        {"nameless int32 -5", I32(), Scalar<int32_t>(-5), "<I32>\n<Name></Name>\n<Val>-5</Val>\n</I32>\n"},
        {"cluster named a<b", Named(Cluster({}), "a<b"), Datum(4),
         "<Cluster>\n<Name>a&lt;b</Name>\n<NumElts>0</NumElts>\n</Cluster>\n"},
        {"0.05", Num(0x0A), Scalar(0.05), Scalar64("DBL", "5.00000E-2")},
        {"0.1", Num(0x0A), Scalar(0.1), Scalar64("DBL", "0.10000")},
        {"0", Num(0x0A), Scalar(0.0), Scalar64("DBL", "0.00000")},
        {"-0.001", Num(0x0A), Scalar(-0.001), Scalar64("DBL", "-1.00000E-3")},
        {"1e300", Num(0x0A), Scalar(1e300), Scalar64("DBL", "1.00000E+300")},
        {"NaN", Num(0x0A), Scalar(std::numeric_limits<double>::quiet_NaN()), Scalar64("DBL", "NaN")},
        {"-Inf", Num(0x0A), Scalar(-std::numeric_limits<double>::infinity()), Scalar64("DBL", "-Inf")},
        {"float32 3.25", Num(0x09), Scalar(3.25f), Scalar64("SGL", "3.25000")},
        {"complex (1, -0.05)", Num(0x0D), Datum(16).At(0, 1.0).At(8, -0.05),
         Scalar64("CDB", "1.00000 +-5.00000E-2 i")},
        {"complex (1, -2)", Num(0x0D), Datum(16).At(0, 1.0).At(8, -2.0), Scalar64("CDB", "1.00000 -2.00000 i")},
        {"complex (0.01, 0.02)", Num(0x0D), Datum(16).At(0, 0.01).At(8, 0.02),
         Scalar64("CDB", "1.00000E-2 +2.00000E-2 i")},
        {"3 x 0 array", Array({-1, -1}, Num(0x01)), Scalar(empty30),
         "<Array>\n<Name></Name>\n<Dimsize>0</Dimsize>\n<Dimsize>0</Dimsize>\n"
         "<I8>\n<Name></Name>\n<Val></Val>\n</I8>\n</Array>\n"},
        {"2 x 2 array", Array({-1, -1}, Num(0x01)), Scalar(twoByTwo),
         "<Array>\n<Name></Name>\n<Dimsize>2</Dimsize>\n<Dimsize>2</Dimsize>\n"
         "<I8>\n<Name></Name>\n<Val>1</Val>\n</I8>\n<I8>\n<Name></Name>\n<Val>2</Val>\n</I8>\n"
         "<I8>\n<Name></Name>\n<Val>3</Val>\n</I8>\n<I8>\n<Name></Name>\n<Val>-4</Val>\n</I8>\n</Array>\n"},
        {"enum choices escaped", Enum(0x16, {"a&b", "c"}), Scalar<uint16_t>(1),
         "<EW>\n<Name></Name>\n<Choice>a&amp;b</Choice>\n<Choice>c</Choice>\n<Val>1</Val>\n</EW>\n"},
        {"string escaped", String(), Scalar(text), "<String>\n<Name></Name>\n<Val>a&lt;b&amp;c</Val>\n</String>\n"},
        {"null string", String(), Scalar<DSHandle>(nullptr), "<String>\n<Name></Name>\n<Val></Val>\n</String>\n"},
        {"Boolean", Bool(), Scalar<uint8_t>(1), "<Boolean>\n<Name></Name>\n<Val>1</Val>\n</Boolean>\n"},
        {"uint64", Num(0x08), Scalar<uint64_t>(18446744073709551615ull),
         "<U64>\n<Name></Name>\n<Val>18446744073709551615</Val>\n</U64>\n"},
        {"refnum without identity", Refnum(0), Scalar<uint32_t>(0xAB12),
         "<Refnum>\n<Name></Name>\n<RefKind>Untyped</RefKind>\n<Val>0x0000AB12</Val>\n</Refnum>\n"},
        {"time stamp 1 + 2^-1 s", Timestamp(), Datum(16).At<int64_t>(0, 1).At<uint64_t>(8, 1ull << 63),
         "<Timestamp>\n<Name></Name>\n<Cluster>\n<Name></Name>\n<NumElts>4</NumElts>\n"
         "<I32>\n<Name></Name>\n<Val>0</Val>\n</I32>\n<I32>\n<Name></Name>\n<Val>1</Val>\n</I32>\n"
         "<I32>\n<Name></Name>\n<Val>-2147483648</Val>\n</I32>\n<I32>\n<Name></Name>\n<Val>0</Val>\n</I32>\n"
         "</Cluster>\n</Timestamp>\n"},
        {"other code", Desc(0x60, U32(8)), Datum(8), "<Default>\n<Name></Name>\n</Default>\n"},
    };
    for (Case const& c : cases) {
        TDR const td = TD(c.td);
        // Starts as an error so that the check below passes only if XmlOf really stores a result.
        MgErr err = 1;
        EXPECT_EQ(XmlOf(td, c.datum.Data(), &err), c.text) << c.what;
        EXPECT_EQ(err, mgNoErr) << c.what;
        // The size must match the written text byte for byte, with no terminator counted, since a
        // caller may size a buffer from it.
        EXPECT_EQ(XMLFlatSize(td, c.datum.Data(), 0), static_cast<int32_t>(c.text.size())) << c.what;
    }
}

TEST_F(XmlDataWriterTest, RefnumKinds) {
    // Kind 35 still has an entry of its own, while 36 has none and gets the general answer. The
    // pair marks the upper end of the named kinds.
    EXPECT_STREQ(RefKindText(35), "unused nrefnumkind");
    EXPECT_STREQ(RefKindText(36), "Unknown");
    EXPECT_STREQ(RefKindText(0), "Untyped");
    EXPECT_STREQ(RefKindText(24), ".NET Refnum");
}

TEST_F(XmlDataWriterTest, FixedBufferOneByteShortStopsWith74) {
    TDR const td = TD(Cluster({I32(), Num(0x0A)}));
    Datum const d = Datum(16).At<int32_t>(0, 7).At(8, 2.5);
    std::string const whole = XmlOf(td, d.Data());
    // The filler shows which bytes were touched, and the 8 extra bytes catch a write past the
    // limit.
    std::vector<char> buffer(whole.size() + 8, '#');
    {
        // The writer is told one byte less than the text needs, although the real buffer is
        // larger. An overrun would then show up in the filler and not damage memory.
        XMLDataWriter writer(buffer.data(), static_cast<uint32_t>(whole.size() - 1));
        uint32_t const written = writer.WriteData(td, d.Data());
        EXPECT_EQ(writer.GetError(), 74);
        EXPECT_LT(written, whole.size());
        // What was written before the stop must be a true beginning of the full text. How far it
        // gets is left open, apart from being shorter than the whole.
        EXPECT_EQ(std::string(buffer.data(), written), whole.substr(0, written));
    }
    // Checking starts at the limit itself, so the 9 bytes from there to the end must still be
    // filler.
    for (size_t i = whole.size() - 1; i < buffer.size(); ++i)
        EXPECT_EQ(buffer[i], '#') << i;
}

TEST_F(XmlDataWriterTest, VariantHoldsOneElement) {
    TDR const i16 = TD(Named(Num(0x02), "x"));
    auto* v = new ZbVariant;
    int16_t const value = 12;
    ASSERT_EQ(v->SetContents(&value, i16, 1, 0, 0), mgNoErr);
    TDR const td = TD(Desc(0x53));
    // A variant datum is a pointer to the object, so the address of v is passed. The contents
    // appear as one nested element that keeps its own name "x", with no count before it.
    EXPECT_EQ(XmlOf(td, &v),
              "<ZbVariant>\n<Name></Name>\n<I16>\n<Name>x</Name>\n<Val>12</Val>\n</I16>\n</ZbVariant>\n");
    EXPECT_EQ(XMLFlatSize(td, &v, 0), static_cast<int32_t>(XmlOf(td, &v).size()));
    // The variant was created with new in this test and no datum owns it, so it has to be
    // destroyed here.
    ZbVariantDestroy(v);
}

TEST_F(XmlDataWriterTest, NullDatumWritesTheEmptyForm) {
    // Without data the structure is still written in full: NumElts stays 2 and each element keeps
    // its tags. Only the values are empty, so the int32 is blank and not 0.
    TDR const td = TD(Cluster({I32(), String()}));
    std::string const text = "<Cluster>\n<Name></Name>\n<NumElts>2</NumElts>\n"
                             "<I32>\n<Name></Name>\n<Val></Val>\n</I32>\n"
                             "<String>\n<Name></Name>\n<Val></Val>\n</String>\n</Cluster>\n";
    // The call creates the handle from null, and the test must then dispose of it. The text is
    // read by its count.
    LStrHandle s = nullptr;
    EXPECT_EQ(FlattenToXMLTDR(&s, td, nullptr, 0), mgNoErr);
    ASSERT_NE(s, nullptr);
    EXPECT_EQ(std::string(reinterpret_cast<char*>((*s)->str), static_cast<size_t>((*s)->cnt)), text);
    DSDisposeHandle(reinterpret_cast<DSHandle>(s));
}

}  // namespace ZB_FILE_LOCAL
