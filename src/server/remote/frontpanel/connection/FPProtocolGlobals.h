// What the front-panel and remote-debug protocols share: the number of
// initialised instances, the shutting-down word, the time-outs and limits
// of the configuration and the cached VI images. gFP is the remote-panel
// server's instance.
#pragma once

#include <atomic>
#include <cstdint>

#include "manager/report/MgErr.h"

class RZBVIImageList;

class ProtocolGlobals {
public:
    ProtocolGlobals() = default;
    virtual ~ProtocolGlobals();
    ProtocolGlobals(ProtocolGlobals const&) = delete;
    ProtocolGlobals& operator=(ProtocolGlobals const&) = delete;

    // Reads the settings; 0.
    virtual MgErr Init();
    // Nothing unless initialised; drops the image list.
    virtual void UnInit();
    virtual void StartControlTimer(uint32_t) {}

    static int32_t InitRefCount();
    // The image list, made with the first image kept; null before Init or
    // without memory.
    RZBVIImageList* ImageList();

    // Set at quit: a failed read no longer closes its connection.
    std::atomic<int32_t> shuttingDown{0};
    int32_t timeoutSecs = 0;
    int32_t queueLimit = 0;
    int32_t netLoadBucketSecs = 0;
    int32_t netLoadSecs = 0;
    // Whether the connections count their traffic; off until set.
    std::atomic<int32_t> netLoadLogging{0};
    RZBVIImageList* imageList = nullptr;
    bool initialised = false;
};

class FPProtocolGlobals final : public ProtocolGlobals {
public:
    // The shared settings, then supervision, ping, close time and control
    // time limit; the connections' settings follow them.
    MgErr Init() override;
    // Arms the control timer for that many seconds; a timer already armed
    // is stopped and the deadlines are checked at once instead.
    void StartControlTimer(uint32_t seconds) override;

    bool controlTimerArmed = false;
    int32_t inactivityOn = 0;
    int32_t pingMs = 0;
    int32_t closeMs = 0;
    uint32_t controlTimeLimit = 0;
    int32_t cloneCounter = 0;
    // The remote-panel server's enable flag (application property 67).
    std::atomic<int32_t> serverEnabled{0};
};

extern FPProtocolGlobals gFP;

// Configuration tokens of the settings.
inline constexpr int32_t kFPNetLoadBucketToken = 276;
inline constexpr int32_t kFPNetLoadSecsToken = 277;
inline constexpr int32_t kFPTimeoutToken = 293;
inline constexpr int32_t kFPQueueLimitToken = 294;
inline constexpr int32_t kFPPingToken = 452;
inline constexpr int32_t kFPCloseToken = 453;
inline constexpr int32_t kFPSupervisionToken = 454;

// Sets gFP's shutting-down word, drops its images and closes every
// connection not closing yet with 0, so that each client is sent the
// close message.
void FPPCleanUpConnections();
