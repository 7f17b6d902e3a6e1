/*
 * Sends single requests to the network-interface service and reads its line answers. Each request
 * opens the service, which looks up the port, connects and reads the greeting, then writes one
 * line and reads the reply. AskOK turns every failure into 1, while Refresh returns the error code
 * and keeps either the complete list or nothing. The connection is local to the request, so every
 * return closes it.
 */
#include "server/net/NetInterfaceClient.h"

#include <cstring>
#include <new>
#include <string>

#include "manager/net/NetAddress.h"
#include "manager/net/TCPConnections.h"
#include "manager/text/AsciiCase.h"
#include "server/net/ServiceLocator.h"

namespace {

constexpr int32_t kLocatorMs = 30000;

bool IsSpace(char c) {
    return c == ' ' || c == '\t' || c == '\v' || c == '\f' || c == '\r' || c == '\n';
}

// Only the two letters pass, in either case; ReadLine has already taken off the line end.
bool IsOK(std::string const& line) {
    return line.size() == 2 && (line[0] == 'O' || line[0] == 'o') && (line[1] == 'K' || line[1] == 'k');
}

// "<verb> <name>\r\n" answered by "OK": 0, else 1.
int32_t AskOK(char const* verb, unsigned char const* name, int32_t timeoutMs) {
    if (!name)
        return 1;
    std::string const text(reinterpret_cast<char const*>(name + 1), name[0]);
    if (text.find_first_of("\r\n") != std::string::npos)
        return 1;
    // The clock starts here, so the port lookup uses up part of timeoutMs too.
    LineConnection conn(timeoutMs);
    if (OpenNetInterfaceService(&conn) != mgNoErr)
        return 1;
    std::string answer;
    if (conn.WriteAll(std::string(verb) + " " + text + "\r\n") != mgNoErr || conn.ReadLine(&answer) != mgNoErr)
        return 1;
    return IsOK(answer) ? 0 : 1;
}

}  // namespace

MgErr OpenNetInterfaceService(LineConnection* conn) {
    NetAddr self = {};
    unsigned char const none[1] = {0};
    MgErr err = NCStrToAddr(none, &self);
    if (err != mgNoErr)
        return err;
    uint16_t port = 0;
    err = SvcLocLookup(self.ip, kNetInterfaceServicePath, &port, kLocatorMs);
    if (err != mgNoErr)
        return err;
    // A lookup can succeed without a port. Reporting that as a refusal lets Refresh treat an
    // absent service as an empty list.
    if (port == 0)
        return ncConnRefusedErr;
    err = conn->Connect(self.ip, port);
    std::string greeting;
    // The greeting has to be consumed here, or the caller would take it for the answer to its
    // request.
    if (err == mgNoErr)
        err = conn->ReadLine(&greeting);
    if (err != mgNoErr)
        conn->Close();
    return err;
}

int32_t NetInterfaceReset(unsigned char const* name) {
    return AskOK("RESET", name, kNetInterfaceResetMs);
}

int32_t NetInterfaceIsUp(unsigned char const* name) {
    return AskOK("ISUP", name, kNetInterfaceQueryMs);
}

MgErr RTPluginDeviceList::AddLine(std::string_view line) {
    Entry e = {};
    std::size_t i = 0;
    while (i < line.size() && !IsSpace(line[i]))
        ++i;
    // Only the copy is cut; i stays at the name's real end, so the value is still found after a
    // longer name.
    std::size_t const n = i > 255 ? 255 : i;
    e.name[0] = static_cast<unsigned char>(n);
    std::memcpy(e.name + 1, line.data(), n);
    while (i < line.size() && IsSpace(line[i]))
        ++i;
    // "eth0 1A" gives 26. No digits give 0, and of more than eight only the last eight count, as
    // higher bits are shifted out.
    for (; i < line.size() && zb::HexDigitValue(line[i]) >= 0; ++i)
        e.value = (e.value << 4) | static_cast<uint32_t>(zb::HexDigitValue(line[i]));
    try {
        m_entries.push_back(e);
    } catch (std::bad_alloc const&) {
        return mFullErr;
    }
    return mgNoErr;
}

MgErr RTPluginDeviceList::Refresh() {
    Clear();
    LineConnection conn(kNetInterfaceQueryMs);
    MgErr err = OpenNetInterfaceService(&conn);
    if (err == mgNoErr)
        err = conn.WriteAll(std::string("LIST\r\n"));
    std::string line;
    // An empty line ends the list with err still 0; a failed read or AddLine ends it with the
    // error.
    while (err == mgNoErr && (err = conn.ReadLine(&line)) == mgNoErr && !line.empty())
        err = AddLine(line);
    if (err == mgNoErr)
        return mgNoErr;
    Clear();
    return err == ncConnRefusedErr ? mgNoErr : err;
}

void RTPluginDeviceList::GetEntry(int32_t index, unsigned char* name, uint32_t* value) const {
    bool const have = index >= 0 && index < Count();
    if (name) {
        name[0] = 0;
        // All 256 bytes are copied whatever the length, so name needs that much room.
        if (have)
            std::memcpy(name, m_entries[static_cast<std::size_t>(index)].name, 256);
    }
    if (value)
        *value = have ? m_entries[static_cast<std::size_t>(index)].value : 0;
}
