// Seeds of the application's own resources: built-application trailers and
// version resources.
#include <cstdint>

#include "SeedCorpus.h"
#include "editor/appres/BuiltAppTrailer.h"
#include "editor/appres/VersionCheck.h"

namespace {

// AppMagicToStd converts the record in place before its bytes are copied, so the seed holds the
// converted form. The lead filler bytes come first, which leaves the record at the very end.
Bytes Trailer(uint32_t magic, uint32_t version, uint32_t flags, size_t lead) {
    Bytes b(lead, 0x7F);
    AppMagicRec rec{magic, version, flags, 0};
    AppMagicToStd(&rec);
    auto const* p = reinterpret_cast<uint8_t const*>(&rec);
    b.insert(b.end(), p, p + sizeof rec);
    return b;
}

// The word and the low 16 bits of language go in high byte first: 33 becomes 00 21, -1 becomes FF
// FF. The name is copied as given, so the caller supplies its length byte, true or not.
Bytes Vers(uint32_t word, int32_t language, Bytes const& name) {
    Bytes b{uint8_t(word >> 24), uint8_t(word >> 16), uint8_t(word >> 8), uint8_t(word), uint8_t(language >> 8),
            uint8_t(language)};
    for (uint8_t c : name)
        b.push_back(c);
    return b;
}

}  // namespace

void WriteAppResSeeds(SeedCorpus& corpus) {
    corpus.Add("AppTrailerFuzz", "bound", Trailer(kAppTrailerMagic, kAppTrailerVersion, 0x9, 32));
    corpus.Add("AppTrailerFuzz", "plain", Trailer(kAppTrailerMagic, kAppTrailerVersion, 0x0, 0));
    corpus.Add("AppTrailerFuzz", "version-3", Trailer(kAppTrailerMagic, 3, 0x1, 4));
    corpus.Add("AppTrailerFuzz", "short", Bytes(10, 0x41));
    corpus.Add("VersResFuzz", "engine", Vers(kZBEngineVersion, 0, {5, '8', '.', '2', '.', '0'}));
    corpus.Add("VersResFuzz", "language", Vers(0, 33, {5, 'z', 'h', '-', 'c', 'n'}));
    corpus.Add("VersResFuzz", "name-too-long", Vers(0, -1, {200, 'a'}));
    // Ends after the six fixed bytes, without even a length byte.
    corpus.Add("VersResFuzz", "no-name", Vers(kZBEngineVersion, 3, {}));
}
