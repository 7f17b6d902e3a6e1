// The start of the host-target fuzz targets that run commands on a VI's
// channel, and the VI they attach, as a download leaves it.
#pragma once

#include <cstdint>

#include "FuzzSupport.h"
#include "RTFuzzSocket.h"
#include "context/app/ZBContext.h"
#include "exec/dataspace/DataSpace.h"
#include "linker/LinkerServices.h"
#include "linker/base/LinkBuckets.h"
#include "linker/linkclass/VILinkObj.h"
#include "server/remote/connections/RTConnection.h"
#include "typedesc/core/dstm/DSTM.h"
#include "vi/VIExecServices.h"
#include "vi/VirtualInstrument.h"

namespace rtfuzz {

// The host's channel number for the attached VI.
inline constexpr uint32_t kVIHostChannel = 7;

// The remote start with tails of up to 64 KiB, the descriptor families,
// the linker and the VI services on the start-up thread, and action as the
// connections' command dispatch.
inline bool StartRemoteVIFuzzing(int32_t (*action)(RTEmbConnection* conn, MgErr err)) {
    if (!StartRemoteFuzzing(0x10000) || StartTypeDescTarget() != 0)
        return false;
    EnsureUserInterfaceThread();
    InstallLinkerServices();
    if (!CreateLinkBuckets())
        return false;
    InstallVIExecServices();
    GetRTActionHooks().commandAction = action;
    return true;
}

// A VI "host.vi" of the context with a default data space (where one can be
// made) and its link object; null when either cannot be made.
inline VILinkObj* NewHostVI(ZBContext* context) {
    VirtualInstrument* const vi =
        NewVIOfType(VirtualInstrument::kStandardVI, LinkIdentity(reinterpret_cast<unsigned char const*>("\x07" "host.vi"),
                                                                 context, nullptr, LinkIdentity::kArchiveUnknown));
    if (!vi)
        return nullptr;
    MgErr err = mgNoErr;
    // The VI owns its type map, which goes with it.
    vi->SetDSTM(new DSTM);
    if (DataSpace* const ds = DataSpace::CreateDefault(&err, vi, 8, 1024, vi->GetDSTM()))
        vi->SetDataBlock(ds);
    return NewVILinkObj(&err, nullptr, vi, kVIFileKind, vi->Identity());
}

}  // namespace rtfuzz
