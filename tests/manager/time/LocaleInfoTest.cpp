/*
 * Checks the locale record that holds date and time formats, day and month names, AM/PM
 * designators and zone names. Getters write into a TextBuf and return 0 on success, 1 for a
 * refused request and 2 when no record exists. Matchers return the index of the name found or -1,
 * and move the text pointer past what they matched. Most tests create the record in the fixture's
 * own m_locale with InitLocaleTime, which must come before the lookups. The last two turn to the
 * process-wide gLocaleTime, which the time manager's functions create, refresh and dispose.
 */
#include "manager/time/LocaleInfo.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <cstring>
#include <ctime>
#include <string>

#include "manager/time/TimeManager.h"
#include "support/FormatTestSupport.h"
#include "support/ScopedTimeZone.h"

namespace ZB_FILE_LOCAL {

class LocaleInfoTest : public MemoryTest {
protected:
    void TearDown() override {
        // Releases the record while the base fixture is still set up; MemoryTest::TearDown has to
        // come last.
        m_locale.DisposeLocaleTime();
        MemoryTest::TearDown();
    }

    // The result of one matcher call: the index, and the text left over, which shows how far the
    // matcher moved the pointer.
    struct Match {
        int32_t index;
        std::string rest;
    };
    template <typename Fn>
    static Match Run(Fn fn, char const* text) {
        // The matcher receives the address of this local pointer together with the end of the
        // text. Reading p after the call gives the unmatched rest, so the call must come first.
        auto const* p = reinterpret_cast<unsigned char const*>(text);
        int32_t const index = fn(&p, p + std::strlen(text));
        return {index, reinterpret_cast<char const*>(p)};
    }

