/*
 * Checks the conversion of absolute and relative times to text and back, with the time zone fixed
 * so that the expected strings are too. Abs, Rel and Node wrap the writing calls: each takes a
 * value, passes its address with a matching type and returns the text. The reading calls are made
 * directly, because they advance an offset and store through typed pointers that the tests
 * inspect. Type looks descriptors up in the built-in table, so SetUp has to make that table before
 * a test runs. The round-trip test joins both directions through one expanded format.
 */
#include "diagram/format/TimeText.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <limits>
#include <optional>
#include <string>

#include "dotnet/DNTypeDescServices.h"
#include "manager/app/GenCallbackSlots.h"
#include "manager/format/TimeFormatExpand.h"
#include "manager/numeric/NumTypes.h"
#include "manager/text/StringLStr.h"
#include "manager/time/TimeManager.h"
#include "support/FormatTestSupport.h"
#include "support/ScopedTimeZone.h"
#include "typedesc/builtin/TDTable.h"
#include "typedesc/core/descriptor/TDServices.h"
#include "typedesc/support/BuiltInTableScope.h"

namespace ZB_FILE_LOCAL {

constexpr short kTimeStamp = 84;
// A timestamp's code is not its index in the built-in table, so Type maps 84 to this entry. The
// other codes used here are passed as the index unchanged.
constexpr int32_t kTimeStampEntry = 378;

// C locale defaults, UTC and the built-in types.
class TimeTextTest : public FormatTest {
protected:
    void SetUp() override {
        FormatTest::SetUp();
        m_zone.emplace("UTC");
        // Installing the services changes shared state, so a copy is kept to undo it once the
        // table is made.
        TDServices const saved = GetTDServices();
        InstallDotNetTDServices();
        MgErr const err = m_table.Make();
        // Restored before the error is checked: ASSERT_EQ returns from SetUp on failure and would
        // otherwise leave the installed services behind.
        GetTDServices() = saved;
        ASSERT_EQ(err, mgNoErr);
    }
    void TearDown() override {
        // Ends the UTC scope before the base fixture is torn down, the reverse of the order in
        // SetUp.
        m_zone.reset();
        FormatTest::TearDown();
    }

    static TDR const& Type(int32_t code) { return GetBuiltInTD(code == kTimeStamp ? kTimeStampEntry : code); }

    // Without err the call has to succeed. A test that expects a failure passes err, which
    // receives the code in place of that check.
    template <class T>
    static std::string Abs(char const* format, int32_t code, T value, int32_t* err = nullptr) {
        ZBSubString f(format);
        TextBuf out;
        // The 0 makes the call replace the buffer's content; with 1 it would append.
        int32_t const e = timetext::AbsTimeToText(&f, ZBDataPtr(Type(code), &value), &out, 0, 1);
        if (err)
            *err = e;
        else
            EXPECT_EQ(e, 0) << format;
        return Str(out);
    }
    template <class T>
    static std::string Rel(char const* format, int32_t code, T value) {
        ZBSubString f(format);
        TextBuf out;
        EXPECT_EQ(timetext::RelTimeToText(&f, ZBDataPtr(Type(code), &value), &out, 0), 0) << format;
        return Str(out);
    }
    // FormatDateTimeString into a string; the format null for none.
    template <class T>
    static std::string Node(char const* format, short type, T value, MgErr* err = nullptr) {
        LStrHandle fmt = nullptr;
        if (format) {
            // Four zero bytes are a string of count 0. An empty format is thus a real handle,
            // which has to stay distinct from a null one because the two give different results.
            fmt = reinterpret_cast<LStrHandle>(DSNewHClr(sizeof(int32_t)));
            if (*format) {
                EXPECT_EQ(LStrFromPtr(&fmt, static_cast<int32_t>(std::strlen(format)), format), 0);
            }
        }
        LStrHandle result = nullptr;
        MgErr const e = FormatDateTimeString(fmt, type, reinterpret_cast<unsigned char*>(&value), 1, &result);
        if (err)
            *err = e;
        // The text is copied out before the handles are disposed. A null result, as a refused call
        // may leave, reads as an empty string.
        std::string text = result ? std::string(reinterpret_cast<char const*>(LStrBuf(*result)), LHStrLen(result)) : "";
        DSDisposeHandle(reinterpret_cast<UHandle>(fmt));
        DSDisposeHandle(reinterpret_cast<UHandle>(result));
        return text;
    }

