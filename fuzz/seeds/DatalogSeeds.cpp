// Seeds of the datalog target: datalogs of int32 and string records as the
// engine lays them out (records in a row, and an index of two leaves under
// a top node), old and newer versions, and copies with their index or
// header spoilt.
#include <cstdint>
#include <string>

#include "SeedCorpus.h"
#include "data/flatten/ZBDataWriter.h"
#include "manager/memory/OutputBuf.h"
#include "typedesc/numeric/TDIntegerHandles.h"
#include "typedesc/string/TDStringHandles.h"

namespace {

constexpr char kTarget[] = "DatalogFuzz";

Bytes BE32(uint32_t v) { return {uint8_t(v >> 24), uint8_t(v >> 16), uint8_t(v >> 8), uint8_t(v)}; }

// Overwrites four bytes and never grows the buffer, so at + 4 must already lie within it.
void Put(Bytes& b, size_t at, uint32_t v) {
    Bytes const w = BE32(v);
    std::copy(w.begin(), w.end(), b.begin() + static_cast<long>(at));
}

// Copies just the bytes written, not the handle's whole size; a null handle gives no bytes.
Bytes TypeBytes(TDR const& td, uint32_t version) {
    HandleOutputBuf buffer(0);
    ZBDataWriter writer(&buffer, version, 0, kBigEndianizer);
    writer.WriteTD(td);
    DSHandle const h = buffer.GetHandle(false);
    return h ? Bytes(*h, *h + buffer.GetBytesWritten()) : Bytes{};
}

// Sixteen bytes in all. The count sits at offset 8 and the root at offset 12, which later code
// patches by number.
Bytes Header(uint32_t version, uint32_t count, uint32_t root) {
    return Concat({BytesOf("DTLG"), BE32(version), BE32(count), BE32(root)});
}

Bytes StringRecord(int32_t i) {
    std::string const s = "r" + std::to_string(i);
    return Concat({BE32(static_cast<uint32_t>(s.size())), BytesOf(s)});
}

// n string records: a leaf, its records, and past 128 a top node and a second leaf.
Bytes StringDatalog(int32_t n, uint32_t version) {
    // The root is zero for now, because the leaf's offset is known only once the type bytes are in
    // place.
    Bytes file = Concat({Header(version, static_cast<uint32_t>(n), 0), TypeBytes(TDRString(), version)});
    size_t const leaf1 = file.size();
    // Room for 128 four-byte offsets; unused slots stay zero.
    file.resize(file.size() + 512, 0);
    Put(file, 12, static_cast<uint32_t>(leaf1));
    size_t leaf = leaf1;
    for (int32_t i = 0; i < n; ++i) {
        // Record 128 no longer fits the first leaf. One resize adds a 512-byte top node and the
        // second leaf right after it, then the root moves to the top node. This happens once, so n
        // must not exceed 256: record 256 would overwrite slot 0 of the second leaf.
        if (i == 128) {
            size_t const top = file.size();
            file.resize(file.size() + 1024, 0);
            leaf = top + 512;
            Put(file, top, static_cast<uint32_t>(leaf1));
            Put(file, top + 4, static_cast<uint32_t>(leaf));
            Put(file, 12, static_cast<uint32_t>(top));
        }
        // Must run before the append, while the file's size is still the record's own offset.
        // Record 129 goes into slot 1 of the second leaf.
        Put(file, leaf + 4 * static_cast<size_t>(i % 128), static_cast<uint32_t>(file.size()));
        Bytes const r = StringRecord(i);
        file.insert(file.end(), r.begin(), r.end());
    }
    return file;
}

}  // namespace

void WriteDatalogSeeds(SeedCorpus& corpus) {
    Bytes const ints = Concat({Header(0x08008000, 3, 0), TypeBytes(TDRInt32(), 0x08008000), BE32(5), BE32(6),
                               BE32(7)});
    corpus.Add(kTarget, "int32", {0}, ints);
    corpus.Add(kTarget, "int32-4x", {8}, ints);
    // Leaves the 5 and half of the 6, while the count still says three.
    corpus.Add(kTarget, "int32-short", {0}, Bytes(ints.begin(), ints.end() - 6));
    // An empty leaf, a partly filled one, and two leaves under a top node.
    for (int32_t n : {0, 3, 130}) {
        Bytes const file = StringDatalog(n, 0x08008000);
        corpus.Add(kTarget, "strings-" + std::to_string(n), {1}, file);
        if (n == 130) {
            Bytes loop = file;
            uint32_t const top = uint32_t{file[12]} << 24 | uint32_t{file[13]} << 16 | uint32_t{file[14]} << 8 | file[15];
            // The top node's first entry now points back at the node itself instead of the first
            // leaf.
            Put(loop, top, top);
            corpus.Add(kTarget, "strings-cycle", {1}, loop);
            Bytes far = file;
            Put(far, 12, 0xFFFFFF00);
            corpus.Add(kTarget, "strings-far-root", {1}, far);
            Bytes many = file;
            // Only the count changes; the index still holds 130 records.
            Put(many, 8, 0x7FFFFFF0);
            corpus.Add(kTarget, "strings-many", {1}, many);
        }
    }
    // 140 records also need the second leaf, here with the type written at the older version too.
    corpus.Add(kTarget, "strings-old", {1}, StringDatalog(140, 0x08002150));
    // Only the header carries the odd version; the type bytes keep the usual one.
    corpus.Add(kTarget, "version-1", {0}, Concat({Header(1, 0, 0), TypeBytes(TDRInt32(), 0x08008000)}));
    corpus.Add(kTarget, "version-newer", {0}, Concat({Header(0x09000000, 0, 0), TypeBytes(TDRInt32(), 0x08008000)}));
    corpus.Add(kTarget, "not-a-datalog", {0}, BytesOf("DTLX\0\0\0\0"));
}
