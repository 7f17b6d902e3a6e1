#include "server/vis/refs/AppRefs.h"

#include "server/base/AsyncRef.h"
#include "server/vis/refs/VIRef.h"
#include "server/vis/refs/VIServerHooks.h"

MgErr ZBAppRefRelease(ZBAppReference_t* ref) {
    AppRefCore* const app = ResolveZBAppRef(RefCookie(ref));
    return app ? app->ReleaseAppRef(ref) : MgErr{mgArgErr};
}

int32_t CompareZBAppRefs(ZBAppReference_t* a, ZBAppReference_t* b) {
    const uint32_t ca = RefCookie(a);
    const uint32_t cb = RefCookie(b);
    if (ca == cb)
        return 1;
    AppRefCore* const first = ResolveZBAppRef(ca);
    AppRefCore* const second = ResolveZBAppRef(cb);
    if (!first || !second)
        return 0;
    return first == second || first->Equal(second) ? 1 : 0;
}

MgErr ZBAppGetAppServices() {
    return mgNotSupported;
}

MgErr VIRefTypeCastRef(VIReference_t*, TDR const&, TDR const&, int32_t, unsigned char***, unsigned char*,
                       TypeCastAsyncRef**) {
    return mgNotSupported;
}

void AsyncRefListAppend(AppRefCore* app, AsyncRef* ref) {
    AsyncRef** link = &app->PendingRefs();
    while (*link)
        link = &(*link)->next;
    *link = ref;
    ref->next = nullptr;
}

int32_t AsyncRefListRemove(AppRefCore* app, AsyncRef* ref) {
    for (AsyncRef** link = &app->PendingRefs(); *link; link = &(*link)->next)
        if (*link == ref) {
            *link = ref->next;
            ref->next = nullptr;
            return 0;
        }
    return 1;
}

bool VIServerInUse() {
    int32_t live = 0;
    return (gVIRefJar.JarSize(&live) == mgNoErr && live > 0) || TSConnectionCount() > 0;
}