    LocaleTimeInfo m_locale;
};

TEST_F(LocaleInfoTest, WithoutARecordGettersGiveTwoAndMatchersMinusOne) {
    TextBuf out;
    // Old content shows that a getter without a record still empties the output before it returns
    // 2.
    out.Assign("old");
    EXPECT_EQ(m_locale.GetDayName(&out, 0), 2);
    EXPECT_EQ(out.Length(), 0);
    EXPECT_EQ(m_locale.GetLocaleFormat(kLocaleDateTimeFormat, &out), 2);
    EXPECT_EQ(m_locale.GetDesignator(&out, 0, 0), 2);
    EXPECT_EQ(m_locale.GetZoneName(&out, 2), 2);
    EXPECT_EQ(Run([&](auto p, auto e) { return m_locale.MatchMonthName(p, e); }, "March").index, -1);
    EXPECT_EQ(Run([&](auto p, auto e) { return m_locale.MatchDesignator(p, e, 0); }, "AM").index, -1);
    EXPECT_EQ(m_locale.FillZoneNames(), 2);
    EXPECT_EQ(m_locale.GetFirstValue(), 0);
}

TEST_F(LocaleInfoTest, Defaults) {
    m_locale.InitLocaleTime();
    ASSERT_TRUE(m_locale.HasRecord());
    struct {
        int32_t code;
        char const* text;
        int32_t result;
    } const formats[] = {
        {kLocaleTimeSeparator, ":", 0},
        {kLocaleSpareFormat, "", 1},
        {kLocaleDateTimeFormat, "%H:%M:%S %m/%d/%Y", 0},
        {kLocaleTimeFormat, "%H:%M:%S", 0},
        {kLocaleDateFormat, "%m/%d/%Y", 0},
        {kLocaleShortLongDate, "%a, %b %d, %Y", 0},
        {kLocaleLongDate, "%A, %B %d, %Y", 0},
    };
    for (auto const& f : formats) {
        TextBuf out;
        // The spare format is the odd one out: its text is empty and its result is 1, though the
        // code is known and a record exists.
        EXPECT_EQ(m_locale.GetLocaleFormat(f.code, &out), f.result) << f.code;
        EXPECT_EQ(Str(out), f.text) << f.code;
    }
    TextBuf out;
    // Days count from 0 for Sunday, so 3 is Wednesday and 6 is Saturday. Months count from 0 for
    // January, so 8 is September.
    EXPECT_EQ(m_locale.GetDayName(&out, 3), 0);
    EXPECT_EQ(Str(out), "Wednesday");
    EXPECT_EQ(m_locale.GetShortDayName(&out, 6), 0);
    EXPECT_EQ(Str(out), "Sat");
    EXPECT_EQ(m_locale.GetMonthName(&out, 8), 0);
    EXPECT_EQ(Str(out), "September");
    EXPECT_EQ(m_locale.GetShortMonthName(&out, 11), 0);
    EXPECT_EQ(Str(out), "Dec");
    EXPECT_EQ(m_locale.GetDesignator(&out, 1, 0), 0);
    EXPECT_EQ(Str(out), "PM");
    // The last argument picks the alternative pair of designators. It is empty by default, yet
    // reading it counts as success.
    EXPECT_EQ(m_locale.GetDesignator(&out, 1, 1), 0);
    EXPECT_EQ(Str(out), "");
    // Of the zone names, only UTC at index 2 is there from the start; index 0 stays empty until
    // FillZoneNames or RefreshLocaleTime finds a name.
    EXPECT_EQ(m_locale.GetZoneName(&out, 2), 0);
    EXPECT_EQ(Str(out), "UTC");
    EXPECT_EQ(m_locale.GetZoneName(&out, 0), 0);
    EXPECT_EQ(Str(out), "");
    EXPECT_EQ(m_locale.GetFirstValue(), 0);
    // Must still be 7 afterwards: the call returns 1 and leaves the caller's variable alone.
    int32_t offset = 7;
    EXPECT_EQ(m_locale.GetZoneOffset(0, &offset, nullptr), 1) << "offsets are never known";
    EXPECT_EQ(offset, 7);
}

TEST_F(LocaleInfoTest, BadArgumentsAreReported) {
    m_locale.InitLocaleTime();
    TextBuf out;
    EXPECT_EQ(m_locale.GetLocaleFormat(2, nullptr), 1);
    EXPECT_TRUE(m_reports.contains("Bad Arg"));
    EXPECT_EQ(m_locale.GetLocaleFormat(7, &out), 1);
    EXPECT_EQ(m_locale.GetLocaleFormat(-1, &out), 1);
    EXPECT_TRUE(m_reports.contains("Unhandled format code"));
    // One past the last day; the valid range is 0 to 6.
    EXPECT_EQ(m_locale.GetDayName(&out, 7), 1);
    EXPECT_EQ(m_locale.GetMonthName(&out, -1), 1);
    EXPECT_EQ(m_locale.GetShortMonthName(nullptr, 0), 1);
    EXPECT_TRUE(m_reports.contains("Bad args"));
    EXPECT_EQ(m_locale.GetDesignator(nullptr, 0, 0), 1);
    EXPECT_EQ(m_locale.GetDesignator(&out, 2, 0), 1);
    EXPECT_TRUE(m_reports.contains("Bad storage"));
    EXPECT_EQ(m_locale.GetZoneName(&out, 3), 1);
    EXPECT_EQ(m_locale.GetZoneName(nullptr, 0), 1);
    ZBSubString fixed("text");
    EXPECT_NE(m_locale.GetDayName(&fixed, 0), 0) << "a read-only view cannot take the name";
}

TEST_F(LocaleInfoTest, MatchingNames) {
    m_locale.InitLocaleTime();
    auto month = [&](auto p, auto e) { return m_locale.MatchMonthName(p, e); };
    auto shortMonth = [&](auto p, auto e) { return m_locale.MatchShortMonthName(p, e); };
    auto day = [&](auto p, auto e) { return m_locale.MatchDayName(p, e); };
    auto shortDay = [&](auto p, auto e) { return m_locale.MatchShortDayName(p, e); };
    // Letter case is ignored, and the pointer stops right after the name: "march 5" gives index 2
    // and leaves " 5".
    Match m = Run(month, "march 5");
    EXPECT_EQ(m.index, 2);
    EXPECT_EQ(m.rest, " 5");
    EXPECT_EQ(Run(month, "Ma").index, -1) << "a text that ends inside a name";
    // The short name is "Sep", so only three letters are consumed and the "t" stays behind.
    m = Run(shortMonth, "Sept");
    EXPECT_EQ(m.index, 8);
    EXPECT_EQ(m.rest, "t");
    EXPECT_EQ(Run(shortMonth, "xyz").index, -1);
    EXPECT_TRUE(m_reports.contains("found == kNotAMonth: -1"));
    EXPECT_EQ(Run(day, "SATURDAY").index, 6);
    EXPECT_EQ(Run(shortDay, "mon").index, 1);
    EXPECT_EQ(Run(shortDay, "").index, -1);
}

TEST_F(LocaleInfoTest, MatchingDesignators) {
    m_locale.InitLocaleTime();
    auto designator = [&](int32_t alternative) {
        // The choice is captured by value because the returned lambda outlives the parameter.
        return [this, alternative](auto p, auto e) { return m_locale.MatchDesignator(p, e, alternative); };
    };
    Match m = Run(designator(0), "pm");
    EXPECT_EQ(m.index, 1);
    EXPECT_EQ(m.rest, "");
    EXPECT_EQ(Run(designator(0), "xm").index, -1);
    m = Run(designator(0), "AMx");
    EXPECT_EQ(m.index, 0);
    EXPECT_EQ(m.rest, "x");
    // Unlike month names, a designator may be cut short: only the one remaining letter is
    // compared, and "p" is enough for PM.
    EXPECT_EQ(Run(designator(0), "p").index, 1) << "compared with what is left of the text";
    // An empty designator matches zero characters, so index 0 wins before PM is looked at and the
    // text stays whole.
    m = Run(designator(1), "PM");
    EXPECT_EQ(m.index, 0) << "the empty pair matches AM at once";
    EXPECT_EQ(m.rest, "PM");
}

// Zone callbacks, like the two below, write the zone's name for a given time and return 1 for
// daylight time, 0 for standard time or -1 for unknown. This one never has a name.
int32_t NoZoneNames(uint32_t, char* name, int32_t) {
    name[0] = 0;
    return 0;
}

// The name depends on the time asked about, so FillZoneNames finds both names only if it asks for
// times on both sides of the limit.
int32_t CentralEurope(uint32_t seconds, char* name, int32_t size) {
    bool const summer = seconds > 0xBA37E000;
    std::snprintf(name, size_t(size), "%s", summer ? "CEST" : "CET");
    return summer ? 1 : 0;
}

// Supplies a name but cannot tell which kind it is; the test expects such a name not to be stored.
int32_t UnknownDaylight(uint32_t, char* name, int32_t size) {
    std::snprintf(name, size_t(size), "XYZ");
    return -1;
}

TEST_F(LocaleInfoTest, ZoneNames) {
    m_locale.InitLocaleTime();
    // FillZoneNames returns 0 when it found no usable names and 1 when it did. Neither of the
    // first two callbacks may leave anything at index 0.
    EXPECT_EQ(m_locale.FillZoneNames(NoZoneNames), 0);
    EXPECT_EQ(m_locale.FillZoneNames(UnknownDaylight), 0);
    TextBuf out;
    m_locale.GetZoneName(&out, 0);
    EXPECT_EQ(out.Length(), 0);
    EXPECT_EQ(m_locale.FillZoneNames(CentralEurope), 1);
    m_locale.GetZoneName(&out, 0);
    EXPECT_EQ(Str(out), "CET");
    m_locale.GetZoneName(&out, 1);
    EXPECT_EQ(Str(out), "CEST");
    auto zone = [&](auto p, auto e) { return m_locale.MatchZoneName(p, e); };
    // "CET" and "cest" part at the third letter, so the search goes on to index 1 and consumes
    // four characters.
    Match m = Run(zone, "cest 2024");
    EXPECT_EQ(m.index, 1) << "CET, tried first, is not at the start of CEST";
    EXPECT_EQ(m.rest, " 2024");
    m = Run(zone, "utc");
    EXPECT_EQ(m.index, 2);
    EXPECT_EQ(Run(zone, "PST").index, -1);
}

TEST_F(LocaleInfoTest, ZoneNamesFromTheCLibrary) {
    // A POSIX zone rule: CET is one hour ahead of UTC, and CEST applies from the last Sunday in
    // March to the last Sunday in October. Both names must come out whatever the date of the test
    // run.
    ScopedTimeZone zone("CET-1CEST,M3.5.0,M10.5.0/3");
    // No InitLocaleTime before this: refreshing creates the record itself.
    EXPECT_EQ(m_locale.RefreshLocaleTime(), 1);
    TextBuf out;
    m_locale.GetZoneName(&out, 0);
    EXPECT_EQ(Str(out), "CET");
    m_locale.GetZoneName(&out, 1);
    EXPECT_EQ(Str(out), "CEST");
}

TEST_F(LocaleInfoTest, ZoneOffsetCreatesTheRecord) {
    int32_t offset = 0;
    // Returns 1 because the offset is unknown, but creates the missing record on the way.
    EXPECT_EQ(m_locale.GetZoneOffset(1, &offset, nullptr), 1);
    EXPECT_TRUE(m_locale.HasRecord());
}

TEST_F(LocaleInfoTest, DisposeAndCreateAgain) {
    m_locale.InitLocaleTime();
    m_locale.DisposeLocaleTime();
    EXPECT_FALSE(m_locale.HasRecord());
    // Disposing twice and, below, initializing twice must both be harmless.
    m_locale.DisposeLocaleTime();
    m_locale.InitLocaleTime();
    m_locale.InitLocaleTime();
    TextBuf out;
    EXPECT_EQ(m_locale.GetMonthName(&out, 0), 0);
    EXPECT_EQ(Str(out), "January");
}

TEST_F(LocaleInfoTest, MemoryFullLeavesNoRecord) {
    MemInjectAllocFailures(5);
    m_locale.InitLocaleTime();
    // Ends the injected failures before anything else allocates. The check then shows that a
    // failed start leaves no half-filled record.
    MemInjectAllocFailures(0);
    EXPECT_FALSE(m_locale.HasRecord());
}

TEST_F(LocaleInfoTest, TheProcessRecord) { EXPECT_EQ(GetLocaleTimeInfo(), &gLocaleTime); }

// The time manager's forwarders work on the process record.
TEST_F(LocaleInfoTest, TheTimeManagerMakesRefreshesAndReleasesTheProcessRecord) {
    LocaleTimeInfo* process = GetLocaleTimeInfo();
    // Starts from a known state, since the process record is shared and may already exist.
    TimeMgrDisposeLocaleTime();
    EXPECT_FALSE(process->HasRecord());
    TimeMgrInitLocaleTime();
    ASSERT_TRUE(process->HasRecord());
    // Kept to compare addresses: a second init must return to the same record and not build a new
    // one.
    LocaleTimeRec const* made = process->Record();
    TimeMgrInitLocaleTime();
    EXPECT_EQ(made, process->Record()) << "an existing record is kept";
    TextBuf out;
    EXPECT_EQ(process->GetMonthName(&out, 1), 0);
    EXPECT_EQ(Str(out), "February");
    TimeMgrDisposeLocaleTime();
    EXPECT_FALSE(process->HasRecord());
    {
        // The inner block limits the changed time zone to the refresh and its checks.
        ScopedTimeZone zone("CET-1CEST,M3.5.0,M10.5.0/3");
        TimeMgrRefreshLocaleTime();
        ASSERT_TRUE(process->HasRecord()) << "refreshing makes the record when there is none";
        process->GetZoneName(&out, 1);
        EXPECT_EQ(Str(out), "CEST");
    }
    // Leaves the shared record disposed, so nothing from the CET zone reaches later tests.
    TimeMgrDisposeLocaleTime();
    EXPECT_FALSE(process->HasRecord());
}

}  // namespace ZB_FILE_LOCAL