    BuiltInTableScope m_table;
    // Optional, so that the zone can begin after the base SetUp and end before the base TearDown
    // instead of lasting as long as the fixture object.
    std::optional<ScopedTimeZone> m_zone;
};

TEST_F(TimeTextTest, FormatDateTimeStringOfZeroIsTheEpochAndNoFormatIsPercentC) {
    double const zero = 0;
    EXPECT_EQ(Node("%Y-%m-%d %H:%M:%S", kNumDouble, zero), "1904-01-01 00:00:00");
    EXPECT_EQ(Node(nullptr, kNumDouble, zero), Node("%c", kNumDouble, zero));
    // Guards the comparison above, which two empty strings would also pass.
    EXPECT_NE(Node(nullptr, kNumDouble, zero).find("1904"), std::string::npos);
    // An empty format stays empty.
    EXPECT_EQ(Node("", kNumDouble, zero), "");
    // Unit and enum variants read as their plain type.
    EXPECT_EQ(Node("%Y", 0x1A, zero), "1904");
    // 61 seconds in a single byte carry over into one minute and one second.
    EXPECT_EQ(Node("%H:%M:%S", 0x15, uint8_t{61}), "00:01:01");
    // One day plus 3661 seconds is 01:01:01 on the second day. The fraction word counts in units
    // of 2^-64 seconds, so 2^63 is half a second.
    ATime128 const stamp{86400 + 3661, 0x8000000000000000u};
    EXPECT_EQ(Node("%d %H:%M:%S%3u", kTimeStamp, stamp), "02 01:01:01.500");
}

TEST_F(TimeTextTest, FormatDateTimeStringRefusesOtherTypes) {
    for (short const type : {short{0}, short{31}, short{0x50}, short{-1}}) {
        // Made anew in each round, so that a message reported for an earlier type can't satisfy
        // the check for this one.
        CapturedReports reports;
        MgErr err = 0;
        EXPECT_EQ(Node("%c", type, 0.0, &err), "");
        EXPECT_EQ(err, mgArgErr) << type;
        EXPECT_TRUE(reports.contains("FormatDateTimeString called with bad datatype")) << type;
    }
}

TEST_F(TimeTextTest, NonFiniteNumbersGiveTheNumberTextNotADate) {
    double const nan = std::numeric_limits<double>::quiet_NaN();
    double const inf = std::numeric_limits<double>::infinity();
    EXPECT_EQ(Node("%Y", kNumDouble, nan), "NaN");
    EXPECT_EQ(Abs("%Y", kNumDouble, inf), "Inf");
    EXPECT_EQ(Abs("%Y", kNumSingle, -std::numeric_limits<float>::infinity()), "-Inf");
    // Appended after what is there.
    ZBSubString f("%Y");
    TextBuf out;
    out.Assign("t=");
    EXPECT_EQ(timetext::AbsTimeToText(&f, ZBDataPtr(Type(kNumDouble), const_cast<double*>(&nan)), &out, 1, 1), 0);
    EXPECT_EQ(Str(out), "t=NaN");
}

// No value is passed, unlike for relative times: the digit count depends on the type alone.
TEST_F(TimeTextTest, AbsTimeDefaultDigitsFollowTheType) {
    struct Case {
        int32_t code;
        int32_t digits;
    } const cases[] = {{kTimeStamp, 19}, {kNumSingle, 5}, {kNumDouble, 5}, {kNumExtended, 5},
                       {kNumInt32, 0},   {kNumUInt64, 0}};
    for (auto const& c : cases)
        EXPECT_EQ(timetext::AbsTimeDefaultDigits(Type(c.code)), c.digits) << c.code;
}

TEST_F(TimeTextTest, AbsTimeToTextRefusesComplexAndNonNumericValues) {
    CapturedReports reports;
    int32_t err = 0;
    struct Complex {
        double re, im;
    };
    // Passing err turns off the success check in Abs, so the code and the empty text can be looked
    // at here.
    EXPECT_EQ(Abs("%Y", kNumComplexDouble, Complex{1, 2}, &err), "");
    EXPECT_EQ(err, 1);
    EXPECT_TRUE(reports.contains("AbsTimeToText called with inappropriate ZBDataPtr"));
    EXPECT_EQ(Abs("%Y", 16, uint16_t{1}, &err), "");
    EXPECT_EQ(err, 1);
}

TEST_F(TimeTextTest, RelTimeDigitsAreSixOrFifteenLessTheIntegerDigits) {
    struct Case {
        int32_t code;
        double value;
        // Doubles and extended numbers start from 15 digits and singles from 6, less the digits
        // before the point. So 12.0 leaves 13 and a single 99999 leaves 1. Zero counts as one
        // integer digit, -0.25 as none, and 1e20 stops at 0 instead of going negative. Integer
        // types have no fraction digits.
        int32_t digits;
    } const cases[] = {
        {kNumDouble, 3.5, 14},  {kNumDouble, 0, 14},      {kNumDouble, 12.0, 13}, {kNumDouble, -0.25, 15},
        {kNumExtended, 100, 12}, {kNumSingle, 3.5, 5},   {kNumSingle, 99999, 1}, {kNumInt32, 3, 0},
        {kNumDouble, 1e20, 0},  {kNumUInt8, 0, 0},
    };
    for (auto const& c : cases)
        EXPECT_EQ(timetext::RelTimeDefaultDigits(c.code, c.value), c.digits) << c.code << " " << c.value;
}

TEST_F(TimeTextTest, RelTimeToTextWritesNumbersAndNonFiniteValues) {
    // 3723 is 1 * 3600 + 2 * 60 + 3.
    EXPECT_EQ(Rel("%H:%M:%S", kNumDouble, 3723.0), "01:02:03");
    EXPECT_EQ(Rel("%S%3u", kNumDouble, 3.5), "03.500");
    EXPECT_EQ(Rel("%M:%S", kNumInt32, int32_t{61}), "01:01");
    EXPECT_EQ(Rel("%S", kNumDouble, -std::numeric_limits<double>::infinity()), "-Inf");
    struct Complex {
        double re, im;
    };
    // Complex values are not refused here, as they are for absolute times. The test asks for some
    // text and leaves its form open.
    EXPECT_FALSE(Rel("%S", kNumComplexDouble, Complex{1, 2}).empty());
    // Without append the buffer is emptied first; with it the text follows.
    ZBSubString f("%S");
    TextBuf out;
    out.Assign("old");
    double v = 5;
    EXPECT_EQ(timetext::RelTimeToText(&f, ZBDataPtr(Type(kNumDouble), &v), &out, 1), 0);
    EXPECT_EQ(Str(out), "old05");
    CapturedReports reports;
    // A timestamp is no relative time, so the call fails. The buffer is emptied all the same
    // because append is 0, and "old05" is gone.
    EXPECT_EQ(timetext::RelTimeToText(&f, ZBDataPtr(Type(kTimeStamp), &v), &out, 0), 1);
    EXPECT_EQ(Str(out), "");
    EXPECT_TRUE(reports.contains("RelTimeToText called with non-numeric data"));
}

TEST_F(TimeTextTest, TextToAbsTimeReadsIntoEveryKindOfOutput) {
    ZBSubString f("%Y-%m-%d %H:%M:%S%3u");
    ZBSubString text("x 1904-01-02 00:00:01.500 y");
    ATime128 start;
    ATime128 stamp;
    // Skips "x ". The time takes 23 characters, which moves the offset to 25, just before " y".
    int32_t offset = 2;
    ASSERT_EQ(timetext::TextToAbsTime(&f, &text, &offset, ZBDataPtr(Type(kTimeStamp), &start),
                                      ZBDataPtr(Type(kTimeStamp), &stamp), 1),
              0);
    EXPECT_EQ(offset, 25);
    // One day and 1.5 seconds: 86400 + 1 whole seconds, and half of 2^64 as the fraction.
    EXPECT_EQ(stamp, (ATime128{86401, 0x8000000000000000u}));
    double seconds = 0;
    // The previous call moved the offset past the time, so it is set back before the same text is
    // read again.
    offset = 2;
    ASSERT_EQ(timetext::TextToAbsTime(&f, &text, &offset, ZBDataPtr(Type(kTimeStamp), &start),
                                      ZBDataPtr(Type(kNumDouble), &seconds), 1),
              0);
    EXPECT_DOUBLE_EQ(seconds, 86401.5);
    int64_t whole = 0;
    offset = 2;
    ASSERT_EQ(timetext::TextToAbsTime(&f, &text, &offset, ZBDataPtr(Type(kNumInt32), &whole),
                                      ZBDataPtr(Type(kNumInt64), &whole), 1),
              0);
    // The value read is 86401.5; an integer output drops the half second.
    EXPECT_EQ(whole, 86401);
}

TEST_F(TimeTextTest, TextToAbsTimeTakesInfinitiesAndNaNIntoRealOutputs) {
    struct Case {
        char const* text;
        int32_t offset;
        double value;
    } const cases[] = {{"  -inf", 6, -INFINITY}, {"+INF!", 4, INFINITY}, {"nan", 3, NAN}, {" NaN ", 4, NAN}};
    ZBSubString f("%Y");
    for (auto const& c : cases) {
        ZBSubString text(c.text);
        int32_t offset = 0;
        // 7 is none of the expected results, so an output left unwritten would show.
        double out = 7;
        ATime128 in;
        EXPECT_EQ(timetext::TextToAbsTime(&f, &text, &offset, ZBDataPtr(Type(kTimeStamp), &in),
                                          ZBDataPtr(Type(kNumDouble), &out), 1),
                  0)
            << c.text;
        EXPECT_EQ(offset, c.offset) << c.text;
        // NaN is not equal to itself, so it can't be checked with EXPECT_EQ.
        if (std::isnan(c.value))
            EXPECT_TRUE(std::isnan(out)) << c.text;
        else
            EXPECT_EQ(out, c.value) << c.text;
    }
}

TEST_F(TimeTextTest, TextToAbsTimeRefusesBadTypesAndLeavesTheOutputOnFailure) {
    ZBSubString f("%H:%M");
    ZBSubString text("12:30");
    double complex[2] = {1, 2};
    double real = 1;
    // A known starting value, so that the checks below can show that the refused calls stored
    // nothing.
    ATime128 stamp{5, 0};
    int32_t offset = 0;
    CapturedReports reports;
    EXPECT_EQ(timetext::TextToAbsTime(&f, &text, &offset, ZBDataPtr(Type(kNumComplexDouble), complex),
                                      ZBDataPtr(Type(kTimeStamp), &stamp), 1),
              1);
    EXPECT_TRUE(reports.contains("no complex time allowed in TextToAbsTime"));
    // A real input needs a real output.
    EXPECT_EQ(timetext::TextToAbsTime(&f, &text, &offset, ZBDataPtr(Type(kNumDouble), &real),
                                      ZBDataPtr(Type(kTimeStamp), &stamp), 1),
              1);
    EXPECT_TRUE(reports.contains("Bad Data Type"));
    EXPECT_EQ(stamp, (ATime128{5, 0}));
    // Text that does not scan stores nothing and keeps the offset.
    ZBSubString bad("noon");
    // stamp is both the input and the output here, and has to keep its five seconds when the scan
    // fails.
    EXPECT_NE(timetext::TextToAbsTime(&f, &bad, &offset, ZBDataPtr(Type(kTimeStamp), &stamp),
                                      ZBDataPtr(Type(kTimeStamp), &stamp), 1),
              0);
    EXPECT_EQ(stamp, (ATime128{5, 0}));
    EXPECT_EQ(offset, 0);
}

TEST_F(TimeTextTest, TextToRelTimeStoresTheSecondsEvenAfterAnError) {
    ZBSubString f("%H:%M:%S");
    ZBSubString text("01:02:03");
    double v = 0;
    int32_t offset = 0;
    EXPECT_EQ(timetext::TextToRelTime(&f, &text, &offset, ZBDataPtr(Type(kNumDouble), &v)), 0);
    EXPECT_EQ(v, 3723);
    EXPECT_EQ(offset, 8);
    int16_t small = 0;
    offset = 0;
    // The same text goes into a narrower type; 3723 fits in 16 bits.
    EXPECT_EQ(timetext::TextToRelTime(&f, &text, &offset, ZBDataPtr(Type(kNumInt16), &small)), 0);
    EXPECT_EQ(small, 3723);
    CapturedReports reports;
    ATime128 stamp;
    EXPECT_EQ(timetext::TextToRelTime(&f, &text, &offset, ZBDataPtr(Type(kTimeStamp), &stamp)), 1);
    EXPECT_TRUE(reports.contains("Non-numeric data in TextToRelTime"));
    // "  -inf" reads as a relative time too.
    ZBSubString inf("  -inf");
    ZBSubString s("%S");
    offset = 0;
    v = 0;
    // The return code is not checked, as the test is about the value stored.
    timetext::TextToRelTime(&s, &inf, &offset, ZBDataPtr(Type(kNumDouble), &v));
    EXPECT_EQ(v, -INFINITY);
}

// Every code that writes what it reads comes back to the same time.
TEST_F(TimeTextTest, ReversibleFormatCodesRoundTrip) {
    char const* const formats[] = {
        "%Y-%m-%d %H:%M:%S",     "%d/%m/%y %I:%M:%S %p", "%a %b %d %Y %H:%M:%S", "%A %B %d %Y %H:%M:%S",
        "%Y %H:%M:%S%6u %m %d",  "%x %X",                "%c",                   "%m/%d/%Y %H:%M:%S%3u",
    };
    // 3786912000 is the 43830 days from 1904 to 2024 times 86400, and 45296 is 12 * 3600 + 34 * 60
    // + 56. The fraction word is a quarter of 2^64.
    ATime128 const t{3786912000 + 45296, 0x4000000000000000u};  // 2024-01-01 12:34:56.25
    for (char const* format : formats) {
        ZBSubString f(format);
        TextBuf expanded;
        // Expanded once and then used for both writing and reading, so the two directions work
        // from the same codes.
        ASSERT_EQ(GetExpandedTimeFormat(nullptr, &f, &expanded, 0), 0) << format;
        TextBuf text;
        ASSERT_EQ(timetext::AbsTimeToText(&expanded, ZBDataPtr(Type(kTimeStamp), const_cast<ATime128*>(&t)),
                                          &text, 0, 1),
                  0)
            << format;
        ATime128 back;
        ATime128 start;
        int32_t offset = 0;
        ASSERT_EQ(timetext::TextToAbsTime(&expanded, &text, &offset, ZBDataPtr(Type(kTimeStamp), &start),
                                          ZBDataPtr(Type(kTimeStamp), &back), 1),
                  0)
            << format << " " << Str(text);
        // The whole text has to be used up; otherwise a scan that stopped early could still give
        // the right time.
        EXPECT_EQ(offset, text.Length()) << format;
        // In this list the letter u occurs just in the formats that write a fraction. The others
        // lose the quarter second, so for them the whole seconds are all that can be compared.
        bool const fraction = std::strstr(format, "u") != nullptr;
        EXPECT_EQ(back.WholeSeconds(), t.WholeSeconds()) << format << " " << Str(text);
        if (fraction) {
            // The text carries three or six fraction digits, so the value is compared within a
            // tolerance and not bit by bit.
            EXPECT_NEAR(ATime128FractionToDouble(back), 0.25, 1e-6) << format;
        }
    }
}

TEST_F(TimeTextTest, FormatDateTimeStringIsInItsSlot) {
    // The slot is filled by this call, so it has to succeed before the lookup means anything.
    ASSERT_EQ(InstallTimeTextGenCallbacks(), 0);
    EXPECT_EQ(GenCallbackSlotRoutine(586), reinterpret_cast<uintptr_t>(&FormatDateTimeString));
}

}  // namespace ZB_FILE_LOCAL
