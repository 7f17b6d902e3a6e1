// Channels: the records that pair the host's number for a VI or library
// (remoteChannelID) with the target's (the channel cookie) and the object.
// The link-object side (the cookie kept in the link object, reservations,
// purge protection) goes through RTChannelHooks, which the linker's layer
// fills.
#pragma once

#include <cstdint>

#include "manager/memory/MemoryManager.h"
#include "manager/report/HookCensus.h"
#include "manager/report/MgErr.h"
#include "manager/threads/CookieJar.h"

class RTConnection;
class RTProtocol;
class VirtualInstrument;

// Flag bits of a channel.
enum : uint32_t { kChanRemoteDebug = 1, kChanPurgeProtected = 0x100 };

struct ChanInfo {
    uint32_t flags;
    MagicCookie_t channel;
    MagicCookie_t connection;
    uint32_t remoteChannelID;
    void* linkObj;
    uint32_t words[3];
    UHandle dataHandles;  // an int32 count, then that many handles
    int16_t reservedCount;
};

struct RTChannelHooks {
    // Whether the link object still is a downloadable one, and whether a VI's.
    bool (*isValidLinkObj)(void* linkObj) = nullptr;
    bool (*isVILinkObj)(void* linkObj) = nullptr;
    MagicCookie_t (*ezbChannel)(void* linkObj) = nullptr;
    void (*setEzbChannel)(void* linkObj, MagicCookie_t channel) = nullptr;
    // The VI's reservation count, set; 0 unreserves it.
    int32_t (*viReservedCount)(void* linkObj) = nullptr;
    void (*setVIReservedCount)(void* linkObj, int32_t count) = nullptr;
    void (*unreserveVI)(void* linkObj) = nullptr;
    // Gives back one purge protection of a library.
    void (*givePurgeProtection)(void* linkObj) = nullptr;
    // The VI of a VI link object (null for another kind) and the object's
    // qualified name (a Pascal string).
    VirtualInstrument* (*viOfLinkObj)(void* linkObj) = nullptr;
    unsigned char const* (*linkObjName)(void* linkObj) = nullptr;
    // kOpDoMultiDebugStep of a VI on a host channel (posted 1171).
    MgErr (*sendMultiDebugStep)(VirtualInstrument* vi, intptr_t startNode, intptr_t nodeCount, intptr_t element,
                                intptr_t flag1, intptr_t flag2) = nullptr;
};

RTChannelHooks& GetRTChannelHooks();
// The entries still empty, as "RTChannelHooks.entry".
HookNames EmptyRTChannelHooks();

// A new channel of the connection's protocol: null (reported) without
// memory or a cookie, or without a protocol.
ChanInfo* CreateChannel(RTConnection* conn, uint32_t remoteChannelID);
MgErr CloseChannel(RTConnection* conn, MagicCookie_t channel);
void CloseAllConnChannels(RTConnection* conn);
// The record of a cookie, null when none.
ChanInfo* FindChannel(RTProtocol* protocol, MagicCookie_t channel);
// The record of a cookie whose link object is a VI's that still exists;
// null for none or another kind.
ChanInfo* FindVIChannel(RTProtocol* protocol, MagicCookie_t channel);
// The VI of such a channel, or null.
VirtualInstrument* ChannelVI(RTProtocol* protocol, MagicCookie_t channel);

// Fills the hooks from the linker's link objects and VIs (start-up).
void InstallRTChannelLinkHooks();
