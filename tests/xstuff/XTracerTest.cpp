// The call tracer's state: depth, line start and level under enablers of
// every level, shared scopes, the debugging switch, the depth kept at 0,
// and the text an optional sink receives.
#include <gtest/gtest.h>

#include <string>

#include "manager/diag/ReportHandler.h"
#include "manager/numeric/Geometry.h"
#include "support/CapturedReports.h"
#include "xstuff/XTracer.h"

namespace ZB_FILE_LOCAL {

using xtracer::enabler;
using xtracer::scope;
using xtracer::stream;

// gDebugging as the test found it.
class XTracerTest : public testing::Test {
protected:
    // Puts the flag back even when a fatal assertion ends a test early, so later tests do not
    // inherit a changed value.
    ~XTracerTest() override { gDebugging.store(m_debugging); }
    int32_t const m_debugging = gDebugging.load();
    CapturedReports m_reports;
};

TEST_F(XTracerTest, ANewStream) {
    stream s;
    EXPECT_TRUE(s.at_line_start());
    EXPECT_EQ(s.depth(), 0);
    EXPECT_EQ(s.level(), 2);
    // Runs one past each end of the levels that can be counted, 0 to 2, so that -1 and 3 are shown
    // to be answered with nothing.
    for (int32_t level = -1; level <= 3; ++level) {
        EXPECT_EQ(s.count(level), 0) << level;
        EXPECT_FALSE(s.enabled(level)) << level;
    }
    EXPECT_EQ(s.tabs(), 0);
}

TEST_F(XTracerTest, ScopesUnderEnablersOfEveryLevel) {
    // -1: no enabler. The depth inside the scope, and the tabs of its two lines.
    struct Case {
        int32_t enablerLevel, scopeLevel, depth;
    };
    // An enabler works for its own level alone, so {1, 0} stays at depth 0. Level 2 is the
    // exception and enables everything, even a scope of level 3. An enabler of level 3 enables
    // nothing.
    for (Case const c : {Case{-1, 0, 0}, Case{-1, 1, 0}, Case{-1, 2, 0}, Case{0, 0, 1}, Case{0, 1, 0}, Case{0, 2, 0},
                         Case{1, 0, 0}, Case{1, 1, 1}, Case{1, 2, 0}, Case{2, 0, 1}, Case{2, 1, 1}, Case{2, 2, 1},
                         Case{3, 0, 0}, Case{3, 1, 0}, Case{3, 2, 0}, Case{2, 3, 1}, Case{0, 3, 0}}) {
        stream s;
        // Differs from a new stream's level of 2, so a level restored at closing can be told from
        // a reset one.
        s.set_level(1);
        enabler const e = c.enablerLevel < 0 ? enabler() : enabler(s, c.enablerLevel);
        {
            scope const sc("call", s, c.scopeLevel);
            EXPECT_EQ(s.depth(), c.depth) << c.enablerLevel << "/" << c.scopeLevel;
            EXPECT_TRUE(s.at_line_start());
            EXPECT_EQ(s.level(), c.scopeLevel);
            // tabs() counts the lines that were indented, not the tab characters: the opening line
            // counts as one although at depth 0 it gets no tab. The closing line makes it two.
            EXPECT_EQ(s.tabs(), c.depth) << "one line while enabled";
        }
        EXPECT_EQ(s.depth(), 0);
        EXPECT_TRUE(s.at_line_start());
        EXPECT_EQ(s.level(), 1) << "the level at opening";
        EXPECT_EQ(s.tabs(), 2 * c.depth);
    }
    EXPECT_EQ(m_reports.count(), 0u);
}

TEST_F(XTracerTest, EnablersCountTheirLevel) {
    stream s;
    {
        // Levels outside 0 to 2 are accepted but counted nowhere.
        enabler const none(s, 3);
        enabler const negative(s, -1);
        for (int32_t level = 0; level < 3; ++level)
            EXPECT_EQ(s.count(level), 0);
        enabler const zero(s, 0);
        EXPECT_EQ(s.count(0), 1);
        {
            // A copy counts as an enabler of its own, so level 0 goes from 1 to 2.
            enabler const copy(zero);
            EXPECT_EQ(s.count(0), 2);
            enabler moved(s, 1);
            EXPECT_EQ(s.count(1), 1);
            // Assignment gives back the old level and takes the new one: level 1 drops from 1 to 0
            // and level 0 rises from 2 to 3.
            moved = zero;
            EXPECT_EQ(s.count(1), 0);
            EXPECT_EQ(s.count(0), 3);
            // Assigning to itself must neither lose nor add a count.
            moved = moved;
            EXPECT_EQ(s.count(0), 3);
            // Assigning an empty enabler is the way to give a level back early.
            moved = enabler();
            EXPECT_EQ(s.count(0), 2);
        }
        EXPECT_EQ(s.count(0), 1);
        EXPECT_TRUE(s.enabled(0));
        EXPECT_FALSE(s.enabled(1));
        enabler const all(s, 2);
        EXPECT_TRUE(s.enabled(1));
        EXPECT_TRUE(s.enabled(3)) << "everything";
    }
    for (int32_t level = 0; level < 3; ++level)
        EXPECT_EQ(s.count(level), 0);
}

TEST_F(XTracerTest, ACopiedScopeClosesOnceWithTheLastHolder) {
    stream s;
    enabler const e(s, 0);
    s.set_level(1);
    std::string text;
    // The stream is given only a pointer, so the string must outlive the writing, including the
    // closing line.
    s.set_sink(&text);
    {
        scope first("f", s, 0);
        scope second(first);
        scope third;
        // The last holder to go closes the scope. Assigning a holder that already shares it must
        // not close it in between.
        third = second;
        third = first;  // already shared
        EXPECT_EQ(s.depth(), 1);
        // Changed while the scope is open, to show that closing brings back the level saved at
        // opening, 1.
        s.set_level(2);
        first = scope();
        second = scope();
        EXPECT_EQ(s.depth(), 1) << "still open";
        EXPECT_EQ(text, "f {\n");
    }
    EXPECT_EQ(s.depth(), 0);
    EXPECT_EQ(s.level(), 1);
    EXPECT_EQ(text, "f {\n} // f\n");
}

TEST_F(XTracerTest, TheSinkGetsTheBracedIndentedTrace) {
    stream s;
    enabler const e(s, 2);
    std::string text;
    s.set_sink(&text);
    {
        scope const outer("outer", s, 0);
        s << "x = " << int16_t{-3} << xtracer::endl{};
        {
            scope const inner("inner", s, 1);
            s << Rect{1, 2, 3, 4} << xtracer::endl{};
        }
    }
    // The depth goes down before the closing line is written, so each closing brace lines up with
    // its opening line: inner's text has two tabs, its braces one.
    EXPECT_EQ(text, "outer {\n\tx = -3\n\tinner {\n\t\t{ 1, 2, 3, 4 }\n\t} // inner\n} // outer\n");
    EXPECT_EQ(s.depth(), 0);
}

TEST_F(XTracerTest, LineStartFollowsEnabledWritesOnly) {
    stream s;
    // Plain writes go by the stream's current level, so it must match the enabler's. At a new
    // stream's level of 2 an enabler of 0 would not let them through.
    s.set_level(0);
    {
        enabler const e(s, 0);
        s << "text";
        EXPECT_FALSE(s.at_line_start());
        EXPECT_EQ(s.tabs(), 1);
        s << "more";
        EXPECT_EQ(s.tabs(), 1) << "mid-line";
    }
    s << xtracer::endl{};
    EXPECT_FALSE(s.at_line_start()) << "disabled: the end of line is skipped";
    s << "skipped";
    EXPECT_EQ(s.tabs(), 1);
    { scope const sc("disabled", s, 0); }
    EXPECT_TRUE(s.at_line_start()) << "opening sets it, enabled or not";
}

TEST_F(XTracerTest, AnEnablerBetweenOpenAndCloseKeepsTheDepthAtZero) {
    stream s;
    {
        // Opened while nothing is enabled, so it does not raise the depth.
        scope sc("late", s, 0);
        EXPECT_EQ(s.depth(), 0);
        enabler const e(s, 0);
        m_reports.clear();
        {
            scope const inner("inner", s, 0);
            EXPECT_EQ(s.depth(), 1);
        }
        EXPECT_EQ(m_reports.count(), 0u);
        // The enabler lives on when the outer scope closes.
        enabler const stay(e);
        // Closes the outer scope while enabled. Lowering a depth that was never raised would give
        // -1, so it stays at 0 and a warning is reported.
        sc = scope();
        EXPECT_EQ(s.depth(), 0);
        EXPECT_EQ(m_reports.count(), 1u);
        EXPECT_EQ(m_reports.last().level, kDWarn);
    }
    EXPECT_EQ(s.depth(), 0);
}

TEST_F(XTracerTest, TheDebuggingSwitchSetsAndRestoresTheFlag) {
    // Neither 0 nor 1, so restoring the old value can be told from merely switching off or on.
    gDebugging.store(7);
    {
        xtracer::debugging const on(true);
        EXPECT_EQ(gDebugging.load(), 1);
        {
            // The copy shares the first switch, so its end alone does not restore 7; the first one
            // still holds it.
            xtracer::debugging const copy(on);
            xtracer::debugging other(false);
            EXPECT_EQ(gDebugging.load(), 0);
            other = copy;  // the false switch goes: back to 1
            EXPECT_EQ(gDebugging.load(), 1);
        }
        EXPECT_EQ(gDebugging.load(), 1);
    }
    EXPECT_EQ(gDebugging.load(), 7);
    // Asked for a level: only when the tracer's stream is enabled there.
    {
        xtracer::debugging const disabled(true, 0);
        EXPECT_EQ(gDebugging.load(), 7);
    }
    EXPECT_EQ(gDebugging.load(), 7);
    {
        // The switch takes no stream and asks the tracer's own, so the enabler has to be on that
        // one.
        enabler const e(xtracer::out, 0);
        xtracer::debugging const enabled(true, 0);
        EXPECT_EQ(gDebugging.load(), 1);
        // Level 1 is not enabled, so this switch does nothing and the flag keeps the 1 set above.
        xtracer::debugging const notThere(false, 1);
        EXPECT_EQ(gDebugging.load(), 1);
    }
    EXPECT_EQ(gDebugging.load(), 7);
    {
        xtracer::debugging const none;
        EXPECT_EQ(gDebugging.load(), 7);
    }
}

TEST_F(XTracerTest, TheTabHookCallsTheTracersStream) {
    // This stream is shared by the whole process, so the test compares with the count it found,
    // not with 0.
    int32_t const before = xtracer::out.tabs();
    XTracerTab();
    EXPECT_EQ(xtracer::out.tabs(), before + 1);
    EXPECT_EQ(xtracer::out.depth(), 0);
}

}  // namespace ZB_FILE_LOCAL
