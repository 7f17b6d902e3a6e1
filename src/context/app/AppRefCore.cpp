/*
 * Issues, resolves and withdraws application-reference cookies. A cookie from NewAppRefCookie is
 * held twice, in the shared gAppRefJar and in its object's m_openRefs list; the destructor walks
 * the list to clear the jar, so that no listed cookie still leads to a deleted object.
 */
#include "context/app/AppRefCore.h"

#include "context/app/UnknownContext.h"
#include "context/app/ZBContext.h"
#include "manager/text/GnrcList.h"

static const char _rcsid_[] = "";

CookieJar<AppRefCore*> gAppRefJar;

namespace {

constexpr int32_t kCookieSize = static_cast<int32_t>(sizeof(uint32_t));

}  // namespace

AppRefCore::~AppRefCore() {
    if (!m_openRefs)
        return;
    for (int32_t i = GenericListNElts(m_openRefs, kCookieSize); i-- > 0;) {
        uint32_t cookie = 0;
        if (GenericListRetrieveElt(m_openRefs, &cookie, kCookieSize, i))
            gAppRefJar.DisposeCookie(cookie);
    }
    DSSafeDisposeHandle(reinterpret_cast<UHandle>(m_openRefs));
}

int32_t AppRefCore::OpenAppRefCount() const {
    return m_openRefs ? GenericListNElts(m_openRefs, kCookieSize) : 0;
}

// Takes the cookie off the list only; its entry in the jar stays until someone disposes of it.
bool AppRefCore::RemoveOpenAppRef(uint32_t cookie) {
    return m_openRefs && GenericListSearchDelete(m_openRefs, &cookie, kCookieSize) != 0;
}

uint32_t NewAppRefCookie(AppRefCore* app) {
    if (!app || (app->GetContext() && app->GetContext()->IsMarkedForDestruction()))
        return 0;
    const uint32_t cookie = gAppRefJar.NewCookie(app);
    if (!cookie)
        return 0;
    if (!app->m_openRefs)
        app->m_openRefs = NewGenericList(1, kCookieSize);
    // A cookie that cannot be listed is given back at once, since the destructor would never find
    // it.
    if (!app->m_openRefs || GenericListInsert(app->m_openRefs, &cookie, kCookieSize, 1, kListEnd) != 0) {
        gAppRefJar.DisposeCookie(cookie);
        return 0;
    }
    return cookie;
}

AppRefCore* ResolveZBAppRef(ZBAppReference_t cookie) {
    if (cookie == kNoRefCookie)
        return nullptr;
    if (cookie == kUnknownAppRefCookie)
        return gUnknownZBContext && *gUnknownZBContext ? &(*gUnknownZBContext)->App() : nullptr;
    AppRefCore* app = nullptr;
    if (gAppRefJar.GetCookieInfo(cookie, &app) != mgNoErr) {
        DebugStream("server/appserver", __LINE__, _rcsid_, kDPrintf)
            << "ResolveZBAppRef: couldn't find " << DbgFmtCookie(cookie) << " in cookie jar";
        return nullptr;
    }
    return app;
}

// The all-ones cookie has no special case here, unlike in ResolveZBAppRef: it is looked up in the
// jar.
bool IsLiveAppRef(ZBAppReference_t cookie) {
    return cookie != kNoRefCookie && gAppRefJar.IsACookie(cookie);
}
