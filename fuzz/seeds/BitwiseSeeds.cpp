// Seeds of the bit-level reader: for each type of its list, the handle of the
// default value, one with every bit set (also with words to spare) and one
// whose count word claims more than it holds; a null handle and one too
// short for its count.
#include <algorithm>
#include <string>

#include "BitwiseFuzzTypes.h"
#include "SeedCorpus.h"
#include "data/DataTDServices.h"
#include "data/core/DefaultData.h"
#include "data/flatten/BitwiseEntryPoints.h"
#include "data/variant/ZbVariant.h"
#include "typedesc/core/descriptor/TDFlatForm.h"

namespace {

constexpr char kTarget[] = "BitwiseUnflattenFuzz";

Bytes DefaultHandle(TDR const& td) {
    std::vector<uint8_t> datum(static_cast<size_t>(td.DataSizeCore(0)) + 8, 0);
    InflateDefDataTDR(td, datum.data());
    ZbVariantPtr const v(NewZbVariant());
    v->SetContents(datum.data(), td, 1, 0, 0);
    DeflateDataTDR(td, datum.data());
    ZbVariant* raw = v.get();
    UHandle h = nullptr;
    Bytes out;
    if (BitwiseFlattenTDR(0, &raw, &h) == mgNoErr && h)
        out.assign(*h, *h + DSGetHandleSize(h));
    DSDisposeHandle(h);
    return out;
}

}  // namespace

void WriteBitwiseSeeds(SeedCorpus& corpus) {
    InstallDataTDServices();
    auto const& types = bitwise_fuzz::Types();
    for (size_t i = 0; i < types.size(); ++i) {
        TDR const td = TDRFromFlatTD(types[i].data(), static_cast<uint32_t>(types[i].size()), 0, 0);
        auto const selector = static_cast<uint8_t>(i);
        Bytes const plain = DefaultHandle(td);
        corpus.Add(kTarget, "default-" + std::to_string(i), {selector}, plain);
        Bytes ones = plain;
        for (size_t k = 4; k < ones.size(); ++k)
            ones[k] = 0xFF;
        corpus.Add(kTarget, "ones-" + std::to_string(i), {selector}, ones);
        Bytes claims = plain.size() >= 4 ? plain : Bytes(4, 0);
        claims[3] = static_cast<uint8_t>(claims[3] + 2);
        corpus.Add(kTarget, "short-" + std::to_string(i), {selector}, claims);
        Bytes longer = Concat({claims, Bytes(8, 0x5A)});
        std::copy(ones.begin() + std::min<size_t>(4, ones.size()), ones.end(), longer.begin() + 4);
        corpus.Add(kTarget, "longer-" + std::to_string(i), {selector}, longer);
    }
    // The selector alone is a null handle; three bytes hold no count.
    corpus.Add(kTarget, "null-handle", {0}, {});
    corpus.Add(kTarget, "no-count", {1}, {0, 0, 1});
}
