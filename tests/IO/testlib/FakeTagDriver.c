/* An I/O-name driver module for the driver table tests: which entry points
   it has and what its GetInfo answers come from the build. */
#include <stdint.h>
#include <string.h>

typedef int32_t MgErr;

/* The engine's exports the module reaches in the program that loads it. */
extern MgErr ZbVariantPStrGetStringAttr(void** slot, const unsigned char* name, void*** value);
extern MgErr DSDisposeHandle(void** handle);

/* Whether the last filter given to GetIOControlNames was one, and the text of
   its "appVIServer". */
static int g_filterGiven;
static char g_appVIServer[256];
int FakeTagDriverFilterGiven(void) { return g_filterGiven; }
const char* FakeTagDriverAppVIServer(void) { return g_appVIServer; }

#ifndef ZB_FAKE_TAGDRIVER_NO_NAMES
static void KeepFilter(void* filter) {
    g_filterGiven = filter != 0;
    g_appVIServer[0] = 0;
    void* slot = filter;
    void** text = 0;
    if (filter && ZbVariantPStrGetStringAttr(&slot, (const unsigned char*)"\013appVIServer", &text) == 0 && text) {
        int32_t n;
        memcpy(&n, *text, sizeof n);
        if (n > 255)
            n = 255;
        memcpy(g_appVIServer, (char*)*text + sizeof n, (size_t)n);
        g_appVIServer[n] = 0;
        DSDisposeHandle(text);
    }
}
#endif

const char* FakeTagDriverName(void) { return ZB_FAKE_TAGDRIVER_NAME; }

static int g_namesCalls;
int FakeTagDriverNamesCalls(void) { return g_namesCalls; }

#ifndef ZB_FAKE_TAGDRIVER_NO_NAMES
MgErr GetIOControlNames(uint32_t app, const unsigned char* tagClass, void* names, void* attributes, void* filter,
                        int32_t flags) {
    (void)app;
    (void)tagClass;
    (void)names;
    (void)attributes;
    KeepFilter(filter);
    ++g_namesCalls;
    return 100 + flags;
}
#endif

#ifdef ZB_FAKE_TAGDRIVER_INFO
MgErr GetInfo(uint32_t app, uint32_t obj, const unsigned char* tagClass, void* filter, int32_t selector, void* in,
              void** out) {
    (void)app;
    (void)obj;
    (void)tagClass;
    (void)filter;
    (void)in;
    (void)out;
    return selector == 1 ? ZB_FAKE_TAGDRIVER_INFO : 0;
}
#endif
