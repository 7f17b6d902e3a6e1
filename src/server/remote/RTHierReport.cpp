#include "server/remote/RTHierReport.h"

#include <cstring>
#include <vector>

#include "server/remote/connections/RTConnection.h"
#include "server/remote/connections/RTProtocolPart.h"
#include "server/remote/download/RTHierInfo.h"
#include "server/remote/messages/RTBuildHooks.h"
#include "server/remote/messages/RTMessageBuild.h"

namespace {

MgErr SendHierInfo(RTBuild& b) {
    if (!b.conn)
        return mgArgErr;
    RTProtocolPart* const part = FindProtocolPart(b.conn->m_zbCntxPtr);
    int32_t startupApp = part ? part->startupApp : 0;
    std::vector<uint8_t> bytes;
    MgErr err = WriteHierInfo(b.conn->context, &startupApp, &bytes);
    if (part)
        part->startupApp = startupApp;
    if (!err && bytes.size() > static_cast<size_t>(INT32_MAX - 4))
        err = mFullErr;
    if (!err)
        err = b.AllocTail(static_cast<int32_t>(bytes.size()) + 4);
    if (err)
        return err;
    b.SetT(0, static_cast<uint32_t>(bytes.size()));
    if (!bytes.empty())
        std::memcpy(b.Tail() + 4, bytes.data(), bytes.size());
    return mgNoErr;
}

}  // namespace

void InstallRTHierReport() {
    GetRTBuildHooks().buildHierarchyReport = SendHierInfo;
}
