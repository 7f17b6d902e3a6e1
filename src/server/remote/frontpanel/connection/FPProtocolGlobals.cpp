/*
 * Loads the protocol settings from the configuration, keeps the cached image list and shuts the
 * remote-panel connections down. The base Init reads the values both protocols share; the
 * FPProtocolGlobals one runs it first, adds its own and copies the results, clamped, into the
 * FPSettings that connections consult. One file-wide counter tracks the initialised instances, and
 * each instance's flag keeps it from being counted twice.
 */
#include "server/remote/frontpanel/connection/FPClientCodePtrs.h"
#include "server/remote/frontpanel/connection/FPProtocolGlobals.h"

#include <new>

#include "manager/config/CfgToken.h"
#include "manager/config/CfgValue.h"
#include "manager/config/ConfigAccess.h"
#include "manager/report/DebugStream.h"
#include "server/base/VIAccessList.h"
#include "server/panel/FPObjRefMappings.h"
#include "server/panel/RZBVIImageList.h"
#include "server/remote/frontpanel/connection/FPConnTable.h"
#include "server/remote/frontpanel/connection/FPConnectionHooks.h"
#include "server/remote/frontpanel/connection/FPConnection.h"

static const char _rcsid_[] = "";

FPProtocolGlobals gFP;

namespace {

constexpr char kSource[] = "server/FPProtocol";

std::atomic<int32_t> gInitRefCount{0};

// *value is written only on success, so a caller's preset survives a failed read.
bool ReadToken(int32_t type, int32_t token, int32_t* value) {
    int32_t v = 0;
    if (CfgGetDefault(type, CfgToken(token), &v) != mgNoErr)
        return false;
    *value = v;
    return true;
}

// Absent or 0 gives the default.
int32_t NonZeroLong(int32_t token, int32_t fallback) {
    // Negative settings pass through; callers that cannot use them clamp the result themselves.
    int32_t v = 0;
    return ReadToken(kCfgLong, token, &v) && v != 0 ? v : fallback;
}

// Only an absent key gives the default.
int32_t Long(int32_t type, int32_t token, int32_t fallback) {
    int32_t v = 0;
    return ReadToken(type, token, &v) ? v : fallback;
}

// The limit of a VI access entry without a leading number; the default
// without a setting.
uint32_t ControlTimeLimit() {
    int32_t v = 0;
    return ReadToken(kCfgLong, kControlTimeLimitToken, &v) && v >= 0 ? static_cast<uint32_t>(v)
                                                                      : kDefaultControlTimeLimit;
}

}  // namespace

// gFP lives to the end of the process; its list is not disposed after the
// memory manager.
ProtocolGlobals::~ProtocolGlobals() = default;

int32_t ProtocolGlobals::InitRefCount() {
    return gInitRefCount.load();
}

MgErr ProtocolGlobals::Init() {
    timeoutSecs = NonZeroLong(kFPTimeoutToken, 60);
    queueLimit = NonZeroLong(kFPQueueLimitToken, 500);
    // A divisor: never below 1.
    netLoadBucketSecs = NonZeroLong(kFPNetLoadBucketToken, 1);
    if (netLoadBucketSecs < 1)
        netLoadBucketSecs = 1;
    netLoadSecs = NonZeroLong(kFPNetLoadSecsToken, 20);
    // A repeated Init reads the settings again but does not raise the count, so one UnInit still
    // balances it.
    if (!initialised) {
        initialised = true;
        ++gInitRefCount;
    }
    return mgNoErr;
}

// Made on first use. An allocation failure leaves the pointer null, so the next call tries again.
RZBVIImageList* ProtocolGlobals::ImageList() {
    if (!imageList && initialised)
        imageList = new (std::nothrow) RZBVIImageList();
    return imageList;
}

void ProtocolGlobals::UnInit() {
    if (!initialised)
        return;
    // Cleared before the list is deleted: ImageList makes a list only while this is set, and a
    // second UnInit returns at once.
    initialised = false;
    if (--gInitRefCount < 0) {
        DebugStream(kSource, __LINE__, _rcsid_, kDWarnInternal)
            << "ProtocolGlobals::UnInit: M_initRefCount is already 0";
        gInitRefCount = 0;
    }
    delete imageList;
    imageList = nullptr;
    FPDisposeProcessMapping();
}

MgErr FPProtocolGlobals::Init() {
    if (MgErr const err = ProtocolGlobals::Init())
        return err;
    inactivityOn = Long(kCfgBoolean, kFPSupervisionToken, 1) != 0 ? 1 : 0;
    pingMs = Long(kCfgLong, kFPPingToken, 20000);
    closeMs = Long(kCfgLong, kFPCloseToken, 120000);
    controlTimeLimit = ControlTimeLimit();
    FillFPClientCodePtrs();
    FPSettings& s = GetFPSettings();
    // Seconds become milliseconds without overflow: 60 gives 60000, and 2147482 is the largest
    // value multiplied. Zero, negative or larger values become INT32_MAX, roughly 24 days.
    s.stallTimeoutMs = timeoutSecs > 0 && timeoutSecs < INT32_MAX / 1000 ? timeoutSecs * 1000 : INT32_MAX;
    s.queueLimit = queueLimit > 0 ? queueLimit : 1;
    s.inactivityOn = inactivityOn;
    // Negative times become 0 in the connections' settings, while the members here keep the
    // configured value.
    s.pingMs = pingMs > 0 ? pingMs : 0;
    s.closeMs = closeMs > 0 ? closeMs : 0;
    return mgNoErr;
}

void FPProtocolGlobals::StartControlTimer(uint32_t seconds) {
    // Loaded once, so the pointer tested is the one called; without a hook the request is dropped.
    if (auto const start = GetFPConnectionHooks().startControlTimer.load(std::memory_order_acquire))
        start(seconds);
}

void FPPCleanUpConnections() {
    // Set before any connection is closed, so that reads failing during the shutdown already see
    // it.
    gFP.shuttingDown = 1;
    // The images go before the memory manager checks what is left.
    delete gFP.imageList;
    // Nulled because UnInit deletes the same pointer if it runs later.
    gFP.imageList = nullptr;
    if (auto const stop = GetFPConnectionHooks().stopControlTimer.load(std::memory_order_acquire))
        stop();
    // Walks IDs instead of pointers and resolves each one just before use, so a connection that
    // has gone since the list was taken is skipped.
    for (MagicCookie_t const id : FPConnectionIDs())
        if (FPConnection* const conn = ResolveConnectionID(id); conn && !conn->IsClosing())
            conn->Close(mgNoErr);
}
