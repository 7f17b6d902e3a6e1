#include <cstring>
#include <vector>

#include "exec/diag/ProfileSnapshot.h"
#include "exec/diag/ProfileStats.h"
#include "manager/memory/MemoryManager.h"
#include "manager/numeric/ByteOrder.h"
#include "server/remote/messages/RTBuildHooks.h"

namespace {

// A new snapshot of the context: the size of its records, then the records.
MgErr TakeProfileData(ZBContext* context, UHandle* data) {
    int32_t rows = 0;
    if (MgErr const err = GatherSnapshotData(context, &rows))
        return err;
    ProfWriter writer;
    WriteProfileSnapshot(&writer, context);
    std::vector<uint8_t> const& bytes = writer.Bytes();
    UHandle const h = DSNewHandle(static_cast<uint32_t>(4 + bytes.size()));
    if (!h)
        return mFullErr;
    SetALong(*h, static_cast<int32_t>(bytes.size()));
    if (!bytes.empty())
        std::memcpy(*h + 4, bytes.data(), bytes.size());
    *data = h;
    return mgNoErr;
}

}  // namespace

void InstallProfileDataServices() {
    GetRTBuildHooks().takeProfileData = TakeProfileData;
}
