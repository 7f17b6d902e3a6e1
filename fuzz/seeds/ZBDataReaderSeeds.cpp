// Seeds of the binary flattened-data reader's targets: variants flattened
// at every reader version, descriptors in both forms and orders, and the
// data of the data target's descriptors, each written by the engine's
// writer.
#include <string>

#include "SeedCorpus.h"
#include "ZBDataReaderFuzzSupport.h"
#include "data/core/DefaultData.h"
#include "data/flatten/ZBDataWriter.h"
#include "data/flatten/ZbVariantFlatten.h"
#include "data/variant/ZbVariant.h"
#include "manager/text/ZBSubString.h"

namespace {

Bytes Written(uint32_t version, Endianizer const& order, void (*write)(ZBDataWriter&, void const*),
              void const* what) {
    HandleOutputBuf out(0);
    {
        ZBDataWriter writer(&out, version, 0, order);
        write(writer, what);
        if (writer.GetError())
            return {};
    }
    return TakeHandleBytes(out.GetHandle(true));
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
    ZbVariant* const inner = attributed.get();
    nesting->SetContents(&inner, DataBuiltInTD(kBuiltInVariant), 1, 0, 0);
    ZbVariant const* const variants[] = {nullptr, plain.get(), attributed.get(), nesting.get()};
    auto const write = [](ZBDataWriter& w, void const* v) {
        ZbVariantFlattenInternal(static_cast<ZbVariant const*>(v), &w, 0);
    };
    for (uint8_t r = 0; r < 4; ++r) {
        for (size_t i = 0; i < 4; ++i)
            corpus.Add("ZbVariantUnflattenFuzz", "variant-" + std::to_string(r) + "-" + std::to_string(i), {r},
                       Written(kReaderVersions[r], kBigEndianizer, write, variants[i]));
    }
}

void Descriptors(SeedCorpus& corpus) {
    auto const write = [](ZBDataWriter& w, void const* td) { w.WriteTD(*static_cast<TDR const*>(td)); };
    for (size_t i = 0; i < FuzzedDescriptors().size(); ++i) {
        for (uint8_t selector = 0; selector < 4; ++selector) {
            uint32_t const version = (selector & 1) ? 0x07108000 : 0x08208002;
            Endianizer const& order =
                (selector & 2) ? static_cast<Endianizer const&>(kLittleEndianizer) : kBigEndianizer;
            corpus.Add("ZBDataReaderTDFuzz", "td-" + std::to_string(i) + "-" + std::to_string(selector), {selector},
                       Written(version, order, write, &FuzzedDescriptors()[i]));
        }
    }
}

void Data(SeedCorpus& corpus) {
    for (uint8_t i = 0; i < FuzzedDescriptors().size(); ++i) {
        TDR const& td = FuzzedDescriptors()[i];
        std::vector<uint8_t> datum(static_cast<size_t>(td.DataSizeCore(0)), 0);
        if (InflateDefDataTDR(td, datum.data()) != mgNoErr)
            continue;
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
                auto const selector = static_cast<uint8_t>(i | (v << 3) | (little << 5));
                Endianizer const& order =
                    little ? static_cast<Endianizer const&>(kLittleEndianizer) : kBigEndianizer;
                corpus.Add("ZBDataReaderDataFuzz", "data-" + std::to_string(selector), {selector},
                           Written(kReaderVersions[v], order, write, &pick));
            }
        }
        DeflateDataTDR(td, datum.data());
    }
}

}  // namespace

void WriteZBDataReaderSeeds(SeedCorpus& corpus) {
    InstallDataTDServices();
    InstallTypeMutationServices();
    Variants(corpus);
    Descriptors(corpus);
    Data(corpus);
}
