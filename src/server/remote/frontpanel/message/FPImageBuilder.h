// The VI image a server sends (kFPDownloadVI and the other image messages):
// after the header a 580-byte descriptor of big-endian words, then the VI's
// record blocks, whose length words are left native for the write path.
#pragma once

#include <cstdint>

#include "manager/report/MgErr.h"
#include "server/remote/frontpanel/packet/FPPacket.h"

class FPServerConnection;
class VirtualInstrument;

// Image flags of a panel and of a debugging connection.
inline constexpr uint32_t kFPImageFlagsPanel = 0x201005;
inline constexpr uint32_t kFPImageFlagsDebug = 0x201004;

// Builds vi's image into the connection's packet after header (native,
// its viRef word the message's) with name as the requested name (null:
// empty). 0 and the tail length; on failure kFPServerVIError (1348, or 2
// for memory) goes to the client with the VI's qualified name and the
// header's refSeqNo, a panel client's kFPDownloadVI reference of a VI it
// does not show yet is released, and the error is returned.
MgErr FPBuildVIImage(FPServerConnection* conn, VirtualInstrument* vi, FPPacketHeader const& header,
                     unsigned char const* name, uint32_t* tailLength);
