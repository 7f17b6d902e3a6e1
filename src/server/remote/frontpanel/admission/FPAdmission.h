// Admission of a remote-panel client at its open (address list, then the
// version rule) and the protocol's lines in the web server's access log.
#pragma once

#include <cstdint>
#include <string>

#include "manager/report/MgErr.h"
#include "server/remote/frontpanel/packet/FPPacket.h"

class FPConnection;
class RemoteFPObserver;


inline constexpr MgErr kFPErrTcpAccessDenied = 1341;
inline constexpr MgErr kFPErrTcpAccessText = 1343;
inline constexpr MgErr kFPErrProtocolVersion = 1344;
inline constexpr MgErr kFPErrZBVersion = 1345;

// Header offsets 20, 24 and 28 of kFPClientOpen: the client's engine
// version, the oldest engine it accepts and its protocol version.
inline constexpr int32_t kFPOpenArgEngine = 0;
inline constexpr int32_t kFPOpenArgOldest = 1;
inline constexpr int32_t kFPOpenArgProtocol = 2;

// 0, 1344 or 1345; on a refusal the reason is written into text.
MgErr FPPCheckClientVersion(FPPacketHeader const& open, std::string* text);

// The open of a panel connection: 1341 when the web server's access list
// refuses the address, else the version rule.
MgErr FPPAdmitPanelClient(uint32_t ipAddr, FPPacketHeader const& open, std::string* text);

// Tells the observer's client how many seconds of control it has: 58 with
// the observer's VI references and the seconds in P0. 1 (reported) when the
// observer has no front-panel connection.
MgErr FPServerSendControlTime(RemoteFPObserver* observer, uint32_t seconds);

// The duration as "<n> <unit> " for days, hours and minutes that are not 0,
// then "<n> <unit>" for the seconds, cut to 255 bytes. The unit words are
// entries 19 .. 26 of string list 27000 of the application's resource file
// (plural, then singular, for days, hours, minutes, seconds), English ones
// when it has none.
void FPPFormatDuration(uint32_t seconds, unsigned char* out);

enum FPLogEvent : int32_t {
    kFPLogConnAllowed = 0,
    kFPLogConnDenied = 1,
    kFPLogConnClosed = 2,
    kFPLogVIReqAllowed = 3,
    kFPLogVIReqDenied = 4,
    kFPLogControlGranted = 5,
    kFPLogControlRegained = 6,
};

char const* FPPLogEventText(int32_t event);
// The error's word in the log; "-" for 0 and codes without one.
char const* FPPLogErrorText(MgErr err);
// The line FPPLogAccess writes, peer text escaped so that it stays on one
// line. Without a connection the peer is "localhost" and the client's
// name and address are empty.
std::string FPPAccessLine(FPConnection const* conn, unsigned char const* viName, int32_t event, MgErr err,
                          char const* extra, std::string const& date);
// Appends the line to the web server's access log when logging is on.
void FPPLogAccess(FPConnection const* conn, unsigned char const* viName, int32_t event, MgErr err,
                  char const* extra);
