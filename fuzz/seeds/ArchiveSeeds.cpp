// Seeds of the archive readers: directories, zero-suppressed packings and
// archives to edit.
#include <cstdint>
#include <cstring>
#include <vector>

#include "SeedCorpus.h"
#include "editor/archive/ArchiveBytes.h"
#include "manager/memory/MemoryManager.h"
#include "panel/formats/ZCompress.h"

void WriteArchiveSeeds(SeedCorpus& corpus) {
    using archivetest::Code;
    using archivetest::Directory;
    using archivetest::Packed;
    std::vector<archivetest::Entry> const members{{1, Code("ZBIN"), "Main.vi", 0x10, 0x08208000, 3800000000u},
                                                  {2, Code("ZBCC"), "knob.ctl"},
                                                  {3, Code("TEXT"), "", 0x90},
                                                  {4, Code("ZBIN"), "sub.vi"}};
    corpus.Add("ArchiveDirFuzz", "four", Directory(members));
    // The four members stay as they are while the directory is told to state 40.
    corpus.Add("ArchiveDirFuzz", "count-too-large", Directory(members, 2, 40));
    corpus.Add("ArchiveDirFuzz", "new", Directory({{0, 0, ""}}, 2, 0));
    corpus.Add("ArchiveDirFuzz", "header-only", Directory({}, 2, 1));
    corpus.Add("ArchivePackingFuzz", "example", Packed({0, 5, 0, 0, 7, 0, 0, 0}));
    // Nine bytes, one more than a group of eight, so the last group is a partial one.
    corpus.Add("ArchivePackingFuzz", "nine", Packed({1, 0, 2, 0, 3, 0, 4, 0, 9}));
    corpus.Add("ArchivePackingFuzz", "empty", Packed({}));
    Bytes text(300);
    // Every fifth byte is zero, and so is byte 256, where the cast to eight bits wraps; the rest
    // are nonzero.
    for (size_t i = 0; i < text.size(); ++i)
        text[i] = i % 5 ? uint8_t(i) : 0;
    corpus.Add("ArchivePackingFuzz", "text", Packed(text));
    Bytes cut = Packed(text);
    // The cut is made after packing, so the packed form ends early while its start is intact.
    cut.resize(cut.size() - 3);
    corpus.Add("ArchivePackingFuzz", "short", cut);
    // The same text as a compressed block, which the target also reads.
    UHandle plain = DSNewHandle(static_cast<uint32_t>(text.size()));
    UHandle block = nullptr;
    if (plain) {
        std::memcpy(*plain, text.data(), text.size());
        if (ZCompressDataAtDefaultLevel(plain, &block) == mgNoErr && block) {
            // A copy of the block's bytes, so the seeds below don't depend on the handle, which is
            // disposed of at the end.
            Bytes const compressed(*block, *block + DSGetHandleSize(block));
            corpus.Add("ArchivePackingFuzz", "compressed", compressed);
            // The first byte picks the cap: 1 KiB, then 2 KiB.
            auto member = [&](uint8_t capByte, uint8_t lowSize) {
                Bytes b{capByte};
                b.insert(b.end(), compressed.begin(), compressed.end());
                // With the cap byte in front, b[4] is the low byte of the block's stated size. The
                // text's 300 bytes are 0x012C, so 0x40 states 320 and 0x20 states 288; zero leaves
                // the size as it was.
                if (lowSize)
                    b[4] = lowSize;
                return b;
            };
            corpus.Add("ZCompDataFuzz", "compressed", member(0, 0));
            corpus.Add("ZCompDataFuzz", "stated-larger", member(1, 0x40));
            corpus.Add("ZCompDataFuzz", "stated-smaller", member(0, 0x20));
            // States 0x1000, or 4096 bytes, against a cap of 1 KiB.
            corpus.Add("ZCompDataFuzz", "above-cap", Bytes{0, 0, 0, 0x10, 0, 0x78, 0x9C, 3, 0});
        }
    }
    DSDisposeHandle(plain);
    DSDisposeHandle(block);

    // An archive to edit: two lengths, the directory, 'PLM2' and 'CPST'.
    auto edited = [](Bytes const& directory, Bytes const& records, Bytes const& names) {
        // Each length is 16 bits, high byte first, so a part must stay below 64 KiB. The 29 bytes
        // of records below give 00 1D. The names get no length and are simply what remains.
        Bytes b = {uint8_t(directory.size() >> 8), uint8_t(directory.size()), uint8_t(records.size() >> 8),
                   uint8_t(records.size())};
        for (Bytes const* part : {&directory, &records, &names})
            b.insert(b.end(), part->begin(), part->end());
        return b;
    };
    Bytes const records = {0, 0, 0, 2, 0, 0, 0x01, 0, 0xFF, 0xFF, 0xFF, 0xFF, 4, 'a', '.', 'v', 'i', 0,
                           0, 0, 0x02, 0, 0xFF, 0xFF, 0xFF, 0xFF, 1, 'b', 0};
    // A four-byte count of two, then each name after its length byte. The names match those inside
    // the records above.
    Bytes const names = {0, 0, 0, 2, 4, 'a', '.', 'v', 'i', 1, 'b'};
    corpus.Add("ArchiveWriteFuzz", "four", edited(Directory(members), records, names));
    corpus.Add("ArchiveWriteFuzz", "new", edited(Directory({{0, 0, ""}}, 2, 0), Bytes(4, 0), Bytes(4, 0)));
    // The directory states too many entries, and the names claim nine but stop after the first
    // length byte.
    corpus.Add("ArchiveWriteFuzz", "count-too-large", edited(Directory(members, 2, 40), records, {0, 0, 0, 9, 1}));
}
