// Every entry the builders write, printed from its descriptor alone, is the
// data file's line for it, once the line's references to entries are written
// out in full and the facts a descriptor cannot show are put as it holds
// them: a null strict type holds none, a null VISA class is "Instr". An event
// slot prints with the common event record's fields first.
#include <gtest/gtest.h>

#include <map>
#include <string>
#include <string_view>
#include <vector>

#include "typedesc/builtin/TDNotationPrinter.h"
#include "typedesc/builtin/TDTable.h"
#include "typedesc/builtin/TDTableDataText.h"
#include "typedesc/core/descriptor/FlattenedTypeCache.h"
#include "typedesc/support/EngineTDServices.h"

namespace ZB_FILE_LOCAL {

struct Line {
    int32_t number;
    std::string text;
};

// The entries of the section, in file order, each with its continuation
// lines joined by one space.
std::vector<Line> Entries(std::string_view file, std::string_view section) {
    std::vector<Line> entries;
    bool inside = false;
    size_t pos = 0;
    while (pos < file.size()) {
        size_t end = file.find('\n', pos);
        if (end == std::string_view::npos)
            end = file.size();
        std::string_view line = file.substr(pos, end - pos);
        pos = end + 1;
        if (line.empty() || line.substr(0, 2) == "//")
            continue;
        if (line.substr(0, 8) == "section ") {
            inside = line.substr(8) == section;
            continue;
        }
        if (!inside)
            continue;
        if (line[0] == ' ' || line[0] == '\t') {
            entries.back().text += ' ';
            entries.back().text.append(line.substr(line.find_first_not_of(" \t")));
            continue;
        }
        size_t const colon = line.find(": ");
        entries.push_back({std::stoi(std::string(line.substr(0, colon))), std::string(line.substr(colon + 2))});
    }
    return entries;
}

bool IsDigit(char c) {
    return c >= '0' && c <= '9';
}

// The head of a text: its first word, with "(n)" or " n" after it, and
// " enum" or " units" after a numeric word.
size_t HeadEnd(std::string const& text) {
    size_t at = text.find_first_of(" ({[");
    if (at == std::string::npos)
        return text.size();
    if (text[at] == '(')
        return text.find(')', at) + 1;
    if (at + 1 < text.size() && IsDigit(text[at + 1])) {
        at = text.find_first_not_of("0123456789", at + 1);
        return at == std::string::npos ? text.size() : at;
    }
    for (std::string_view attr : {" enum", " units"})
        if (text.compare(at, attr.size(), attr) == 0)
            return at + attr.size();
    return at;
}

// The text of entry k given the name, in place of the name it has.
std::string Renamed(std::string text, std::string const& name) {
    size_t start = 0;
    while (text.compare(start, 8, "typedef ") == 0)
        start = text.find("] of ", start) + 5;
    std::string head = text.substr(start);
    size_t const end = start + HeadEnd(head);
    size_t rest = end;
    if (text.compare(end, 2, " \"") == 0) {
        rest = end + 2;
        while (text[rest] != '"')
            rest += text[rest] == '\\' ? 2 : 1;
        ++rest;
    }
    return text.substr(0, end) + " " + name + text.substr(rest);
}

// "#k" and "#k "name"" written out as entry k's text.
std::string Expanded(std::string const& text, std::map<int32_t, std::string> const& written) {
    std::string out;
    size_t i = 0;
    bool quoted = false;
    while (i < text.size()) {
        char const c = text[i];
        if (quoted || c != '#') {
            if (c == '"' && (i == 0 || text[i - 1] != '\\'))
                quoted = !quoted;
            out += c;
            ++i;
            continue;
        }
        size_t end = i + 1;
        while (end < text.size() && IsDigit(text[end]))
            ++end;
        std::string entry = written.at(std::stoi(text.substr(i + 1, end - i - 1)));
        if (text.compare(end, 2, " \"") == 0) {
            size_t close = end + 2;
            while (text[close] != '"')
                close += text[close] == '\\' ? 2 : 1;
            entry = Renamed(entry, text.substr(end + 1, close - end));
            end = close + 1;
        }
        out += entry;
        i = end;
    }
    return out;
}

// What the descriptor holds of facts written as how it was built.
std::string AsHeld(std::string text) {
    struct Fact {
        std::string_view written;
        std::string_view held;
    };
    for (Fact f : {Fact{" {null}", ""}, {"Refnum 14 class null", "Refnum 14 class \"Instr\""}}) {
        for (size_t at = text.find(f.written); at != std::string::npos; at = text.find(f.written, at))
            text.replace(at, f.written.size(), f.held);
    }
    return text;
}

// An event slot's line, "Cluster {...}" of the fields after the common
// record's, as the slot holds it.
std::string WithEventDFields(std::string const& line) {
    std::string const lead = "Cluster {Int32, Int32, Int32, Int32, Int32, Int32, Int32, Int32, Int32, UInt32, UInt32, Int32";
    std::string const own = line.substr(std::string("Cluster {").size());
    return lead + (own == "}" ? own : ", " + own);
}

class TDTableRoundTripTest : public testing::Test {
protected:
    void SetUp() override {
        CollectUnheldTypes();
        ASSERT_EQ(InitTDTable(), mgNoErr);
    }
    void TearDown() override { DisposeTDTable(); }
    EngineTDServices m_services;
};

TEST_F(TDTableRoundTripTest, EveryEntryPrintsAsItsLine) {
    std::map<int32_t, std::string> written;
    for (char const* section : {"InitTDTable1", "InitTDTable2", "InitTDTable3", "InitTDTable4", "InitTDTable5"}) {
        std::vector<Line> const entries = Entries(TDTableDataText(), section);
        EXPECT_FALSE(entries.empty()) << section;
        for (Line const& line : entries) {
            std::string const expected = AsHeld(Expanded(line.text, written));
            written[line.number] = expected;
            TDNotationPrinter const printed(GetBuiltInTD(line.number));
            EXPECT_TRUE(printed.IsExact()) << line.number << ": " << printed.Text();
            EXPECT_EQ(printed.Text(), expected) << "entry " << line.number;
        }
    }
}

TEST_F(TDTableRoundTripTest, EverySlotPrintsAsItsLineAfterTheEventRecord) {
    std::vector<Line> const slots = Entries(TDTableDataText(), "InitEventTDTable");
    ASSERT_EQ(slots.size(), static_cast<size_t>(kEventTDTableSize));
    for (Line const& line : slots) {
        ASSERT_EQ(line.text.compare(0, 9, "Cluster {"), 0) << line.number;
        TDNotationPrinter const printed(GetBuiltInEventTD(line.number));
        EXPECT_TRUE(printed.IsExact()) << line.number << ": " << printed.Text();
        EXPECT_EQ(printed.Text(), WithEventDFields(line.text)) << "slot " << line.number;
    }
}

TEST(TDTableRoundTripHelpersTest, ExpandsReferencesAndRenames) {
    std::map<int32_t, std::string> const written = {
        {3, "Int32"}, {20, "Cluster {Void}"}, {5, "typedef [\"a\"] of UInt16 enum \"old\" {\"x\"}"},
        {8, "Refnum 8 class 2"}, {9, "Array(1) \"a\" of Int8"}};
    struct Case {
        char const* text;
        char const* expanded;
    };
    for (Case c : {Case{"Array(1) of #20", "Array(1) of Cluster {Void}"},
                   {"Cluster {#3 \"n\", #20 \"m\"}", "Cluster {Int32 \"n\", Cluster \"m\" {Void}}"},
                   {"Cluster {#5 \"new\"}", "Cluster {typedef [\"a\"] of UInt16 enum \"new\" {\"x\"}}"},
                   {"Cluster {#8 \"r\", #9 \"b\"}", "Cluster {Refnum 8 \"r\" class 2, Array(1) \"b\" of Int8}"},
                   {"String \"#3\"", "String \"#3\""}})
        EXPECT_EQ(Expanded(c.text, written), c.expanded) << c.text;
    EXPECT_EQ(AsHeld("Refnum 8 class 1 {null}"), "Refnum 8 class 1");
    EXPECT_EQ(AsHeld("Refnum 14 class null"), "Refnum 14 class \"Instr\"");
    EXPECT_EQ(WithEventDFields("Cluster {}"),
              "Cluster {Int32, Int32, Int32, Int32, Int32, Int32, Int32, Int32, Int32, UInt32, UInt32, Int32}");
    EXPECT_EQ(WithEventDFields("Cluster {Int16}"),
              "Cluster {Int32, Int32, Int32, Int32, Int32, Int32, Int32, Int32, Int32, UInt32, UInt32, Int32, Int16}");
}

}  // namespace ZB_FILE_LOCAL
