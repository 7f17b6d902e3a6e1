/*
 * Decides whether a connecting client is let in, sends control times, formats durations and writes
 * the protocol's access-log lines. Admission tests the address, then the protocol version, then
 * the engine version, and stops at the first refusal, whose code it returns. The log functions
 * turn such a code into a word through a table, so a code without an entry there shows as a dash.
 * Names and extra text pass through WebEscapeControls before they enter a line.
 */
#include "server/remote/frontpanel/admission/FPAdmission.h"

#include <cstdio>
#include <cstring>

#include "context/dirchain/ShellServices.h"
#include "editor/base/AppInfo.h"
#include "manager/report/DebugStream.h"
#include "manager/report/EngineVersion.h"
#include "manager/resfile/ResourceManager.h"
#include "manager/text/SupportRoutines.h"
#include "server/base/TcpAccessList.h"
#include "server/panel/FPObserver.h"
#include "server/remote/frontpanel/connection/FPConnection.h"
#include "server/web/WebLog.h"
#include "server/web/WebServer.h"

static const char _rcsid_[] = "";

namespace {

constexpr char kSource[] = "server/FPProtocol";

std::string VersionText(uint32_t version) {
    // Holds a Pascal string: the length in byte 0, then at most 255 characters.
    unsigned char text[256] = {};
    VersionToText(version, text);
    return std::string(reinterpret_cast<char const*>(text + 1), text[0]);
}

std::string PStrText(unsigned char const* p) {
    return p ? std::string(reinterpret_cast<char const*>(p + 1), p[0]) : std::string();
}

struct ErrorWord {
    MgErr err;
    char const* text;
};

// The refusal at the open is 1341; it is logged with the access word too.
constexpr ErrorWord kErrorWords[] = {
    {kFPErrTcpAccessDenied, "TCPAccessDenied"}, {kFPErrTcpAccessText, "TCPAccessDenied"},
    {kFPErrZBVersion, "IncompatibleZBVersion"}, {kFPErrProtocolVersion, "IncompatibleFPProtocolVersion"},
    {1349, "VIAccessDenied"},                   {1350, "VIIsBroken"},
    {1351, "WrongVIType"},                      {1352, "VIIsNotInMemory"},
    {1353, "InvalidVIState"},
};

// Indexed by the FPLogEvent value, so the order must follow that enum: 4 gives VIReqDenied.
constexpr char const* kEventWords[] = {"ConnAllowed",    "ConnDenied",     "ConnClosed",     "VIReqAllowed",
                                       "VIReqDenied",    "ControlGranted", "ControlRegained"};

constexpr int32_t kUnitWordList = 27000;
constexpr int32_t kFirstUnitWord = 19;
constexpr char const* kUnitWords[] = {"days", "day", "hours", "hour", "minutes", "minute", "seconds", "second"};

// Unit u (0 days .. 3 seconds), plural above 1.
std::string UnitWord(int32_t unit, uint32_t n) {
    // Plural and singular sit side by side for each unit. One hour is unit 1 with n = 1, so k = 1
    // * 2 + 1 = 3: "hour", or list entry 19 + 3 = 22. A count of 0 takes the singular.
    int32_t const k = unit * 2 + (n > 1 ? 0 : 1);
    unsigned char text[256] = {};
    RsrcFile_t* const file = ShellAppResFile();
    if (file && RGetIndString(file, text, kUnitWordList, kFirstUnitWord + k) == mgNoErr)
        return std::string(reinterpret_cast<char const*>(text + 1), text[0]);
    return kUnitWords[k];
}

}  // namespace

MgErr FPServerSendControlTime(RemoteFPObserver* observer, uint32_t seconds) {
    // Casting a null pointer gives null, so the test below covers a missing observer, an observer
    // without a connection and a connection of another class.
    auto* const conn = observer ? dynamic_cast<FPConnection*>(observer->GetConnection()) : nullptr;
    if (!conn) {
        DebugStream(kSource, __LINE__, _rcsid_, kDWarnInternal)
            << "FPServerSendControlTime: remote observer has no connection !!!";
        return mgArgErr;
    }
    FPMsgInfo msg;
    conn->InitMsgInfo(&msg, kFPServerControlTime, static_cast<uint32_t>(observer->viRefC),
                      static_cast<uint32_t>(observer->viRefS));
    msg.params[0] = seconds;
    return conn->SendPacket(&msg, 0);
}

