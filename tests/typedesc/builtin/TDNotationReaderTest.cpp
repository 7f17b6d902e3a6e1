// The reader of the descriptor notation: what it makes of each form, how it
// joins continuation lines and finds sections, and the lines it names when
// the text is bad.
#include <gtest/gtest.h>

#include <string>

#include "typedesc/builtin/TDNotationReader.h"

namespace ZB_FILE_LOCAL {

// Feeds short notation texts to the reader and compares the nodes, sections and errors that come
// back. Texts of one good type go through this helper, whose EXPECT_TRUE reports the line and
// message of a failed read but still returns the node, so the caller's own checks may fail as
// well. Texts with sections and texts that must be refused go to the reader directly, because
// those tests need the sections or the error itself.
TDNotationNode Read(std::string const& text) {
    TDNotationNode node;
    TDNotationError error;
    EXPECT_TRUE(ReadTDNotationType(text, &node, &error)) << text << ": line " << error.line << ": " << error.message;
    return node;
}

TEST(TDNotationReaderTest, ReadsEachForm) {
    // A null `name` means the form must come back without a name, which is not the same as a name
    // of one space. `elements` counts child types only.
    struct Case {
        char const* text;
        TDNotationKind kind;
        char const* word;
        char const* name;
        int32_t number;
        size_t elements;
    };
    // Several rows fix what is not counted. Enum items, unit pairs and typedef paths leave
    // `elements` at 0 or at the one type after "of". The 12 of String(12) leaves `number` at 0,
    // because a string's length goes to `size`, while the 2 of Array(2) and the 555 of #555 do
    // land in `number`.
    Case const cases[] = {
        {"Int32", TDNotationKind::kScalar, "Int32", nullptr, 0, 0},
        {"Int32 \" \"", TDNotationKind::kScalar, "Int32", " ", 0, 0},
        {"String(12) \"s\"", TDNotationKind::kScalar, "String", "s", 0, 0},
        {"UInt16 enum \"mode\" {\"a\", \"b\"}", TDNotationKind::kEnum, "UInt16", "mode", 0, 0},
        {"FloatExt units {(2, -1), (3, 2)}", TDNotationKind::kUnits, "FloatExt", nullptr, 0, 0},
        {"Cluster \"error IO\" {Boolean \"status\", Int32 \"code\", String \"source\"}", TDNotationKind::kCluster,
         "Cluster", "error IO", 0, 3},
        {"Cluster {}", TDNotationKind::kCluster, "Cluster", nullptr, 0, 0},
        {"Function {}", TDNotationKind::kFunction, "Function", nullptr, 0, 0},
        {"Array(2) \"termAry\" of Cluster {Int16}", TDNotationKind::kArray, "Array", "termAry", 2, 1},
        {"SubArray(1) of #298", TDNotationKind::kSubArray, "SubArray", nullptr, 1, 1},
        {"Block(4)", TDNotationKind::kBlock, "Block", nullptr, 4, 0},
        {"Waveform of Float64", TDNotationKind::kWaveform, "Waveform", nullptr, 0, 1},
        {"OldWaveform of Float64", TDNotationKind::kOldWaveform, "OldWaveform", nullptr, 0, 1},
        {"Tag 12", TDNotationKind::kTag, "Tag", nullptr, 12, 0},
        {"Refnum 17 \"Notifier Refnum\" {#15}", TDNotationKind::kRefnum, "Refnum", "Notifier Refnum", 17, 1},
        {"typedef [\"a.ctl\", \"b.ctl\"] of Int32", TDNotationKind::kTypedef, "typedef", nullptr, 0, 1},
        {"#555 \"Library Version\"", TDNotationKind::kEntry, "", "Library Version", 555, 0},
        {"null", TDNotationKind::kNull, "null", nullptr, 0, 0},
    };
    for (Case const& c : cases) {
        TDNotationNode const n = Read(c.text);
        EXPECT_EQ(n.kind, c.kind) << c.text;
        EXPECT_EQ(n.word, c.word) << c.text;
        // Presence is compared before content, so a missing or surplus name is reported here and
        // the guard below keeps an empty optional from being dereferenced.
        EXPECT_EQ(n.name.has_value(), c.name != nullptr) << c.text;
        if (c.name && n.name) {
            EXPECT_EQ(*n.name, c.name) << c.text;
        }
        EXPECT_EQ(n.number, c.number) << c.text;
        EXPECT_EQ(n.elements.size(), c.elements) << c.text;
    }
}

TEST(TDNotationReaderTest, ReadsAttributesAndClauses) {
    // An empty enum item is legal and counts as one item, whereas an empty type name is refused as
    // bad text.
    TDNotationNode const e = Read("UInt8 enum {\"\"}");
    EXPECT_EQ(e.items, std::vector<std::string>{""});
    TDNotationNode const u = Read("FloatExt units {(2, -2), (7, -1)}");
    EXPECT_EQ(u.units, (std::vector<std::pair<int32_t, int16_t>>{{2, -2}, {7, -1}}));
    TDNotationNode const s = Read("String(12)");
    // Fatal checks stand before each dereference of an optional, since reading an empty one is
    // undefined.
    ASSERT_TRUE(s.size);
    EXPECT_EQ(*s.size, 12u);
    // A null in braces is a real child type of kind kNull with `hasType` set. A null after "class"
    // sets `nullClass` and adds no class name, as the next case shows.
    TDNotationNode const obj = Read("Refnum 8 class 16384 {null}");
    ASSERT_TRUE(obj.classId);
    EXPECT_EQ(*obj.classId, 16384u);
    ASSERT_TRUE(obj.hasType);
    EXPECT_EQ(obj.elements.at(0).kind, TDNotationKind::kNull);
    TDNotationNode const visa = Read("Refnum 14 class null");
    EXPECT_TRUE(visa.nullClass);
    EXPECT_FALSE(visa.className);
    TDNotationNode const net = Read("Refnum 24 assembly corelib class \"System.Object\"");
    EXPECT_TRUE(net.coreLibraryAssembly);
    EXPECT_EQ(net.className.value_or(""), "System.Object");
    // The fallback "-" differs from the expected text, so a kind that was never read fails the
    // comparison.
    TDNotationNode const ud = Read("Refnum 21 kind \"DIDOZ\" class \"Task\"");
    EXPECT_EQ(ud.userKind.value_or("-"), "DIDOZ");
    EXPECT_TRUE(Read("Refnum 7 interface null").noInterface);
    EXPECT_TRUE(Read("Tag 5 class null").nullClass);
    // After the C++ literal is unescaped the reader sees \"hi\" and \\, and must turn them into
    // plain quotes and a single backslash.
    EXPECT_EQ(Read("String \"say \\\"hi\\\" \\\\ now\"").name.value_or(""), "say \"hi\" \\ now");
}

TEST(TDNotationReaderTest, JoinsContinuationLinesAndSkipsComments) {
    char const text[] =
        "// heading\n"
        "section First\n"
        "0: Cluster {Int32,\n"
        "// between\n"
        "    Int16,\n"
        "\tBoolean}\n"
        "\n"
        "2: Void\r\n"
        "section Second\n"
        "0: Int8\n";
    std::vector<TDNotationSection> sections;
    TDNotationError error;
    ASSERT_TRUE(ReadTDNotationSections(text, &sections, &error)) << error.line << ": " << error.message;
    ASSERT_EQ(sections.size(), 2u);
    EXPECT_EQ(sections[0].name, "First");
    EXPECT_EQ(sections[0].line, 2);
    ASSERT_EQ(sections[0].entries.size(), 2u);
    EXPECT_EQ(sections[0].entries[0].line, 3);
    EXPECT_EQ(sections[0].entries[0].type.elements.size(), 3u);
    // An element keeps the line it was written on, not the line where its entry began.
    EXPECT_EQ(sections[0].entries[0].type.elements[2].line, 6);
    // Entry numbers may skip, so position 1 in the vector holds entry 2.
    EXPECT_EQ(sections[0].entries[1].number, 2);
    EXPECT_EQ(sections[1].entries.at(0).type.word, "Int8");

    TDNotationSection second;
    ASSERT_TRUE(ReadTDNotationSection(text, "Second", &second, &error));
    // The line is counted from the start of the whole text even when just one section is asked
    // for.
    EXPECT_EQ(second.line, 9);
    EXPECT_EQ(second.entries.size(), 1u);
    TDNotationSection none;
    ASSERT_TRUE(ReadTDNotationSection(text, "Third", &none, &error));
    EXPECT_EQ(none.line, 0);
    EXPECT_TRUE(none.entries.empty());
}

TEST(TDNotationReaderTest, NamesTheLineOfBadText) {
    struct Case {
        char const* text;
        int32_t line;
        char const* message;
    };
    Case const cases[] = {
        {"section S\n0: Int33\n", 2, "unknown word 'Int33'"},
        {"section S\n0: Void\n1: Cluster {Int32,\n  Int16\n", 4, "expected '}' at the end of the line"},
        {"section S\n0: Void extra\n", 2, "the entry ends here, not 'extra'"},
        {"section S\n0: Int32 \"\"\n", 2, "a name is not empty"},
        {"section S\n0: String \"open\n", 2, "string without its closing quote"},
        {"section S\n0: String \"a\\n\"\n", 2, "bad escape in a string"},
        {"section S\n0: Int32 ?\n", 2, "unexpected character '?'"},
        {"section S\n0 Int32\n", 2, "expected ':', not 'Int32'"},
        {"section S\n-1: Int32\n", 2, "number out of range"},
        {"section S\n0: Array(1) Int32\n", 2, "expected 'of', not 'Int32'"},
        {"section S\n0: FloatExt units {(2 -1)}\n", 2, "expected ','"},
        {"section S\n0: Refnum 7 interface \"I\"\n", 2, "expected 'null'"},
        {"section S\n0: Int16 units {(1, 99999)}\n", 2, "number out of range"},
        {"section S\n0: Array(99999999999) of Void\n", 2, "number out of range"},
        {"  0: Void\n", 1, "continuation line without an entry above it"},
        {"0: Void\n", 1, "an entry before the first section"},
        {"section\n", 1, "expected a word at the end of the line"},
    };
    for (Case const& c : cases) {
        std::vector<TDNotationSection> sections;
        TDNotationError error;
        EXPECT_FALSE(ReadTDNotationSections(c.text, &sections, &error)) << c.text;
        EXPECT_EQ(error.line, c.line) << c.text;
        // The message need only contain the expected text, so a row may give just the part that
        // matters.
        EXPECT_NE(error.message.find(c.message), std::string::npos) << c.text << " gives: " << error.message;
    }
}

TEST(TDNotationReaderTest, RefusesNestingBeyondAnyTable) {
    std::string deep;
    // Two hundred arrays inside one another must be refused with a message. The exact depth limit
    // is not fixed by this test.
    for (int i = 0; i < 200; ++i)
        deep += "Array(1) of ";
    deep += "Void";
    TDNotationNode node;
    TDNotationError error;
    EXPECT_FALSE(ReadTDNotationType(deep, &node, &error));
    EXPECT_EQ(error.message, "types nested too deeply");
    EXPECT_FALSE(ReadTDNotationType("", &node, &error));
    EXPECT_FALSE(ReadTDNotationType("Void\nVoid", &node, &error));
    EXPECT_EQ(error.line, 2);
}

}  // namespace ZB_FILE_LOCAL
