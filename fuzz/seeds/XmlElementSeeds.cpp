// Seeds of the XML element finder: the XML data writer's text of data of
// each type, looked through for the element of its own tag, its name and its
// value, from the start and at the start.
#include <cstdint>
#include <string>

#include "SeedCorpus.h"
#include "XmlElementFuzzTags.h"
#include "XmlFuzzTypes.h"
#include "data/DataTDServices.h"
#include "data/core/DefaultDataBuffer.h"
#include "data/measure/MDTRegistry.h"
#include "data/xml/XmlEntryPoints.h"
#include "typedesc/core/TDFlatForm.h"

void WriteXmlElementSeeds(SeedCorpus& corpus) {
    InstallDataTDServices();
    InitMDTClasses();
    auto const& types = xmlfuzz::Types();
    for (size_t i = 0; i < types.size(); ++i) {
        TDR const td = TDRFromFlatTD(types[i].data(), static_cast<uint32_t>(types[i].size()), 0, 0x08208002);
        if (td.IsEmpty())
            continue;
        DefaultDataBuffer datum(td, 0);
        if (!datum.GetData())
            continue;
        std::string text;
        MgErr const err = XmlTextOf(td, datum.GetData(), &text);
        datum.Release(1);
        if (err)
            continue;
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
    }
}
