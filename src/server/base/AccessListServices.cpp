/*
 * Lets the context layer compile TCP and VI access lists through untyped handles: each hook passes
 * its handle on to the matching compiler as that list's own type.
 */
#include "server/base/AccessListServices.h"

#include "context/app/ContextServices.h"
#include "server/base/TcpAccessList.h"
#include "server/base/VIAccessList.h"

void InstallAccessListServices() {
    ContextServices& s = GetContextServices();
    s.specifyTcpAccess = [](CPStrHandle text, UHandle* list) {
        return ZBSSpecifyTcpAccess(reinterpret_cast<TcpAccessList*>(list), text);
    };
    s.specifyVIAccess = [](CPStrHandle text, UHandle* list) {
        return ZBSSpecifyVIAccess(reinterpret_cast<VIAccessList*>(list), text);
    };
}
