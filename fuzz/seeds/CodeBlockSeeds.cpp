// Seeds of the code-block target: blocks of this build's header layout with
// relocation lists of every kind (callback, block-relative over two pages,
// self-relative), a bad kind, a list cut short, an empty list and a code end
// outside the block, for the walk with either site form.
#include <cstdint>
#include <string>

#include "SeedCorpus.h"
#include "exec/code/RelocationListImage.h"

namespace {

constexpr char kTarget[] = "CodeBlockFuzz";
constexpr uint16_t kSite = kCodeHeaderWords * sizeof(CodeWord);

void Add(SeedCorpus& corpus, std::string const& name, CodeBlockImage const& image) {
    for (uint8_t const selector : {0, 1, 2}) {
        size_t const list = image.listOffset;
        corpus.Add(kTarget, name + "-" + std::to_string(selector),
                   {selector, static_cast<uint8_t>(list >> 16), static_cast<uint8_t>(list >> 8),
                    static_cast<uint8_t>(list)},
                   image.bytes);
    }
}

}  // namespace

void WriteCodeBlockSeeds(SeedCorpus& corpus) {
    using List = RelocationListImage;
    List every;
    every.Record(kSite, 445)
        .BlockRelative({{static_cast<uint16_t>(kSite + 16), static_cast<uint16_t>(kSite + 32)}})
        .Record(kSite + 48, List::kSelfRelative)
        .Record(kSite + 64, 856);
    Add(corpus, "every-kind", CodeBlockImage(96, every.Build()));
    Add(corpus, "two-pages", CodeBlockImage(65536 + 64, List().BlockRelative({{kSite}, {16, 40}}).Build()));
    Add(corpus, "bad-kind", CodeBlockImage(32, List().Record(kSite, 857).Record(kSite + 8, -5).Build()));
    Add(corpus, "site-outside", CodeBlockImage(32, List().BlockRelative({{kSite, 0xFFF0}}).Build()));
    Add(corpus, "empty-list", CodeBlockImage(32, List().Build()));
    Add(corpus, "no-list", CodeBlockImage(32, {}));

    CodeBlockImage cut(32, every.Records());
    cut.bytes.resize(cut.listOffset + every.Records().size() - 3);
    Add(corpus, "list-cut", cut);

    CodeBlockImage outside(32, every.Build());
    outside.SetHeader(kCodeEndWord, outside.bytes.size() - sizeof(CodeWord));
    Add(corpus, "end-outside", outside);
    CodeBlockImage unverified(32, every.Build());
    unverified.SetHeader(kCodeVerifierWord, kCodeEndVerifier);
    unverified.SetEnd(kCodeEndVerifierWord, kCodeEntryVerifier);
    Add(corpus, "entry-unverified", unverified);
}
