/*
 * Loads the protocol library at run time, starts it on first demand and hands out one shared
 * session. Initialization fills three entry-point variables, the getter starts the protocol and
 * creates the session once, and shutdown undoes this in reverse. All of that state sits behind one
 * mutex, so initialization has to run before the getter and shutdown after the last use.
 */
#include "execsupp/sharewire/TavroSession.h"

#include "manager/app/ExternalCode.h"
#include "manager/report/DebugStream.h"
#include "manager/threads/ThreadManager.h"

static const char _rcsid_[] = "";

namespace {

constexpr char kModule[] = "execsupp/TavroSession";

ThMutex g_TavroSessionMtx = nullptr;
ITavroSession* g_pTavroSession = nullptr;
bool g_bTavroStarted = false;
MODULE_ID s_library = nullptr;
NewTavroSessionProc s_newSession = nullptr;
TavroSocketStartupProc s_startup = nullptr;
TavroSocketCleanupProc s_cleanup = nullptr;

template <class Proc>
bool Bind(char const* name, Proc* out) {
    // *out is written only on success, so an unresolved entry point stays null, which is what
    // Bound tests.
    void* entry = nullptr;
    if (FindExternalSymbol(name, &s_library, &entry) != mgNoErr || !entry)
        return false;
    *out = reinterpret_cast<Proc>(entry);
    return true;
}

bool Bound() {
    return s_newSession && s_startup && s_cleanup;
}

}  // namespace

MgErr TavroSessionInit() {
    if (!g_TavroSessionMtx && ThMutexCreate(&g_TavroSessionMtx, "TavroSession") != mgNoErr)
        DebugStream(kModule, __LINE__, _rcsid_, kDWarn) << "Failed to allocate Tavro Session mutex.";
    ThMutexLock lock(g_TavroSessionMtx);
    if (s_newSession)
        return mgNoErr;
    if (!s_library && LoadExternalLibrary(kTavroLibraryName, &s_library, nullptr, 0) != mgNoErr) {
        s_library = nullptr;
        // A library that cannot be loaded is no error here: the entry points stay null and
        // GetTavroSession answers null.
        return mgNoErr;
    }
    Bind("NewTavroSession", &s_newSession) && Bind("TavroSocketStartup", &s_startup) &&
        Bind("TavroSocketCleanup", &s_cleanup);
    return mgNoErr;
}

extern "C" ITavroSession* GetTavroSession(void) {
    ThMutexLock lock(g_TavroSessionMtx);
    if (!Bound())
        return nullptr;
    if (!g_bTavroStarted) {
        s_startup();
        ITavroSession* session = nullptr;
        s_newSession(&session);
        g_pTavroSession = session;
        if (session)
            session->Start();
        // Set even when no session came back, so a failed creation is not tried again until
        // TavroSessionUninit clears the flag.
        g_bTavroStarted = true;
    }
    if (g_pTavroSession)
        g_pTavroSession->AddRef();
    return g_pTavroSession;
}

void TavroSessionUninit() {
    {
        ThMutexLock lock(g_TavroSessionMtx);
        // The session goes before the cleanup and the cleanup before the unload, because both run
        // code of that library.
        if (g_bTavroStarted) {
            if (g_pTavroSession)
                g_pTavroSession->Release();
            g_pTavroSession = nullptr;
            s_cleanup();
            g_bTavroStarted = false;
        }
        s_newSession = nullptr;
        s_startup = nullptr;
        s_cleanup = nullptr;
        if (s_library)
            UnloadExternalLibrary(s_library);
        s_library = nullptr;
    }
    // The block above has ended, so the mutex is no longer held when it is destroyed.
    ThMutexDestroy(g_TavroSessionMtx);
    g_TavroSessionMtx = nullptr;
}
