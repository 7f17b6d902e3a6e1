/*
 * Brings the link graph's table and the linker's settings up, and takes the table down again. The
 * table comes first, so its failure returns before any kind is registered or setting read.
 */
#include "linker/LinkerInit.h"

#include "linker/base/LinkBuckets.h"
#include "linker/registry/LinkRefTypes.h"
#include "linker/base/LinkerSettings.h"
#include "linker/refs/LinkerRefTypes.h"
#include "manager/config/CfgValue.h"
#include "manager/config/ConfigAccess.h"
#include "vi/LinkIdentity.h"

MgErr InitLinker() {
    if (!CreateLinkBuckets())
        return mFullErr;
    RegisterLinkerCoreRefTypes();
    RegisterLinkerRefTypes();
    RunLinkRefTypeRegistrars();
    gReportMovingVIs = CfgGetBool("ReportMovingVIs", true);
    gRelaxQualifiedNameMatching = CfgGetBool("RelaxQualifiedNameMatching", false);
    return mgNoErr;
}

void UnInitLinker() {
    DestroyLinkBuckets();
    LinkIdentity::UnInit();
}
