// Seeds of the XML reader (the writer's text of data of each type) and of
// the unflatten-from-string node (flattened data of each type, with and
// without the leading size, in each byte order).
#include <cstdint>
#include <string>

#include "SeedCorpus.h"
#include "XmlTypeData.h"
#include "data/flatten/FlatStringNodes.h"
#include "data/xml/XmlEntryPoints.h"
#include "typedesc/core/dstm/DSTM.h"

namespace {

Bytes Text(std::string const& s) {
    return Bytes(s.begin(), s.end());
}

}  // namespace

void WriteXmlSeeds(SeedCorpus& corpus) {
    ForEachXmlTypeDatum([&](std::size_t i, TDR const& td, void const* datum) {
        std::string text;
        auto const selector = static_cast<uint8_t>(i);
        if (XmlTextOf(td, datum, &text) == mgNoErr) {
            corpus.Add("XmlDataReaderFuzz", "default-" + std::to_string(i), {selector}, Text(text));
            corpus.Add("XmlDataReaderFuzz", "resize-" + std::to_string(i), {static_cast<uint8_t>(selector | 0x80)},
                       Text("<!-- seed -->" + text));
        }
        DSTM map;
        LStrHandle flat = nullptr;
        if (map.AppendEntry(DSTMEntry(td, 0)) == mgNoErr) {
            for (int32_t order = 0; order < 4; ++order) {
                for (int32_t prepend = 0; prepend < 2; ++prepend) {
                    if (FlattenInZBStr_OldForNMEEndnzr(&flat, &map, 0, datum, 0, nullptr, prepend, order) ||
                        !flat)
                        continue;
                    Bytes const bytes((*flat)->str, (*flat)->str + (*flat)->cnt);
                    auto const head = static_cast<uint8_t>(i | (order << 4) | (prepend << 6));
                    corpus.Add("FlatStringNodeFuzz", "node-" + std::to_string(head), {head}, Concat({bytes, {1, 2, 3}}));
                }
            }
        }
        if (flat)
            DSDisposeHandle(reinterpret_cast<DSHandle>(flat));
    });
}
