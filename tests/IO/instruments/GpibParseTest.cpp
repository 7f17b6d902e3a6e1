// GPIB texts from VIs: address strings, miscellaneous command strings and
// address words, case by case.
#include <gtest/gtest.h>

#include <string>

#include "IO/instruments/GpibParse.h"
#include "support/LStrTestSupport.h"
#include "support/MemoryTestSupport.h"

namespace ZB_FILE_LOCAL {

using GpibParseTest = MemoryTest;

// The address word holds the primary address in its low byte. A secondary address goes into the
// high byte with 0x60 added, and 0xFFFF stands for no address. For "5+3" that is 0x60 + 3 = 0x63
// above 0x05, so 0x6305.
struct AddressCase {
    char const* text;
    int32_t board;
    uint16_t address;
    MgErr error;
};

// Secondary 0 is not the same as no secondary: "7+0" gives 0x6007, while "5" gives plain 5. "31"
// means no address and is no error. Trailing characters report error 30 but keep what was read
// before them, as "5x" and "5+3+1" show, whereas a number out of range leaves the address at
// 0xFFFF.
constexpr AddressCase kAddresses[] = {
    {"5", 0, 5, 0},
    {"0:5", 0, 5, 0},
    {"1:5+3", 1, 0x6305, 0},
    {"7+0", 0, 0x6007, 0},
    {"30+30", 0, 0x7E1E, 0},
    {"31", 0, 0xFFFF, 0},
    {"32", 0, 0xFFFF, 30},
    {"5+31", 0, 0xFFFF, 30},
    {"1000:5", 0, 0xFFFF, 30},
    {"999:5", 999, 5, 0},
    {"5x", 0, 5, 30},
    {"1:2:3", 1, 2, 30},
    {"5+3+1", 0, 0x6305, 30},
    {"5+40x", 0, 0xFFFF, 30},
    // A number past 16 bits stays out of range instead of wrapping to 5.
    {"65541", 0, 0xFFFF, 30},
    {"1:5+65539", 1, 0xFFFF, 30},
};

TEST_F(GpibParseTest, AddressStringsFollowTheGrammar) {
    for (AddressCase const& c : kAddresses) {
        LStrHolder const text = HeldLStr(c.text);
        int32_t board = -1;
        uint16_t address = 0;
        MgErr error = -1;
        // The return value stays mgNoErr even for a malformed text; the verdict on the text comes
        // through the error output.
        EXPECT_EQ(ParseAddressString(text.get(), &board, &address, &error), mgNoErr);
        EXPECT_EQ(board, c.board) << c.text;
        EXPECT_EQ(address, c.address) << c.text;
        EXPECT_EQ(error, c.error) << c.text;
    }
}

// Null and empty texts both count as "no address": board 0, address 0xFFFF and no error.
TEST_F(GpibParseTest, AnEmptyOrMissingAddressStringLeavesTheStartValues) {
    int32_t board = -1;
    uint16_t address = 0;
    MgErr error = -1;
    EXPECT_EQ(ParseAddressString(nullptr, &board, &address, &error), mgNoErr);
    EXPECT_EQ(board, 0);
    EXPECT_EQ(address, 0xFFFF);
    EXPECT_EQ(error, 0);
    LStrHolder const empty = HeldLStr("");
    EXPECT_EQ(ParseAddressString(empty.get(), &board, &address, &error), mgNoErr);
    EXPECT_EQ(address, 0xFFFF);
    // The outputs may be null, so a caller can leave out those it has no use for.
    EXPECT_EQ(ParseAddressString(empty.get(), nullptr, nullptr, nullptr), mgNoErr);
}

// The command is the index of the name in gMiscNames, or 16 when no name was recognised. The
// address is 0xFFFF unless the text supplies a valid one.
struct CommandCase {
    char const* text;
    int32_t board;
    int32_t command;
    uint16_t address;
    int32_t value;
    MgErr error;
};

// Error 39 is a bad board prefix: "1000:" is out of range and "12 sre 1" lacks the colon. Error 38
// is an unknown name or a missing or unusable argument, and error 30 a number out of range inside
// an address. What was recognised before the error is kept: "ppc B" fails with 38 but still
// returns command 9 and 'B'. rsv and ppc take the character itself as their value, so "rsv A"
// gives 65.
constexpr CommandCase kCommands[] = {
    {"0: sre 1", 0, 15, 0xFFFF, 1, 0},
    {"  3:\tcac 0", 3, 0, 0xFFFF, 0, 0},
    {"gts1", 0, 3, 0xFFFF, 1, 0},
    {"ist", 0, 4, 0xFFFF, 0, 38},
    {"rsc 2", 0, 12, 0xFFFF, 0, 38},
    {"dma 1", 0, 2, 0xFFFF, 1, 0},
    {"llo", 0, 5, 0xFFFF, 0, 0},
    {"ppu", 0, 10, 0xFFFF, 0, 0},
    {"rpp", 0, 11, 0xFFFF, 0, 0},
    {"sic", 0, 14, 0xFFFF, 0, 0},
    {"loc", 0, 6, 0xFFFF, 0, 0},
    {"loc   ", 0, 6, 0xFFFF, 0, 0},
    {"loc 5", 0, 6, 5, 0, 0},
    {"loc x", 0, 6, 0xFFFF, 0, 38},
    {"off", 0, 7, 0xFFFF, 0, 0},
    {"off 4+2", 0, 7, 0x6204, 0, 0},
    {"pct", 0, 8, 0xFFFF, 0, 38},
    {"pct 31", 0, 8, 0xFFFF, 0, 38},
    {"pct 12", 0, 8, 12, 0, 0},
    {"pct 12+30", 0, 8, 0x7E0C, 0, 0},
    // A secondary above 30 would carry into the word's high bits.
    {"pct 12+31", 0, 8, 0xFFFF, 0, 30},
    {"pct 12+200", 0, 8, 0xFFFF, 0, 30},
    {"off 1+70000", 0, 7, 0xFFFF, 0, 30},
    {"rsv A", 0, 13, 0xFFFF, 'A', 0},
    {"rsv ", 0, 13, 0xFFFF, 0, 38},
    {"rsv", 0, 13, 0xFFFF, 0, 38},
    {"ppc B 3", 0, 9, 3, 'B', 0},
    {"ppc B", 0, 9, 0xFFFF, 'B', 38},
    {"cmd", 0, 1, 0xFFFF, 0, 38},
    {"cmdX", 0, 1, 0xFFFF, 0, 38},
    {"xyz", 0, 16, 0xFFFF, 0, 38},
    {"sr", 0, 16, 0xFFFF, 0, 38},
    {"1000: sre 1", 0, 16, 0xFFFF, 0, 39},
    {"12 sre 1", 0, 16, 0xFFFF, 0, 39},
    {"", 0, 16, 0xFFFF, 0, 38},
};

TEST_F(GpibParseTest, CommandStringsFollowTheirArguments) {
    for (CommandCase const& c : kCommands) {
        LStrHolder const text = HeldLStr(c.text);
        // The outputs start with values that no row expects, so each check proves that the parser
        // wrote them, also on its error paths.
        int32_t board = -1, command = -1, value = -1, length = -1;
        uint16_t address = 0;
        char const* data = "x";
        MgErr error = -1;
        EXPECT_EQ(ParseMiscString(text.get(), &board, &command, &address, &value, &data, &length, &error), mgNoErr);
        EXPECT_EQ(board, c.board) << c.text;
        EXPECT_EQ(command, c.command) << c.text;
        EXPECT_EQ(address, c.address) << c.text;
        EXPECT_EQ(value, c.value) << c.text;
        EXPECT_EQ(error, c.error) << c.text;
        EXPECT_EQ(data, nullptr) << c.text;
        EXPECT_EQ(length, 0) << c.text;
    }
}

TEST_F(GpibParseTest, TheCommandCmdCarriesTheRestOfTheTextAsData) {
    std::string const text = "2: cmd ?\x01 A";
    GpibCommandText const parsed = ParseGpibCommand(text.data(), text.size());
    EXPECT_EQ(parsed.error, 0);
    EXPECT_EQ(parsed.board, 2);
    EXPECT_EQ(parsed.command, 1);
    // The data pointer points into the caller's text and is no copy, so the text has to outlive
    // the result. The data begins after "2: cmd ", which is 7 characters long.
    EXPECT_EQ(parsed.data, text.data() + 7);
    EXPECT_EQ(std::string(parsed.data, parsed.length), "?\x01 A");
    // The space after the name decides: "cmd " is valid with no data, while "cmd" alone is error
    // 38 in the table above.
    GpibCommandText const empty = ParseGpibCommand("cmd ", 4);
    EXPECT_EQ(empty.error, 0);
    EXPECT_EQ(empty.length, 0);
    EXPECT_EQ(ParseMiscString(nullptr, nullptr, nullptr, nullptr, nullptr, nullptr, nullptr, nullptr), mgNoErr);
}

// The parser returns these positions as command numbers, for example 14 for "sic" and 15 for
// "sre", so changing the order of the table changes what the parser returns.
TEST_F(GpibParseTest, TheSixteenCommandNamesHaveTheirIndexes) {
    char const* const names[] = {"cac", "cmd", "dma", "gts", "ist", "llo", "loc", "off",
                                 "pct", "ppc", "ppu", "rpp", "rsc", "rsv", "sic", "sre"};
    for (int32_t i = 0; i < kGpibMiscCount; ++i)
        EXPECT_STREQ(gMiscNames[i], names[i]);
}

struct WordCase {
    uint32_t primary;
    uint32_t secondary;
    uint16_t address;
    MgErr error;
};

// As an input, 31 stands for "none". A secondary without a primary (31, 5) is refused. A bad
// secondary still leaves the primary in the word: (5, 40) gives 5 with error 38. 0xFFFFFFFF is -1
// passed as unsigned, and it is refused for its size.
constexpr WordCase kWords[] = {
    {31, 31, 0xFFFF, 0}, {5, 31, 5, 0},       {5, 40, 5, 38},        {5, 3, 0x6305, 0},
    {0, 0, 0x6000, 0},   {32, 31, 0xFFFF, 38}, {31, 5, 0xFFFF, 38},  {0xFFFFFFFF, 0, 0xFFFF, 38},
};

// Unlike ParseAddressString, MakeAddress reports the error as its return value.
TEST_F(GpibParseTest, AddressWordsOfPrimaryAndSecondary) {
    for (WordCase const& c : kWords) {
        uint16_t address = 0;
        EXPECT_EQ(MakeAddress(c.primary, c.secondary, &address), c.error) << c.primary << "/" << c.secondary;
        EXPECT_EQ(address, c.address) << c.primary << "/" << c.secondary;
    }
}

}  // namespace ZB_FILE_LOCAL
