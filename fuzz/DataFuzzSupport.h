// The start of the data-layer targets and the type of the XML and
// flattened-string targets' fixed set that a selector picks.
#pragma once

#include <cstdint>

#include "FuzzSupport.h"
#include "XmlFuzzTypes.h"
#include "data/DataTDServices.h"
#include "data/measure/MDTRegistry.h"
#include "typedesc/core/descriptor/TDFlatForm.h"

// The descriptor targets' start, the data services and the measurement-data
// classes; nonzero when one does not come up.
inline int StartDataTarget() {
    if (int const err = StartTypeDescTarget())
        return err;
    InstallDataTDServices();
    return InitMDTClasses() == mgNoErr ? 0 : 1;
}

// Type selector % the set's size; empty when it does not build.
inline TDR XmlFuzzType(uint32_t selector) {
    auto const& types = xmlfuzz::Types();
    xmlfuzz::Flat const& flat = types[selector % types.size()];
    return TDRFromFlatTD(flat.data(), static_cast<uint32_t>(flat.size()), 0, 0x08208002);
}
