// Seeds of the XML element finder: the XML data writer's text of data of
// each type, looked through for the element of its own tag, its name and its
// value, from the start and at the start.
#include <cstdint>
#include <string>

#include "SeedCorpus.h"
#include "XmlElementFuzzTags.h"
#include "XmlTypeData.h"
#include "data/xml/XmlEntryPoints.h"

void WriteXmlElementSeeds(SeedCorpus& corpus) {
    ForEachXmlTypeDatum([&](std::size_t i, TDR const& td, void const* datum) {
        std::string text;
        if (XmlTextOf(td, datum, &text))
            return;
        char const* const own = XmlTagOfCode(td.GetTypeCode());
        for (char const* tag : {own ? own : "Cluster", "Name", "Val"}) {
            uint32_t const selector = xmlfuzz::ElementTagSelector(tag);
            if (selector == xmlfuzz::kElementTagCount)
                continue;
            std::string const name = std::to_string(i) + "-" + tag;
            Bytes const bytes(text.begin(), text.end());
            corpus.Add("XmlElementFinderFuzz", name, {static_cast<uint8_t>(selector), 0}, bytes);
            corpus.Add("XmlElementFinderFuzz", name + "-at", {static_cast<uint8_t>(selector | 0x80), 0}, bytes);
        }
    });
}
