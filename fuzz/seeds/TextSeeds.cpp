// Seeds of the string lists and of the wildcard matcher.
#include <cstdint>
#include <string>
#include <vector>

#include "SeedCorpus.h"
#include "manager/memory/MemoryManager.h"
#include "manager/text/StringCLStr.h"
#include "manager/text/StringCPStr.h"

namespace {

using Texts = std::vector<std::string>;

// The 255 characters are the most a length byte can count. A longer text would break the CPStr
// builders below: 256 becomes a length of 0.
Texts const kLists[] = {
    {},
    {""},
    {"a"},
    {"one", "two", "three"},
    {"", "x", "", "yz"},
    {std::string(255, 'p'), "tail"},
    {"Zebra", "apple", "Mango", "banana", "apple"},
};

// The list as the engine's own handle holds it, after the index byte the
// targets take last.
Bytes CPStrHandleOf(Texts const& texts) {
    // Starts as null and is passed by address, so the call can set the handle itself.
    CPStrHandle list = nullptr;
    CPStrSetEmptyStrings(&list, 0);
    for (std::string const& t : texts) {
        unsigned char s[256];
        s[0] = static_cast<unsigned char>(t.size());
        // Copies 255 characters at most and adds no terminator, so with the length byte the buffer
        // of 256 is just enough.
        t.copy(reinterpret_cast<char*>(s + 1), 255);
        CPStrInsertEfficient(list, s, INT32_MAX, 1);
    }
    return TakeHandleBytes(reinterpret_cast<UHandle>(list));
}

// Takes the same length-prefixed texts as CPStrHandleOf, but through CPStrList and its Flatten, so
// the seed holds the written form and not the memory of a handle.
Bytes CPStrFlatOf(Texts const& texts) {
    CPStrList list;
    for (std::string const& t : texts) {
        unsigned char s[256];
        s[0] = static_cast<unsigned char>(t.size());
        t.copy(reinterpret_cast<char*>(s + 1), 255);
        list.Insert(s, -1);
    }
    SeedWriter w;
    list.Flatten(&*w);
    return w.Take();
}

// Builds the list in a handle that at first has room for the count alone; CLStrInsert adds the
// strings behind it. raw and list are the same handle under two types. The count must be zeroed
// before the loop, which reads it as the place to insert.
Bytes CLStrHandleOf(Texts const& texts) {
    UHandle raw = DSNewHandle(sizeof(int32_t));
    CLStrHandle list = reinterpret_cast<CLStrHandle>(raw);
    (*list)->cnt = 0;
    for (std::string const& t : texts) {
        // A string here is a 4-byte count in the machine's own order and then the characters, so
        // "one" takes 7 bytes and an empty text 4.
        std::vector<unsigned char> s(4 + t.size());
        int32_t const n = static_cast<int32_t>(t.size());
        std::copy(reinterpret_cast<unsigned char const*>(&n), reinterpret_cast<unsigned char const*>(&n) + 4,
                  s.begin());
        std::copy(t.begin(), t.end(), s.begin() + 4);
        // Inserting at the current count appends. The count is read through the handle each time,
        // as the insertion before has changed it.
        CLStrInsert(list, reinterpret_cast<LStr const*>(s.data()), (*list)->cnt, 1);
    }
    return TakeHandleBytes(raw);
}

void StringLists(SeedCorpus& corpus) {
    int n = 0;
    for (Texts const& texts : kLists) {
        std::string const name = "list" + std::to_string(n++);
        // The longest list has five entries, so 200 lies past the end of every one, while 0 and 1
        // fall inside or outside depending on the list. The byte goes last, behind the list.
        for (uint8_t pick : {uint8_t{0}, uint8_t{1}, uint8_t{200}}) {
            std::string const picked = name + "-at" + std::to_string(pick);
            corpus.Add("CPStrListFuzz", picked + "-flat", Concat({CPStrFlatOf(texts), {pick}}));
            corpus.Add("CPStrListFuzz", picked + "-handle", Concat({CPStrHandleOf(texts), {pick}}));
            corpus.Add("CLStrListFuzz", picked, Concat({CLStrHandleOf(texts), {pick}}));
        }
    }
}

// A pattern and a name behind the byte that splits them (the top bit stops
// matches at "/").
void Wildcards(SeedCorpus& corpus) {
    struct Case {
        char const* pattern;
        char const* name;
    } const cases[] = {
        {"*.vi", "Main.VI"}, {"a?c", "abc"}, {"**/x", "d/e/x"}, {"*/x", "d/e/x"}, {"\\*", "*"},
        {"a\\", "a\\"}, {"", ""}, {"*", ""}, {"?*?", "ab"}, {"*a*b", "xxaxxb"},
    };
    int n = 0;
    for (Case const& c : cases) {
        Bytes const body = Concat({BytesOf(c.pattern), BytesOf(c.name)});
        // The length of the pattern is where the name begins in body: "*.vi" gives 4, and 0x84
        // with the slash bit. A pattern must stay below 128 characters to leave that bit free.
        uint8_t const split = static_cast<uint8_t>(std::string(c.pattern).size());
        corpus.Add("WildcardMatchFuzz", "match" + std::to_string(n), {split}, body);
        corpus.Add("WildcardMatchFuzz", "match" + std::to_string(n) + "-slash", {uint8_t(split | 0x80)}, body);
        ++n;
    }
}

// Resource names: numbered duplicates, remote names and search patterns.
void VisaNames(SeedCorpus& corpus) {
    // 2147483648 is one more than a signed 32-bit number can hold.
    char const* const names[] = {
        "ASRL1::INSTR", "ASRL1::INSTR (1)", "GPIB0::5::INSTR (12)", "x (0)", "x (01)", "x (2147483648)",
        "VISA://host/GPIB0::5::INSTR", "visa://h", "visa:/", "?*", "", " ()", "a (1) (2)",
    };
    int n = 0;
    for (char const* name : names)
        corpus.Add("VisaNameFuzz", "name" + std::to_string(n++), BytesOf(name));
}

// GPIB address and command texts: boards, secondaries, each command name.
void GpibTexts(SeedCorpus& corpus) {
    // 65541 is 65536 + 5, so cut to 16 bits it would pass for address 5.
    char const* const addresses[] = {"5", "0:5", "1:5+3", "31", "32", "5+31", "1000:5", "5x", "1:2:3", "65541"};
    int n = 0;
    for (char const* text : addresses)
        corpus.Add("GpibAddressFuzz", "address" + std::to_string(n++), BytesOf(text));
    char const* const commands[] = {"0: sre 1", "cac 0", "cmd ?*IDN", "cmd", "rsv A", "ppc B 3+2", "loc",
                                    "loc 5", "off", "pct 12+31", "llo", "1000: sic", "12 ist 1", "xyz"};
    // The commands go to another target under another prefix, so their numbers start again at 0.
    n = 0;
    for (char const* text : commands)
        corpus.Add("GpibCommandFuzz", "command" + std::to_string(n++), BytesOf(text));
}

}  // namespace

void WriteTextSeeds(SeedCorpus& corpus) {
    StringLists(corpus);
    Wildcards(corpus);
    VisaNames(corpus);
    GpibTexts(corpus);
}
