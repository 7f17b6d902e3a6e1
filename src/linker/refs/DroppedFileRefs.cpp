#include "linker/refs/DroppedFileRefs.h"

#include <memory>

#include "linker/refs/EIOSaveInfo.h"
#include "linker/refs/FileLinkSaveInfo.h"
#include "linker/registry/LinkRefRegistry.h"

namespace {

// Reads one record with the reader and drops it: the read's error.
MgErr Drop(LinkRefSaveInfoReadProc read, uint32_t code, ZBDataReader* reader) {
    if (!reader)
        return mgArgErr;
    MgErr err = mgNoErr;
    std::unique_ptr<LinkRefSaveInfo> const record(read(&err, code, reader));
    return err;
}

}  // namespace

MgErr VIToFilePathLinkRef_UnFlatten(ZBDataReader* reader, LinkObj*, LoadState*) {
    return Drop(FileLinkSaveInfo::Read, FourCharCode("VIXF"), reader);
}

MgErr HeapToFilePathLinkRef_UnFlatten(ZBDataReader* reader, LinkObj*, LoadState*) {
    return Drop(OffsetFileLinkSaveInfo::Read, FourCharCode("HOXF"), reader);
}

MgErr EIOLinkRefCommon_UnFlatten(ZBDataReader* reader, LinkObj*, LoadState*) {
    return Drop(EIOCItemSaveInfo::Read, kLinkRefVIToEIO, reader);
}

extern "C" int32_t EIOGetLocalConfigLinkRefCount() {
    return 0;
}
