// Seeds of the data-connection URL reader: options of every name and case,
// empty and repeated separators, and resource names of each path form.
#include "SeedCorpus.h"

void WriteSharewireURLSeeds(SeedCorpus& corpus) {
    struct Seed {
        char const* name;
        char const* text;
    } const seeds[] = {
        {"options", "x?maxbytes=1000&foo=1&noblock=true"},
        {"cases", "ni://h/v?MaxPackets=4&DIAG=TRUE&NoBlock=no"},
        {"no-value", "x?maxbytes&&&foo&"},
        {"negative", "x?maxbytes=-5&maxpackets=0"},
        {"huge", "x?maxbytes=99999999999999999999"},
        {"one-component", "item"},
        {"network", "\\\\machine\\lib\\item"},
        {"rooted", "\\lib\\item"},
        {"not-a-path", "\\\\machine\\a\tb"},
        {"mixed", "a/b\\c"},
    };
    for (Seed const& s : seeds)
        corpus.Add("SharewireURLFuzz", s.name, BytesOf(s.text));
}
