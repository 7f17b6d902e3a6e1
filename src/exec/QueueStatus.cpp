#include "exec/QueueStatus.h"

#include "exec/sync/MechFactory.h"
#include "exec/sync/MechOps.h"
#include "typedesc/core/descriptor/TDServices.h"

MgErr NotifierRefnumStatus(ZBContext* context, uint32_t refnum, LStrHandle* name) {
    return MechStatus(g_NMF, context, refnum, name, nullptr, nullptr, nullptr, nullptr, TDR(), nullptr, 0);
}

MgErr QueueRefnumStatus(ZBContext* context, uint32_t refnum, LStrHandle* name) {
    return MechStatus(g_QMF, context, refnum, name, nullptr, nullptr, nullptr, nullptr, TDR(), nullptr, 0);
}

bool IsNotifierRefnum(ZBContext* context, uint32_t refnum) {
    return NotifierRefnumStatus(context, refnum, nullptr) == mgNoErr;
}

bool IsQueueRefnum(ZBContext* context, uint32_t refnum) {
    return QueueRefnumStatus(context, refnum, nullptr) == mgNoErr;
}

void InstallQueueStatusServices() {
    TDServices& services = GetTDServices();
    services.notifierStatus = NotifierRefnumStatus;
    services.queueStatus = QueueRefnumStatus;
}
