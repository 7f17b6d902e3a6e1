// Seeds of the locator's name handling: names found in the tree, in other
// case, below a library, in each searched folder, and names that try to leave the searched folder.
#include <string>

#include "SeedCorpus.h"

void WriteLocatorNameSeeds(SeedCorpus& corpus) {
    int n = 0;
    std::string const texts[] = {"Sub.vi", "sub.VI", "Deep.vi", "lib.lvlib:Sub.vi", "Missing.vi", "../secret.vi",
                                   "..", ".", "deep/Deep.vi", "in:..:secret.vi", std::string("a\0b.vi", 6), "*",
                                   "two.vi", "Flat.vi", "FLAT.VI", "lib.lvlib:Flat.vi", "up", "lib.lvlib:"};
    for (std::string const& text : texts)
        corpus.Add("LocatorNameFuzz", "name-" + std::to_string(n++), BytesOf(text));
}
