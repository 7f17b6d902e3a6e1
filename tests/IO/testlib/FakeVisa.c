/* A VISA library for the I/O name tests: a resource search over the names
   the test sets, the refresh and search-mode attributes, and what was asked. */
#include <stdint.h>
#include <string.h>

typedef int32_t ViStatus;
typedef uint32_t ViSession;
typedef uint32_t ViAttr;
typedef uintptr_t ViAttrState;

enum { kMaxResources = 16, kDescSize = 256, kMaxModeSets = 8 };
static const ViAttr kRefreshAttr = 0x3FFF018F;
static const ViAttr kModeAttr = 0x3FFF0190;

static char g_resources[kMaxResources][kDescSize];
static int g_count;
static int g_next;
static int g_failNextAt = -1;
static char g_pattern[kDescSize];
static uint16_t g_refresh;
static uint16_t g_mode = 1;
static ViAttrState g_modeSets[kMaxModeSets];
static int g_modeSetCount;
static int g_closes;

void FakeVisaReset(void) {
    g_count = 0;
    g_next = 0;
    g_failNextAt = -1;
    g_pattern[0] = 0;
    g_refresh = 0;
    g_mode = 1;
    g_modeSetCount = 0;
    g_closes = 0;
}

void FakeVisaSetResources(const char* const* names, int n) {
    g_count = n < kMaxResources ? n : kMaxResources;
    for (int i = 0; i < g_count; ++i) {
        strncpy(g_resources[i], names[i], kDescSize - 1);
        g_resources[i][kDescSize - 1] = 0;
    }
}

void FakeVisaFailFindNextAt(int index) { g_failNextAt = index; }
void FakeVisaSetRefresh(uint16_t value) { g_refresh = value; }
const char* FakeVisaPattern(void) { return g_pattern; }
int FakeVisaModeSetCount(void) { return g_modeSetCount; }
ViAttrState FakeVisaModeSet(int i) { return i >= 0 && i < g_modeSetCount ? g_modeSets[i] : 0; }
uint16_t FakeVisaMode(void) { return g_mode; }
int FakeVisaCloses(void) { return g_closes; }

ViStatus viOpenDefaultRM(ViSession* session) {
    *session = 0x100;
    return 0;
}

ViStatus viFindRsrc(ViSession rm, const char* expr, ViSession* list, uint32_t* count, char* desc) {
    (void)rm;
    strncpy(g_pattern, expr, kDescSize - 1);
    *list = 0x200;
    *count = (uint32_t)g_count;
    g_next = 0;
    if (g_count == 0)
        return (ViStatus)0xBFFF0011;
    strcpy(desc, g_resources[g_next++]);
    return 0;
}

ViStatus viFindNext(ViSession list, char* desc) {
    (void)list;
    if (g_next == g_failNextAt || g_next >= g_count)
        return (ViStatus)0xBFFF0011;
    strcpy(desc, g_resources[g_next++]);
    return 0;
}

ViStatus viClose(ViSession object) {
    (void)object;
    ++g_closes;
    return 0;
}

ViStatus viGetAttribute(ViSession object, ViAttr attr, void* value) {
    (void)object;
    if (attr == kRefreshAttr) {
        *(uint16_t*)value = g_refresh;
        return 0;
    }
    if (attr == kModeAttr) {
        *(uint16_t*)value = g_mode;
        return 0;
    }
    return (ViStatus)0xBFFF001D;
}

ViStatus viSetAttribute(ViSession object, ViAttr attr, ViAttrState value) {
    (void)object;
    if (attr != kModeAttr)
        return (ViStatus)0xBFFF001D;
    if (g_modeSetCount < kMaxModeSets)
        g_modeSets[g_modeSetCount++] = value;
    g_mode = (uint16_t)value;
    return 0;
}
