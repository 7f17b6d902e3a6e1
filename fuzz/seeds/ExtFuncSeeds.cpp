// Seeds of the external functions' linker names and library names.
#include <string>

#include "SeedCorpus.h"

void WriteExtFuncSeeds(SeedCorpus& corpus) {
    struct {
        char const* name;
        std::string text;
    } const seeds[] = {
        {"c-call", "lib.so:Add:C"},
        {"other-call", "lib.so:Add:D"},
        {"wildcard-c", "drv.*:Open:E"},
        {"wildcard-other", "drv.dll:Open:F"},
        {"colon-in-function", "a:b:c:C"},
        {"no-colon", "lib.so"},
        {"colon-too-late", "lib.so::C"},
        {"framework", "x.framework"},
        {"target-module", "x.OUT"},
        {"longest", std::string(250, 'a') + ".dll"},
        {"too-long", std::string(252, 'a') + ".*"},
        {"dot-first", ".so"},
        {"empty", ""},
    };
    for (auto const& s : seeds)
        corpus.Add("ExtFuncLinkerNameFuzz", s.name, BytesOf(s.text));
}
