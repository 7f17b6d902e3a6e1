// Binding downloadable link objects to the host's channels: the channel of
// a link object (made when missing), the host's channel number stored in
// it, and the look-ups from a host channel back to the object.
#pragma once

#include <cstdint>

#include "manager/report/MgErr.h"

class DownLoadableLinkObj;
class RTConnection;
class VirtualInstrument;
class ZBContext;
struct ChanInfo;

// A channel flag: the host keeps the channel's VI in memory (one purge
// protection of the VI, given back when the host closes it).
inline constexpr uint32_t kChanHostKeepsVI = 0x200;

// The channel of the link object, created (remote number 0) when it has
// none: 0; 1 without an object or for a corrupted channel; 64 without a
// protocol; 66 without a live connection or channel storage; 2 when no
// channel could be made.
MgErr AllocateChannel(RTConnection* conn, DownLoadableLinkObj* obj, ChanInfo** out);

// With protect (and a VI that does not run remotely) the VI is first kept
// from purging; then the object's channel gets the host's number.
MgErr BindHostChannel(RTConnection* conn, DownLoadableLinkObj* obj, uint32_t hostChannel, ChanInfo** out,
                      bool protect);

// A VI kept in memory for the host (purgeable 0) or given back (1).
void SetPurgeabilityOfApp(VirtualInstrument* vi, int32_t purgeable);

// The channel record of the object, null when it has none.
ChanInfo* ChannelOf(RTConnection* conn, DownLoadableLinkObj const* obj);

// The downloadable object whose channel has the host's number, or null.
DownLoadableLinkObj* FindLinkObjByChannel(RTConnection* conn, uint32_t hostChannel);
// Its VI when it is a VI's link object; another kind is reported.
VirtualInstrument* FindVIByChannel(RTConnection* conn, uint32_t hostChannel);

