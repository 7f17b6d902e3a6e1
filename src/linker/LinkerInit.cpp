#include "linker/LinkerInit.h"

#include <cstring>

#include "linker/base/LinkBuckets.h"
#include "linker/registry/LinkRefTypes.h"
#include "linker/base/LinkerSettings.h"
#include "linker/refs/LinkerRefTypes.h"
#include "manager/config/CfgValue.h"
#include "manager/config/ConfigAccess.h"
#include "vi/LinkIdentity.h"

namespace {

// The Boolean key's value, or the default when it cannot be read.
bool ReadBoolean(char const* key, bool byDefault) {
    unsigned char pkey[256];
    std::size_t const n = std::strlen(key);
    pkey[0] = static_cast<unsigned char>(n);
    std::memcpy(pkey + 1, key, n);
    int32_t value = 0;
    return CfgGetDefault(kCfgBoolean, pkey, &value) == mgNoErr ? value != 0 : byDefault;
}

}  // namespace

MgErr InitLinker() {
    if (!CreateLinkBuckets())
        return mFullErr;
    RegisterLinkerCoreRefTypes();
    RegisterLinkerRefTypes();
    gReportMovingVIs = ReadBoolean("ReportMovingVIs", true);
    gRelaxQualifiedNameMatching = ReadBoolean("RelaxQualifiedNameMatching", false);
    return mgNoErr;
}

void UnInitLinker() {
    DestroyLinkBuckets();
    LinkIdentity::UnInit();
}
