#include "exec/QueueStatus.h"

#include "manager/memory/MemoryManager.h"
#include "typedesc/core/TDServices.h"

namespace {

MgErr NoSuchObject(LStrHandle* name) {
    if (name && *name) {
        DSDisposeHandle(reinterpret_cast<UHandle>(*name));
        *name = nullptr;
    }
    return mgArgErr;
}

}  // namespace

MgErr NotifierStatusCore(ZBContext*, uint32_t, LStrHandle* name) {
    return NoSuchObject(name);
}

MgErr QueueStatusCore(ZBContext*, uint32_t, LStrHandle* name) {
    return NoSuchObject(name);
}

void InstallQueueStatusServices() {
    TDServices& services = GetTDServices();
    services.notifierStatus = NotifierStatusCore;
    services.queueStatus = QueueStatusCore;
}
