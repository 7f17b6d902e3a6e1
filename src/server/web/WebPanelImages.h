// Snapshot ("/.snap?") and monitor ("/.monitor?") requests: the query walk,
// the VI access check, browser detection, the image cache and server push.
// This target has no panel renderer: without one registered every image
// request ends without an image.
#pragma once

#include <cstdint>
#include <string>

#include "manager/report/HookCensus.h"
#include "manager/report/MgErr.h"

struct Path_t;
struct WebConnInfo;

inline constexpr char kWebPushBoundary[] = "--------------------------------------------Qanto_Web_Server";
inline constexpr int32_t kWebPurgeIntervalMs = 120000;
inline constexpr int32_t kWebPurgeAgeMs = 60000;

struct WebPanelImageKey {
    std::string viName;
    int32_t imgType;
    int32_t depth;
    int32_t quality;      // JPEG only, else 0
    int32_t compression;  // PNG only, else 0
    int32_t full;
};

// Renders an image into *image; false when there is none.
using WebPanelRenderer = bool (*)(WebPanelImageKey const& key, std::string* image);
// A null renderer gives no images again; returns the one before.
WebPanelRenderer WebServerSetPanelRenderer(WebPanelRenderer renderer);

struct WebPanelHooks {
    // Whether remote panels can reach a VI of that name; its path (a new
    // handle, may stay null) when found. The web server's services fill it
    // with the remote panels' look-up.
    // The VI's own qualified name goes into found (a Pascal string of up to
    // 255 bytes), which the access list is asked about too.
    HookSlot<int32_t (*)(unsigned char const* name, Path_t*** path, unsigned char* found)> findPanelVI{
        "WebPanelHooks.FindPanelVI"};
};
WebPanelHooks& GetWebPanelHooks();

void WebServerDetectBrowser(WebConnInfo* conn);
bool WebServerBrowserDoesServerPush(WebConnInfo const* conn);
bool WebServerBrowserTakesPNG(WebConnInfo const* conn);
// The query walk and the decisions of steps 1 to 3 (status 0 when none).
void WebServerParseCommand(WebConnInfo* conn);
MgErr WebServerProcessCommand(WebConnInfo* conn);

// The image for the connection's VI and options, from the cache or rendered;
// false when none.
bool WebServerGetPanelImage(WebConnInfo* conn, std::string* image);
void PurgeImageCache(int32_t maxAgeMs);
// The millisecond clock of the image cache's ages and of the purge timer's
// arming (that clock's time + kWebPurgeIntervalMs on the tick clock):
// MilliSecs unless replaced; null restores it.
void WebServerSetImageCacheClock(uint32_t (*clock)());
int32_t WebImageCacheCount();
// Stops the push schedule and frees its records (their connections stay).
void WebServerClearPushList();
int32_t WebPushListCount();
void UpdateServerPushAnimationsCallback(uintptr_t);
void PurgeImageCacheCallback(uintptr_t);
