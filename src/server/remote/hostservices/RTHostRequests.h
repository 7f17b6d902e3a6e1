// What the target asks of its host: alerts of a headless target shown on
// the host (kOpOneButtonAlert, kOpTwoButtonAlert), pings (kOpPingFromEZB)
// and the download of a VI a running VI cannot find (kOpDownLoadRequest).
// Each waits for the host's answer in the protocol wait loop, bounded by
// the synchronous-call time-out; inside the command dispatch, where no
// answer can be read, each answers 66 and sends nothing.
#pragma once

#include <cstdint>

#include "manager/path/PathManager.h"
#include "manager/report/MgErr.h"

class RTProtocol;
class VirtualInstrument;
class ZBContext;

// The text kinds of an alert's message.
inline constexpr int32_t kRTAlertLStrHandle = 48;
inline constexpr int32_t kRTAlertCString = 52;
inline constexpr int32_t kRTAlertPString = 53;
inline constexpr MgErr kRTHostNotConnectedErr = 64;
inline constexpr MgErr kRTDynamicDownloadRefusedErr = 42;
// The channel flag of a VI downloaded on a running VI's request.
inline constexpr uint32_t kChanDownloadedOnRequest = 0x40;

// The alert's message (text of the kind, none for null), the first button's
// label and, for two buttons, the second's with its word; the two words go
// with either.
struct RTHostAlert {
    int32_t textKind = kRTAlertPString;
    void const* text = nullptr;
    unsigned char const* title = nullptr;
    unsigned char const* second = nullptr;
    uint32_t secondWord = 0;
    uint32_t words[2] = {};
};

// The alert on the protocol's host: the synchronous call's error (1 for
// another text kind, 64 when the host is not established); *button the
// host's answer to two buttons (0 when the call failed).
MgErr RTAlertHost(RTProtocol* protocol, bool twoButtons, RTHostAlert const& alert, uint32_t* button);

// The default context's host: 0 without a protocol server (one button),
// 64 when the host is not established.
MgErr OneButtonAlertToHost(int32_t textKind, void const* text, unsigned char const* title, uint32_t word1,
                           uint32_t word2);
// The button the host answers; 0 when the call failed, 64 without a
// protocol server or an established host.
uint32_t TwoButtonAlertToHost(int32_t textKind, void const* text, unsigned char const* title,
                              unsigned char const* second, uint32_t secondWord, uint32_t word1, uint32_t word2);

// With a VI: its context's host, when the VI has a host channel, and the
// host's answer is awaited; without one: the given protocol (1 for none),
// not awaited. 64 when the host is not established.
MgErr PingHost(RTProtocol* protocol, VirtualInstrument* vi);

// A running VI's request for the VI it misses: 0 without a protocol, 64
// when the host is not established, 42 unless "AllowDynamicDownload" (read
// once) is true; else the answer's result, the VI's channel marked when it
// arrived.
extern "C" MgErr HZBDownLoadRequest(ZBContext* context, Path_t** path, unsigned char* name, unsigned int unused);

// The IPv4 address of the main context's host: 1 without a place for it,
// 64 without a live protocol.
extern "C" MgErr GetZBRTHostIP(unsigned int* ip);

// The engine's start-up: the headless alerts reach a connected host.
void InstallHostRequestServices();
