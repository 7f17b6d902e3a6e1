#include "linker/refs/LinkerRefTypes.h"

#include "linker/core/LinkRefRegistry.h"
#include "manager/report/FourCharCode.h"

namespace {

// None of these kinds is built yet.
constexpr LinkRefReg kRefTypes[] = {
    // Data space to data space, external function, code interface node,
    // script, call-by-reference target and static VI.
    KindNotBuilt(FourCharCode("DSDS")),
    KindNotBuilt(FourCharCode("DSEF")),
    KindNotBuilt(FourCharCode("DSCN")),
    KindNotBuilt(FourCharCode("DSSC")),
    KindNotBuilt(FourCharCode("DSCB")),
    KindNotBuilt(FourCharCode("DSSV")),
    // VI to subVI, program return, polymorphic VI, 'ZBCC' objects, static
    // VI and VI named by its linkage name.
    KindNotBuilt(FourCharCode("VIVI")),
    KindNotBuilt(FourCharCode("VIPR")),
    KindNotBuilt(FourCharCode("VIPV")),
    KindNotBuilt(FourCharCode("VICC")),
    KindNotBuilt(FourCharCode("CCCC")),
    KindNotBuilt(FourCharCode("BSVR")),
    KindNotBuilt(FourCharCode("VTVN")),
    // Files and file paths; heap objects and extension nodes share one
    // reader; the local-configuration container items.
    KindNotBuilt(FourCharCode("VIFl")),
    KindNotBuilt(FourCharCode("VIFN")),
    KindNotBuilt(FourCharCode("VIXF")),
    KindNotBuilt(FourCharCode("HOXF")),
    KindNotBuilt(FourCharCode("XNFP")),
    KindNotBuilt(FourCharCode("EiVr")),
    // ActiveX type libraries, .NET assemblies, extension-control and
    // extension-node interfaces, project libraries.
    KindNotBuilt(FourCharCode("AXVT")),
    KindNotBuilt(FourCharCode("DNVA")),
    KindNotBuilt(FourCharCode("VIXC")),
    KindNotBuilt(FourCharCode("VIXN")),
    KindNotBuilt(FourCharCode("VILB")),
};

}  // namespace

void RegisterLinkerRefTypes() {
    static bool s_registered = false;
    if (s_registered)
        return;
    s_registered = true;
    for (LinkRefReg const& reg : kRefTypes)
        reg.Register();
}