void FPPFormatDuration(uint32_t seconds, unsigned char* out) {
    // Each remainder feeds the next smaller unit: 93784 seconds split into 1 day, 2 hours, 3
    // minutes and 4 seconds.
    uint32_t const parts[] = {seconds / 86400, seconds % 86400 / 3600, seconds % 3600 / 60, seconds % 60};
    std::string text;
    for (int32_t unit = 0; unit < 4; ++unit) {
        // Seconds are written even when 0, so the text is never empty: 3600 becomes "1 hour 0
        // second" with the English words.
        if (unit < 3 && parts[unit] == 0)
            continue;
        text += std::to_string(parts[unit]) + " " + UnitWord(unit, parts[unit]) + (unit < 3 ? " " : "");
    }
    // The length has to fit the leading byte, so out needs room for up to 256 bytes; no
    // terminating zero is added.
    size_t const n = text.size() > 255 ? 255 : text.size();
    out[0] = static_cast<unsigned char>(n);
    std::memcpy(out + 1, text.data(), n);
}

MgErr FPPCheckClientVersion(FPPacketHeader const& open, std::string* text) {
    uint32_t const protocol = open.Arg(kFPOpenArgProtocol);
    uint32_t const engine = open.Arg(kFPOpenArgEngine);
    uint32_t const oldest = open.Arg(kFPOpenArgOldest);
    char line[256];
    // Protocol versions must be equal. They are compared first, so a client that fails both tests
    // gets the protocol's error.
    if (protocol != kFPProtocolVersion) {
        std::snprintf(line, sizeof line,
                      "Incompatible Remote Panel Protocol version. server version = %ld. client version = %ld",
                      static_cast<long>(kFPProtocolVersion), static_cast<long>(protocol));
        if (text)
            *text = line;
        return kFPErrProtocolVersion;
    }
    // Checked both ways: the client's engine may not be below the server's oldest accepted one,
    // nor the server's engine below the oldest the client accepts. Equal versions pass.
    if (engine < kZBOldestCompatibleVersion || oldest > kZBEngineVersion) {
        std::snprintf(line, sizeof line, "Incompatible Zembrol version. server version = %s. client version = %s",
                      gZBVersionStr, VersionText(engine).c_str());
        if (text)
            *text = line;
        return kFPErrZBVersion;
    }
    return mgNoErr;
}

MgErr FPPAdmitPanelClient(uint32_t ipAddr, FPPacketHeader const& open, std::string* text) {
    // This refusal leaves text untouched, so the caller gets a code without a reason.
    if (!ZBSTcpAccessAllowed(gWeb.tcpAccess, ipAddr, 1))
        return kFPErrTcpAccessDenied;
    return FPPCheckClientVersion(open, text);
}

char const* FPPLogEventText(int32_t event) {
    constexpr int32_t n = static_cast<int32_t>(sizeof kEventWords / sizeof kEventWords[0]);
    return event >= 0 && event < n ? kEventWords[event] : "-";
}

char const* FPPLogErrorText(MgErr err) {
    for (ErrorWord const& w : kErrorWords)
        if (w.err == err)
            return w.text;
    return "-";
}

std::string FPPAccessLine(FPConnection const* conn, unsigned char const* viName, int32_t event, MgErr err,
                          char const* extra, std::string const& date) {
    std::string const peer = conn ? WebEscapeControls(PStrText(conn->name)) : std::string("localhost");
    // A null name gives a bare dash, an empty one a pair of quotes.
    std::string const vi = viName ? "\"" + WebEscapeControls(PStrText(viName)) + "\"" : std::string("-");
    std::string client;
    std::string address;
    if (conn) {
        client = WebEscapeControls(conn->clientName);
        char dotted[32];
        uint32_t const a = conn->ipAddr;
        std::snprintf(dotted, sizeof dotted, "(%ld.%ld.%ld.%ld)", static_cast<long>((a >> 24) & 0xFF),
                      static_cast<long>((a >> 16) & 0xFF), static_cast<long>((a >> 8) & 0xFF),
                      static_cast<long>(a & 0xFF));
        address = dotted;
    }
    // Separators stay around empty fields, so without a connection three spaces stand between the
    // VI field and extra.
    return peer + " - - [" + date + "] FPP " + FPPLogEventText(event) + " " + FPPLogErrorText(err) + " " + vi +
           " " + client + " " + address + " " + WebEscapeControls(extra ? extra : "") + "\n";
}

void FPPLogAccess(FPConnection const* conn, unsigned char const* viName, int32_t event, MgErr err,
                  char const* extra) {
    WebServerLogLine(FPPAccessLine(conn, viName, event, err, extra, WebServerLogDate(0)));
}
