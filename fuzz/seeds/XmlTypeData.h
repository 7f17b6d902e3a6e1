// The default datum of each type of the XML targets' type table, for the
// seed writers that write text or flattened data of it.
#pragma once

#include <cstddef>
#include <cstdint>

#include "XmlFuzzTypes.h"
#include "data/DataTDServices.h"
#include "data/core/DefaultDataBuffer.h"
#include "data/measure/MDTRegistry.h"
#include "typedesc/core/descriptor/TDFlatForm.h"

// Calls visit(index, type, datum) for each type that reads and has a
// default datum; the datum is released afterwards.
template <class Visit>
void ForEachXmlTypeDatum(Visit visit) {
    InstallDataTDServices();
    InitMDTClasses();
    auto const& types = xmlfuzz::Types();
    for (std::size_t i = 0; i < types.size(); ++i) {
        TDR const td = TDRFromFlatTD(types[i].data(), static_cast<uint32_t>(types[i].size()), 0, 0x08208002);
        if (td.IsEmpty())
            continue;
        DefaultDataBuffer datum(td, 0);
        if (!datum.GetData())
            continue;
        visit(i, td, datum.GetData());
        datum.Release(1);
    }
}
