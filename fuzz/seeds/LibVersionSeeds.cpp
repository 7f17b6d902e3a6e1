// Seeds of the library version: texts whole, short, wide and cut at 255
// bytes, and flattened words.
#include <string>

#include "SeedCorpus.h"

void WriteLibVersionSeeds(SeedCorpus& corpus) {
    int n = 0;
    std::string const texts[] = {"2.1.0.7", "70000.1.2.3", "5.6", "", "junk", "1.2.3.4.5", "-1.2.3.4",
                                 std::string(255, ' ') + "1.2.3.4", "4294967295.0.0.65536"};
    for (std::string const& text : texts)
        corpus.Add("LibVersionFuzz", "text-" + std::to_string(n++), BytesOf(text));
    corpus.Add("LibVersionFuzz", "words", Bytes{0, 1, 0, 2, 0, 3, 0xFF, 0xFF});
    corpus.Add("LibVersionFuzz", "short-words", Bytes{0, 1, 0, 2, 0, 3, 0});
}
