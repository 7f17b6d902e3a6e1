// Seeds of the write-status reader: the library's acknowledgement, begin and
// end messages, with ids at the limits and the faults a message can carry.
#include <string>

#include "SeedCorpus.h"

void WriteWriteStatusSeeds(SeedCorpus& corpus) {
    struct Seed {
        char const* name;
        uint8_t prefix;  // 0 ack, 1 begin, 2 end
        char const* text;
    } const seeds[] = {
        {"ack", 0, "Write ack: 7"},
        {"begin", 1, "Write begin: 7"},
        {"end", 2, "Write end: 7\n"},
        {"embedded", 1, "queue 3; Write begin: 12 of 40"},
        {"largest", 0, "Write ack: 4294967295"},
        {"too-large", 0, "Write ack: 4294967296"},
        {"trailing", 0, "Write ack: 12x"},
        {"empty-id", 2, "Write end: "},
        {"twice", 0, "Write ack: x Write ack: 5"},
    };
    for (Seed const& s : seeds)
        corpus.Add("WriteStatusTextFuzz", s.name, {s.prefix}, BytesOf(s.text));
}
