// Seeds of the access lists (TCP and VI entries, valid and not) and of the
// class-table look-ups (the telling class ids and selectors, and ids at and
// beyond the class-id map's edges).
#include <cstdint>
#include <string>
#include <vector>

#include "SeedCorpus.h"

namespace {

using Texts = std::vector<std::string>;

// The mode byte comes first, then each text behind a single length byte, which limits a text to
// 255 bytes. {"c+*"} in mode 0 becomes 00 03 'c' '+' '*'; an empty list is the mode byte alone.
Bytes EntriesOf(uint8_t mode, Texts const& texts) {
    Bytes out{mode};
    for (std::string const& t : texts) {
        out.push_back(static_cast<uint8_t>(t.size()));
        out.insert(out.end(), t.begin(), t.end());
    }
    return out;
}

void AccessLists(SeedCorpus& corpus) {
    Texts const tcp[] = {
        {"c+*"}, {"+*", "-10.1.2.*"}, {"+10.0.*", "+1.2.3", "C+x"}, {"+1.2.3.4*", "-256.0.0.1", "+10.0.0.1 "},
        {"+*.lab.local", "-pc1.lab.local"}, {}, {"+", "-", "c+"},
    };
    Texts const vi[] = {
        {"60+Main.vi"}, {"+*", "-secret*"}, {"+/c/app/*.vi", "+/c/app/**"}, {"+", "12", "+a\\*b"}, {},
    };
    int n = 0;
    for (Texts const& t : tcp) {
        corpus.Add("AccessListFuzz", "tcp" + std::to_string(n), EntriesOf(0, t));
        // The same list goes out again in mode 2. Only this second call advances n, so both seeds
        // of a list share its number, as tcp0 and tcp0-paranoid.
        corpus.Add("AccessListFuzz", "tcp" + std::to_string(n++) + "-paranoid", EntriesOf(2, t));
    }
    n = 0;
    for (Texts const& t : vi)
        corpus.Add("AccessListFuzz", "vi" + std::to_string(n++), EntriesOf(1, t));
}

// Shifting from the top byte down gives big-endian bytes on any host: 16505 becomes 00 00 40 79.
void Word(Bytes& out, uint32_t w) {
    for (int shift = 24; shift >= 0; shift -= 8)
        out.push_back(static_cast<uint8_t>(w >> shift));
}

void ClassTable(SeedCorpus& corpus) {
    // Each case is three words, twelve bytes. The ids 16505 and 16506 lie on either side of the
    // map's upper edge, and 0xFFFFFFFB is -5 when read as signed.
    struct Case {
        char const* name;
        uint32_t id;
        uint32_t selector;
        uint32_t other;
    } const cases[] = {
        {"app", 1, 0, 1},          {"vi", 2, 647, 2},          {"poly", 101, 1105, 5},
        {"high", 16384, 0, 125},   {"last", 16505, 2194, 246}, {"edge", 16506, 0x80000000u, 0xFFFFFFFFu},
        {"zero", 0, 0xFFFFFFFFu, 0}, {"unclaimed", 200, 103970816, 3}, {"negative", 0xFFFFFFFBu, 2000, 232},
    };
    Bytes all;
    for (Case const& c : cases) {
        Bytes one;
        Word(one, c.id);
        Word(one, c.selector);
        Word(one, c.other);
        corpus.Add("ClassTableFuzz", c.name, one);
        all.insert(all.end(), one.begin(), one.end());
    }
    // The nine cases end to end, 108 bytes, as one input.
    corpus.Add("ClassTableFuzz", "all", all);
}

}  // namespace

void WriteServerBaseSeeds(SeedCorpus& corpus) {
    AccessLists(corpus);
    ClassTable(corpus);
}
