// Seeds of the in-memory linker: 32-bit big-endian PowerPC relocatable
// images with text, data, zero-filled and common storage, absolute and
// undefined symbols and every relocation the linker applies, for both
// entry styles of the external-code header; and patches laid over the
// target's own image.
#include <cstdint>
#include <string>
#include <vector>

#include "SeedCorpus.h"
#include "manager/app/ElfTestImage.h"

namespace {

constexpr char kTarget[] = "ElfLinkerFuzz";

// Branches to patch: "b ." with room for a 24-bit displacement.
std::vector<uint8_t> Text(std::size_t words) {
    std::vector<uint8_t> text;
    for (std::size_t i = 0; i < words; ++i)
        text.insert(text.end(), {0x48, 0x00, 0x00, 0x00});
    return text;
}

struct Built {
    ElfTestImage image;
    uint32_t text = 0, data = 0, bss = 0;
    uint32_t head = 0, main = 0, common = 0, buffer = 0, absolute = 0;
};

// Text, data holding the header, zero-filled storage, a common and an
// absolute symbol; the version picks the entry the header names.
Built Base(int32_t version) {
    Built b;
    b.text = b.image.AddText(Text(8));
    std::vector<uint8_t> data = ElfTestImage::HeaderBytes(version);
    data.resize(64, 0);
    b.data = b.image.AddData(data, 8);
    b.bss = b.image.AddSection(ElfTestImage::kNoBits, ElfTestImage::kAlloc | ElfTestImage::kWrite, 16, {}, 48);
    b.head = b.image.AddSymbol("ZBSBHead", 0, 52, static_cast<uint16_t>(b.data));
    b.main = b.image.AddSymbol(version >= 4 ? "gZBExtCodeDispatchTable" : "ZBSBMain", 0, 32,
                               static_cast<uint16_t>(version >= 4 ? b.data : b.text));
    if (version >= 4)
        b.image.AddSymbol("ZBSBMain", 0, 32, static_cast<uint16_t>(b.text));
    b.common = b.image.AddSymbol("shared", 8, 16, ElfTestImage::kCommon);
    b.buffer = b.image.AddSymbol("buffer", 8, 16, static_cast<uint16_t>(b.bss));
    b.absolute = b.image.AddSymbol("fixed", 0x1234, 0, ElfTestImage::kAbs);
    return b;
}

// Every relocation the linker applies, in text and in data.
void EveryRelocation(Built& b) {
    b.image.AddRela(b.text, 0, b.main, R_PPC_REL24, 4);
    b.image.AddRela(b.text, 4, b.main, R_PPC_LOCAL24PC, 0);
    b.image.AddRela(b.text, 8, b.buffer, R_PPC_REL32, 0);
    b.image.AddRela(b.text, 14, b.common, R_PPC_ADDR16_LO, 2);
    b.image.AddRela(b.text, 18, b.common, R_PPC_ADDR16_HI, 0);
    b.image.AddRela(b.text, 22, b.common, R_PPC_ADDR16_HA, 0x8000);
    b.image.AddRela(b.data, 52, b.buffer, R_PPC_ADDR32, 4);
    b.image.AddRela(b.data, 56, b.absolute, R_PPC_UADDR32, 0);
    b.image.AddRela(b.data, 60, 0, R_PPC_ADDR32, 7);
}

void Add(SeedCorpus& corpus, std::string const& name, std::vector<uint8_t> const& image, bool allowUndefined) {
    Bytes seed = Concat({{0}, image});
    if (allowUndefined)
        seed.push_back(1);
    corpus.Add(kTarget, name, seed);
}

}  // namespace

void WriteElfSeeds(SeedCorpus& corpus) {
    for (int32_t version : {3, 4}) {
        Built b = Base(version);
        EveryRelocation(b);
        Add(corpus, "every-relocation-v" + std::to_string(version), b.image.Build(), false);
    }
    {
        Built b = Base(3);
        uint32_t const known = b.image.AddSymbol("memcpy", 0, 0, 0);
        uint32_t const unknown = b.image.AddSymbol("zbNoSuchRoutine", 0, 0, 0);
        b.image.AddRela(b.text, 0, known, R_PPC_REL24, 0);
        b.image.AddRela(b.data, 52, unknown, R_PPC_ADDR32, 0);
        std::vector<uint8_t> const image = b.image.Build();
        Add(corpus, "undefined-symbols", image, false);
        Add(corpus, "undefined-symbols-allowed", image, true);
    }
    {
        // Relocations the linker refuses: a type it does not apply, an offset
        // outside the section, a symbol past the table, a branch too far.
        Built b = Base(3);
        b.image.AddRela(b.text, 0, b.main, R_PPC_ADDR24, 0);
        b.image.AddRela(b.text, 30, b.main, R_PPC_ADDR32, 0);
        b.image.AddRela(b.text, 4, 99, R_PPC_ADDR32, 0);
        b.image.AddRela(b.text, 8, b.absolute, R_PPC_REL24, 0x7FFFFFF0);
        Add(corpus, "refused-relocations", b.image.Build(), false);
    }
    {
        // A section that is not loaded, with relocations of its own.
        Built b = Base(3);
        uint32_t const debug = b.image.AddSection(ElfTestImage::kProgBits, 0, 1, std::vector<uint8_t>(16, 0));
        b.image.AddRela(debug, 0, b.main, R_PPC_ADDR32, 0);
        Add(corpus, "unloaded-section", b.image.Build(), false);
    }
    {
        ElfTestImage image;
        uint32_t const text = image.AddText(Text(2));
        image.AddSymbol("ZBSBMain", 0, 8, static_cast<uint16_t>(text));
        Add(corpus, "without-header", image.Build(), false);
    }
    // Patches over the target's image: the section count, the flags, the
    // file type and the machine.
    corpus.Add(kTarget, "patch-section-count", {1, 0, 48, 0, 0});
    corpus.Add(kTarget, "patch-flags", {1, 0, 36, 0, 0, 0, 0});
    corpus.Add(kTarget, "patch-type", {1, 0, 16, 0, 2});
    corpus.Add(kTarget, "patch-machine", {1, 0, 18, 0, 3});
}
