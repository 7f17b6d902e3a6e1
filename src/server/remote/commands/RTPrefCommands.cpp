// The host's preference record (79) and its list of error texts (91).
#include "context/app/ZBContext.h"
#include "editor/appres/PrefExchange.h"
#include "execsupp/errors/ErrorCodeLookup.h"
#include "manager/memory/MemoryManager.h"
#include "server/remote/commands/RTCommandHandlers.h"
#include "server/remote/connections/RTConnection.h"

MgErr SetCfgInfo(RTEmbConnection* conn, RTCommandArgs const& args) {
    return ReadPrefRecord(conn ? conn->context : nullptr, args.tail, args.tailSize);
}

int32_t FinishSetCfgInfo(RTEmbConnection* conn, RTCommandArgs const& args) {
    MgErr const err = SetCfgInfo(conn, args);
    // Success, 0 from SetCfgInfo, is turned into 1; an error code is returned unchanged.
    return err ? err : 1;
}

int32_t DownloadErrorList(RTEmbConnection*, RTCommandArgs const& args) {
    UHandle data = nullptr;
    // The tail is copied into a handle that stays owned here and is disposed after the call. An
    // empty tail or a failed copy leaves the error texts alone and still returns 1.
    if (args.tail && args.tailSize > 0 &&
        DSNewHandleFromPtr(args.tail, &data, static_cast<uint32_t>(args.tailSize)) == mgNoErr) {
        SetErrorCodeData(data);
        DSDisposeHandle(data);
    }
    return 1;
}
