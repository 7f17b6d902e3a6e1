// Seeds of the binary flattened-data reader's targets: variants flattened
// at every reader version (nested to the nesting limit and past it, and
// holding the data target's data), descriptors in both forms and orders
// (alone, edited where the reader refuses, and followed by a datum), and
// the data of the data target's descriptors, each written by the engine's
// writer.
#include <cstring>
#include <string>
#include <vector>

#include "SeedCorpus.h"
#include "ZBDataReaderFuzzSupport.h"
#include "data/core/DefaultData.h"
#include "data/flatten/ZBDataWriter.h"
#include "data/flatten/ZbVariantFlatten.h"
#include "data/variant/ZbVariant.h"
#include "editor/shell/TagDataTable.h"
#include "manager/text/StringLStr.h"
#include "manager/text/ZBSubString.h"
#include "typedesc/core/flat/TDNesting.h"

namespace {

// Runs the callback on a writer over a fresh buffer and returns what it wrote, or no bytes when
// the writer reports an error. The callback gets its subject as an untyped pointer, so each caller
// must pass the type that its callback casts back to.
Bytes Written(uint32_t version, Endianizer const& order, void (*write)(ZBDataWriter&, void const*),
              void const* what) {
    HandleOutputBuf out(0);
    {
        // The writer holds a pointer to out, so the inner scope ends it before the handle is taken
        // from the buffer.
        ZBDataWriter writer(&out, version, 0, order);
        write(writer, what);
        if (writer.GetError())
            return {};
    }
    return TakeHandleBytes(out.GetHandle(true));
}

// Variants nested depth deep, the innermost holding an Int32; the first
// element is the innermost.
std::vector<ZbVariantPtr> NestedChain(uint32_t depth) {
    // Built from the inside out: for depth 3, chain[0] holds the Int32, chain[1] holds chain[0]
    // and chain[2] holds chain[1]. Element k is thus k + 1 variants deep. A depth of 0 still gives
    // one element.
    std::vector<ZbVariantPtr> chain;
    int32_t const one = 1;
    chain.emplace_back(NewZbVariant());
    chain.back()->SetContents(&one, TDRInt32(), 1, 0, 0);
    for (uint32_t i = 1; i < depth; ++i) {
        // A variant's datum is a pointer to it, so SetContents needs the address of a pointer
        // variable. It is read before emplace_back, which may move the vector's elements but not
        // the variants they point to.
        ZbVariant* const inner = chain.back().get();
        chain.emplace_back(NewZbVariant());
        chain.back()->SetContents(&inner, DataBuiltInTD(kBuiltInVariant), 1, 0, 0);
    }
    return chain;
}

// A variant holding the default datum of each descriptor of the data target.
std::vector<ZbVariantPtr> DataVariants() {
    std::vector<ZbVariantPtr> out;
    // A descriptor whose default datum cannot be made is left out, so a position in the result
    // need not equal the descriptor's index.
    for (TDR const& td : FuzzedDescriptors()) {
        std::vector<uint8_t> datum(static_cast<size_t>(td.DataSizeCore(0)), 0);
        if (InflateDefDataTDR(td, datum.data()) != mgNoErr)
            continue;
        out.emplace_back(NewZbVariant());
        out.back()->SetContents(datum.data(), td, 1, 0, 0);
        DeflateDataTDR(td, datum.data());
    }
    return out;
}

void Variants(SeedCorpus& corpus) {
    ZbVariantPtr const plain(NewZbVariant());
    ZbVariantPtr const attributed(NewZbVariant());
    ZbVariantPtr const nesting(NewZbVariant());
    int32_t const seven = 7;
    double const half = 0.5;
    attributed->SetContents(&seven, TDRInt32(), 1, 0, 0);
    attributed->SetAttribute(ZBSubString("b"), &half, TDRFloat64(), nullptr, 0);
    attributed->SetAttribute(ZBSubString("a"), &seven, TDRInt32(), nullptr, 0);
    // As in NestedChain, the datum passed is the address of this pointer, not the variant itself.
    ZbVariant* const inner = attributed.get();
    nesting->SetContents(&inner, DataBuiltInTD(kBuiltInVariant), 1, 0, 0);
    // One deeper than the limit, so that one chain serves two seeds: element kMaxNestingDepth - 1
    // is exactly at the limit and the last is one past it.
    std::vector<ZbVariantPtr> const chain = NestedChain(kMaxNestingDepth + 1);
    // The position here becomes the last number of the seed's name: 0 is the null variant, 3 the
    // nested one, 4 the chain at the limit, 5 the one past it, and the data variants start at 6.
    // Inserting an entry renames those after it.
    std::vector<ZbVariant const*> variants = {nullptr, plain.get(), attributed.get(), nesting.get(),
                                              chain[kMaxNestingDepth - 1].get(), chain.back().get()};
    // Keeps the data variants alive while the list above holds plain pointers to them; it must
    // outlast the loops that write them.
    std::vector<ZbVariantPtr> const held = DataVariants();
    for (ZbVariantPtr const& v : held)
        variants.push_back(v.get());
    // Captures nothing, as it must to convert to the plain function pointer that Written takes.
    auto const write = [](ZBDataWriter& w, void const* v) {
        ZbVariantFlattenInternal(static_cast<ZbVariant const*>(v), &w, 0);
    };
    // The selector byte is the index into kReaderVersions, so the version a seed names is the one
    // it was written at.
    for (uint8_t r = 0; r < 4; ++r) {
        for (size_t i = 0; i < variants.size(); ++i)
            corpus.Add("ZbVariantUnflattenFuzz", "variant-" + std::to_string(r) + "-" + std::to_string(i), {r},
                       Written(kReaderVersions[r], kBigEndianizer, write, variants[i]));
    }
    // Saved tagged data tables of two elements at the versions the table target picks.
    TagDataTable table;
    LStrHandle name = nullptr;
    int32_t const tag = 3;
    for (char const* text : {"plain", "attributed"}) {
        // The same handle is refilled on each pass and disposed once after the loop.
        LStrFromPtr(&name, static_cast<int32_t>(std::strlen(text)), text);
        // The first letter picks the variant: "plain" gets the empty one, "attributed" the one
        // with contents and two attributes. Both elements carry the tag 3.
        table.SetElement(name, &tag, text[0] == 'p' ? plain.get() : attributed.get(), nullptr);
    }
    DSDisposeHandle(reinterpret_cast<UHandle>(name));
    auto const saveTable = [](ZBDataWriter& w, void const* t) { static_cast<TagDataTable const*>(t)->Flatten(&w, false); };
    uint32_t const tableVersions[4] = {0x08208002, 0x07002005, 0x06106008, 0x06502010};
    for (uint8_t r = 0; r < 4; ++r)
        corpus.Add("TagDataTableFuzz", "table-" + std::to_string(r), {r},
                   Written(tableVersions[r], kBigEndianizer, saveTable, &table));
}

// Bit 0 of the selector picks the older version and bit 1 little-endian order, so selector 3
// writes the old form in little-endian. Bit 2 is ignored here.
Bytes WrittenTD(uint8_t selector, TDR const& td) {
    auto const write = [](ZBDataWriter& w, void const* t) { w.WriteTD(*static_cast<TDR const*>(t)); };
    uint32_t const version = (selector & 1) ? 0x07108000 : 0x08208002;
    // The cast gives both arms of the conditional one type, so the reference binds to one of the
    // two existing objects.
    Endianizer const& order = (selector & 2) ? static_cast<Endianizer const&>(kLittleEndianizer) : kBigEndianizer;
    return Written(version, order, write, &td);
}

// The last bytes replaced by others.
Bytes WithTail(Bytes bytes, size_t drop, Bytes const& tail) {
    // A drop larger than the input leaves only the tail, instead of letting the unsigned
    // subtraction wrap. An empty tail makes this a plain cut.
    bytes.resize(bytes.size() > drop ? bytes.size() - drop : 0);
    bytes.insert(bytes.end(), tail.begin(), tail.end());
    return bytes;
}

void Descriptors(SeedCorpus& corpus) {
    for (size_t i = 0; i < FuzzedDescriptors().size(); ++i) {
        for (uint8_t selector = 0; selector < 4; ++selector)
            corpus.Add("ZBDataReaderTDFuzz", "td-" + std::to_string(i) + "-" + std::to_string(selector), {selector},
                       WrittenTD(selector, FuzzedDescriptors()[i]));
    }
    // The writer's forms of an Int32 array, then edited: the list's count
    // and index (two words, past the records, cut), and old forms whose
    // size or type word is wrong.
    Bytes const list = WrittenTD(0, FuzzArrayOf({-1}, TDRInt32()));
    // Selector 1 means the older version in big-endian order, so the edits below spell their words
    // high byte first.
    Bytes const old = WrittenTD(1, FuzzArrayOf({-1}, TDRInt32()));
    // Each edit's selector must match the form its bytes were written in: 0 for those made from
    // list, 1 for those made from old. In list the last four bytes are the count and the index, so
    // {0, 2, 0, 1} makes them 2 and 1, while the first four become 2147483647 in "records-many".
    struct Edit {
        char const* name;
        uint8_t selector;
        Bytes bytes;
    } const edits[] = {
        {"none", 0, WrittenTD(0, TDR())},
        {"old-none", 1, WrittenTD(1, TDR())},
        {"listed-none", 0, WithTail(list, 4, {0, 0})},
        {"listed-two", 0, WithTail(list, 4, {0, 2, 0, 1})},
        {"index-past", 0, WithTail(list, 2, {0, 9})},
        {"index-two-words", 0, WithTail(list, 2, {0x80, 0, 0, 1})},
        {"index-cut", 0, WithTail(list, 2, {})},
        {"records-cut", 0, WithTail(list, 8, {})},
        {"records-many", 0, Concat({{0x7F, 0xFF, 0xFF, 0xFF}, Bytes(list.begin() + 4, list.end())})},
        {"old-size-below-four", 1, Concat({{0, 2}, Bytes(old.begin() + 2, old.end())})},
        {"old-cut", 1, WithTail(old, 3, {})},
        {"old-unknown-code", 1, {0, 4, 0, 0xEE}},
        {"old-size-only", 1, {0}},
    };
    for (Edit const& e : edits)
        corpus.Add("ZBDataReaderTDFuzz", e.name, {e.selector}, e.bytes);
    // Bit 2: the default datum of the descriptor follows it.
    auto const write = [](ZBDataWriter& w, void const* p) {
        TDR const& td = *static_cast<TDR const*>(p);
        std::vector<uint8_t> datum(static_cast<size_t>(td.DataSizeCore(0)), 0);
        // The descriptor goes out before the datum is tried, so a descriptor without a default
        // datum still gives a seed, holding the descriptor alone.
        w.WriteTD(td);
        if (InflateDefDataTDR(td, datum.data()) == mgNoErr)
            w.WriteData(td, datum.data(), 1);
        DeflateDataTDR(td, datum.data());
    };
    for (size_t i = 0; i < FuzzedDescriptors().size(); ++i) {
        // 4 is the newer version in big-endian order, 5 the older one, and 6 the newer one in
        // little-endian order.
        for (uint8_t selector : {4, 5, 6}) {
            // Bits 0 and 1 are read just as in WrittenTD; the two places must stay in step.
            uint32_t const version = (selector & 1) ? 0x07108000 : 0x08208002;
            Endianizer const& order =
                (selector & 2) ? static_cast<Endianizer const&>(kLittleEndianizer) : kBigEndianizer;
            corpus.Add("ZBDataReaderTDFuzz", "td-datum-" + std::to_string(i) + "-" + std::to_string(selector),
                       {selector}, Written(version, order, write, &FuzzedDescriptors()[i]));
        }
    }
}

void Data(SeedCorpus& corpus) {
    for (uint8_t i = 0; i < FuzzedDescriptors().size(); ++i) {
        TDR const& td = FuzzedDescriptors()[i];
        std::vector<uint8_t> datum(static_cast<size_t>(td.DataSizeCore(0)), 0);
        // Leaves out the descriptor's filled and raw runs too, not only its default data.
        if (InflateDefDataTDR(td, datum.data()) != mgNoErr)
            continue;
        // Written passes a single pointer, so the descriptor and its datum travel together. Pick
        // holds only their addresses, and both must outlive the call.
        struct Pick {
            TDR const* td;
            void const* datum;
        } const pick{&td, datum.data()};
        auto const write = [](ZBDataWriter& w, void const* p) {
            auto const* what = static_cast<Pick const*>(p);
            w.WriteData(*what->td, what->datum, 1);
        };
        for (uint8_t v = 0; v < 4; ++v) {
            for (uint8_t little = 0; little < 2; ++little) {
                // The version index takes bits 3 and 4 and the byte order bit 5: version 2 in
                // little-endian order adds 16 and 32 to the descriptor's own bits.
                auto const selector = static_cast<uint8_t>(FuzzedDescriptorBits(i) | (v << 3) | (little << 5));
                Endianizer const& order =
                    little ? static_cast<Endianizer const&>(kLittleEndianizer) : kBigEndianizer;
                corpus.Add("ZBDataReaderDataFuzz", "data-" + std::to_string(selector), {selector},
                           Written(kReaderVersions[v], order, write, &pick));
            }
        }
        // Data with elements: read from runs of one small word, then written again.
        for (uint8_t v = 0; v < 4; ++v) {
            for (uint32_t word : {1u, 2u, 3u}) {
                // Each pass starts from a fresh default datum, so nothing read for one word or
                // version carries over to the next.
                std::vector<uint8_t> filled(static_cast<size_t>(td.DataSizeCore(0)), 0);
                if (InflateDefDataTDR(td, filled.data()) != mgNoErr)
                    continue;
                Bytes run;
                // 256 words make 1024 bytes; for word 2 they repeat 00 00 00 02, so a big-endian
                // 32-bit count read at a word boundary is 2.
                for (int k = 0; k < 256; ++k)
                    run.insert(run.end(), {0, 0, 0, static_cast<uint8_t>(word)});
                {
                    MemInputBuf input(run.data(), static_cast<uint32_t>(run.size()));
                    ZBDataReader reader(&input, kReaderVersions[v], nullptr, 0, kBigEndianizer);
                    reader.ReadData(td, filled.data(), 1);
                }
                Pick const full{&td, filled.data()};
                // Bit 5 stays clear because both the reading and the writing are big-endian, at
                // the same version.
                auto const selector = static_cast<uint8_t>(FuzzedDescriptorBits(i) | (v << 3));
                corpus.Add("ZBDataReaderDataFuzz", "filled-" + std::to_string(selector) + "-" + std::to_string(word),
                           {selector}, Written(kReaderVersions[v], kBigEndianizer, write, &full));
                DeflateDataTDR(td, filled.data());
            }
        }
        // Runs of one small word as they are, so that the stream's sizes
        // differ from a fixed array's block: fewer, some and more.
        for (uint8_t v = 0; v < 4; ++v) {
            for (uint8_t word : {1, 2, 5}) {
                Bytes run;
                // These 256 bytes bypass the writer and the datum, and the selector only tells the
                // target how to read them.
                for (int k = 0; k < 64; ++k)
                    run.insert(run.end(), {0, 0, 0, word});
                auto const selector = static_cast<uint8_t>(FuzzedDescriptorBits(i) | (v << 3));
                corpus.Add("ZBDataReaderDataFuzz",
                           "run-" + std::to_string(selector) + "-" + std::to_string(word), {selector}, run);
            }
        }
        // Pairs with the inflation at the top of the loop. The continue in the filled pass skips
        // only that pass, so this is still reached.
        DeflateDataTDR(td, datum.data());
    }
}

}  // namespace

void WriteZBDataReaderSeeds(SeedCorpus& corpus) {
    // The services go in first, before the three writers below make default data and write
    // descriptors.
    InstallDataTDServices();
    InstallTypeMutationServices();
    Variants(corpus);
    Descriptors(corpus);
    Data(corpus);
}
