// The substitution of a script node's error texts: only the conversions the
// node fills take its values, everything else stays text.
#include "diagram/nodes/ScriptErrorText.h"

#include <gtest/gtest.h>

namespace ZB_FILE_LOCAL {

TEST(ScriptErrorTextTest, OnlyTheKnownConversionsTakeTheValues) {
    // The third value's text itself holds conversions, so the cases show that inserted text is not
    // scanned again. Values go to the known conversions in order, whatever their letter: with five
    // "%d" the third prints "srv %s%n", and the last two print nothing, which leaves only the two
    // spaces before them.
    ScriptTextArg const args[] = {{-5, nullptr}, {255, nullptr}, {0, "srv %s%n"}};
    struct Case {
        char const* format;
        char const* text;
    } const cases[] = {
        {"plain", "plain"},
        {"%d %x %s", "-5 ff srv %s%n"},
        {"%ld/%5X/%-3.2s", "-5/FF/srv %s%n"},
        {"%i %u", "-5 255"},
        {"100%% %d", "100% -5"},
        {"%n%p%f%c %d", "%n%p%f%c -5"},
        {"%d %d %d %d %d", "-5 255 srv %s%n  "},
        {"%x", "fffffffb"},
        {"end %", "end %"},
        {"end %l", "end %l"},
        {"", ""},
    };
    for (Case const& c : cases)
        EXPECT_EQ(SubstituteScriptText(c.format, args), c.text) << c.format;
    // Without any values both conversions become empty and the space between them remains.
    EXPECT_EQ(SubstituteScriptText("%s %d", {}), " ");
}

TEST(ScriptErrorTextTest, AFailedExecutionWithAZeroWordIs1089) {
    struct Case {
        MgErr code;
        int32_t word1, word2;
        // Only 1050 is rewritten, and one zero word is enough; 1049 and 1047 keep their code even
        // with both words zero.
        MgErr expected;
    } const cases[] = {{1050, 1, 1, 1050}, {1050, 0, 1, 1089}, {1050, 1, 0, 1089}, {1050, 0, 0, 1089},
                       {1049, 0, 0, 1049}, {1047, 0, 0, 1047}};
    for (Case const& c : cases)
        EXPECT_EQ(ScriptFailureCode({c.code, "", 0, c.word1, c.word2}), c.expected) << c.code;
}

TEST(ScriptErrorTextTest, WithoutTheEnginesTextsOnlyTheServerPartRemains) {
    // No engine texts are installed here, so the part before " Server:" is empty and its leading
    // space stays.
    EXPECT_EQ(ScriptFailureText({1047, "bad", 3, 1, 1}), " Server:\"bad\"");
    EXPECT_EQ(ScriptFailureText({1050, "bad", 0, 1, 1}), "");
    EXPECT_EQ(ScriptFailureText({1089, "bad", 0, 0, 1}), "");
    EXPECT_EQ(ScriptFailureText({7, "bad", 0, 1, 1}), "") << "a code the node does not give";
}

}  // namespace ZB_FILE_LOCAL
