/*
 * Sends each request as a short HTTP-style text over a fresh connection and reads the answer line
 * by line. A lookup scans the lines for a port, publish and the commands take a single line as the
 * acknowledgement, and a directory read gathers body lines that Parse turns into entries. An
 * Exchange owns the connection and its deadline for the length of one request. A successful
 * publish enters the name in a registry guarded by a mutex, a successful unpublish takes it out,
 * and start-up and shutdown delete the names left there through the same command path.
 */
#include "server/net/ServiceLocator.h"

#include <algorithm>
#include <cstdio>
#include <cstring>
#include <mutex>

#include "manager/config/CfgValue.h"
#include "manager/config/ConfigAccess.h"
#include "manager/net/TCPConnections.h"
#include "server/net/LineConnection.h"
#include "manager/report/DebugStream.h"

static const char _rcsid_[] = "";

uint16_t gSvcLocPort = kSvcLocDefaultPort;

namespace {

constexpr char kSource[] = "server/svcloc_interface";
constexpr int32_t kLineMax = LineConnection::kLineMax;
constexpr int32_t kShortLineMax = 256;
constexpr uint32_t kLoopback = 0x7F000001;

// The locator last found missing, as host and port, so that its absence is
// reported once until a locator answers.
constexpr uint64_t kNoneMissing = ~uint64_t{0};
std::mutex s_missingMutex;
// A key uses 48 bits, 32 for the host and 16 for the port, so the all-ones start value never
// equals a real one.
uint64_t s_missing = kNoneMissing;

// One line in the debug log when the machine has no locator: a refused
// connection, where the socket layer said nothing.
void NoteLocatorAnswer(uint32_t host, uint16_t port, MgErr connected) {
    uint64_t const where = (uint64_t{host} << 16) | port;
    std::lock_guard<std::mutex> hold(s_missingMutex);
    // Only a refusal counts as a missing locator. Another failure leaves the remembered key alone,
    // while a success clears it, so that a later refusal is reported again.
    if (connected != ncConnRefusedErr) {
        if (connected == mgNoErr)
            s_missing = kNoneMissing;
        return;
    }
    // One key is remembered, not a set: refusals that alternate between two hosts are logged each
    // time.
    if (s_missing == where)
        return;
    s_missing = where;
    char text[96];
    std::snprintf(text, sizeof text, "no service locator at %u.%u.%u.%u:%u; service names not published",
                  unsigned(host >> 24), unsigned(host >> 16 & 0xFF), unsigned(host >> 8 & 0xFF), unsigned(host & 0xFF),
                  unsigned(port));
    DebugStream(kSource, __LINE__, _rcsid_, kDPrintf) << text;
}

// One exchange with the locator: its connection and request, one deadline.
class Exchange {
public:
    Exchange(uint32_t host, int32_t timeoutMs) : m_host(host), m_line(timeoutMs) {}
    MgErr Send(std::string const& request) {
        // Read once, so that the connection and the note about it speak of the same port.
        uint16_t const port = gSvcLocPort;
        MgErr const err = m_line.Connect(m_host, port, LineConnection::Refusal::kCallers);
        NoteLocatorAnswer(m_host, port, err);
        return err != mgNoErr ? err : m_line.WriteAll(request);
    }
    MgErr ReadLine(std::string* line, int32_t max) { return m_line.ReadLine(line, max); }

private:
    uint32_t m_host;
    LineConnection m_line;
};

std::string_view WithoutLeadingSlash(char const* name) {
    std::string_view v(name);
    // Takes off one slash only: "/a" becomes "a", "//a" becomes "/a". The result points into the
    // caller's name, which has to outlive it.
    if (!v.empty() && v.front() == '/')
        v.remove_prefix(1);
    return v;
}

std::string Lower(std::string text) {
    // Changes ASCII letters only and does not depend on the locale; SvcLocParsePortLine needs its
    // prefixes in lower case.
    for (char& c : text)
        if (c >= 'A' && c <= 'Z')
            c = static_cast<char>(c - 'A' + 'a');
    return text;
}

// Sends the request and reads the one reply line, which says nothing.
MgErr SendAndReadOne(uint32_t host, std::string const& request, int32_t timeoutMs) {
    Exchange x(host, timeoutMs);
    MgErr const err = x.Send(request);
    if (err != mgNoErr)
        return err;
    std::string line;
    // The text of the line is dropped: success means that a line was read, whatever it says.
    return x.ReadLine(&line, kShortLineMax);
}

// The names this process published.
struct ManageSLRegisteredZBServices {
    std::mutex m_listMutex;
    bool initialised = false;
    std::vector<std::string> names;

    MgErr Add(char const* name) {
        if (!name)
            return mgArgErr;
        std::lock_guard<std::mutex> hold(m_listMutex);
        // Names are taken only between InitServiceLocatorClient and UninitServiceLocatorClient.
        // SvcLocPublish does not pass this error on.
        if (!initialised)
            return bogusError;
        // Duplicates are kept: a name published twice stands here twice, and each Remove takes out
        // one of them.
        names.emplace_back(name);
        return mgNoErr;
    }
    MgErr Remove(char const* name) {
        if (!name)
            return mgArgErr;
        std::lock_guard<std::mutex> hold(m_listMutex);
        auto const it = std::find(names.begin(), names.end(), name);
        if (!initialised || it == names.end())
            return bogusError;
        names.erase(it);
        return mgNoErr;
    }
    // Each registered name is deleted without the mutex held.
    void UnregisterAllServices() {
        // Working on a copy keeps the loop valid while other threads add or remove names during
        // the network exchanges, and spares them a wait for the mutex.
        std::vector<std::string> copy;
        {
            std::lock_guard<std::mutex> hold(m_listMutex);
            copy = names;
        }
        for (std::string const& name : copy) {
            // The name leaves the list whatever this returns, so a locator that does not answer
            // costs one time-out per name and cannot keep the loop going.
            SvcLocCommand(kLoopback, name.c_str(), "delete", SvcLocTimeout());
            DebugStream(kSource, __LINE__, _rcsid_, kDPrintf)
                << "Service \"" << name.c_str()
                << "\" was unregistered from Service Locator during clean up. User should have explicitly called "
                   "unregister.";
            DebugStream(kSource, __LINE__, _rcsid_, kDWarnInternal)
                << "ManageSLRegisteredZBServices::UnregisterAllServices : Service was unregistered from Service "
                   "Locator.";
            std::lock_guard<std::mutex> hold(m_listMutex);
            // Searched for afresh, because the mutex was free during the exchange and the name may
            // have been unpublished meanwhile.
            auto const it = std::find(names.begin(), names.end(), name);
            if (it != names.end())
                names.erase(it);
        }
    }
};

ManageSLRegisteredZBServices gManageSLRegisteredZBServices;

}  // namespace

int32_t SvcLocTimeout() {
    int32_t value = 100;
    if (CfgGetDefault(kCfgLong, CfgKey("serviceLocatorTimeout").text, &value) != mgNoErr)
        return 100;
    // Every negative setting becomes -1; 0 stays 0.
    return value < 0 ? -1 : value;
}

std::string SvcLocEscape(std::string_view text) {
    static char const kHex[] = "0123456789ABCDEF";
    std::string out;
    // The worst case, in which each byte turns into three characters.
    out.reserve(text.size() * 3);
    for (char ch : text) {
        // Without the cast a byte above 0x7F could be negative and index kHex out of range. As an
        // example, "a/b" becomes "a%2Fb".
        auto const c = static_cast<unsigned char>(ch);
        if ((c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9')) {
            out += ch;
        } else {
            out += '%';
            out += kHex[c >> 4];
            out += kHex[c & 0xF];
        }
    }
    return out;
}

bool SvcLocParsePortLine(std::string_view line, uint16_t* port) {
    for (std::string_view const prefix : {std::string_view("mapping="), std::string_view("port=")}) {
        // substr stops at the end of the line, so a line shorter than the prefix simply compares
        // unequal.
        if (line.substr(0, prefix.size()) != prefix)
            continue;
        std::string_view const digits = line.substr(prefix.size());
        // Five digits give at most 99999, so the sum below cannot overflow; the range check then
        // turns away 65536 and above. "port=3580" gives 3580, "port=70000" gives false and leaves
        // *port as it was.
        if (digits.empty() || digits.size() > 5)
            return false;
        uint32_t value = 0;
        for (char c : digits) {
            if (c < '0' || c > '9')
                return false;
            value = value * 10 + static_cast<uint32_t>(c - '0');
        }
        if (value > 0xFFFF)
            return false;
        *port = static_cast<uint16_t>(value);
        return true;
    }
    return false;
}

MgErr SvcLocLookup(uint32_t host, char const* name, uint16_t* port, int32_t timeoutMs) {
    // The port is zeroed before the name is checked, so after a failure it reads 0 unless port
    // itself was null.
    if (!port)
        return mgArgErr;
    *port = 0;
    if (!name)
        return mgArgErr;
    Exchange x(host, timeoutMs);
    MgErr err = x.Send("GET " + SvcLocEscape(WithoutLeadingSlash(name)) + " HTTP/1.0\r\n\r\n");
    std::string line;
    // Header and body lines are tried alike. The loop ends with a port or with the error of the
    // send or read that failed, so a reply without a port line never returns mgNoErr.
    while (err == mgNoErr && (err = x.ReadLine(&line, kLineMax)) == mgNoErr) {
        if (SvcLocParsePortLine(Lower(line), port))
            return mgNoErr;
    }
    return err;
}

MgErr SvcLocPublish(uint32_t host, char const* name, int32_t port, int32_t timeoutMs) {
    if (!name)
        return mgArgErr;
    char body[32];
    // What gets published is a complete HTTP reply whose Content-Length has to match this body:
    // port 3580 gives "Port=3580" and a line end, 11 bytes. The capital P does no harm, since
    // SvcLocLookup lower-cases each line.
    std::snprintf(body, sizeof body, "Port=%d\r\n", static_cast<int>(port));
    char reply[256];
    std::snprintf(reply, sizeof reply,
                  "HTTP/1.0 200 OK\r\nServer: Service Locator\r\nPragma: no-cache\r\nConnection: Close\r\n"
                  "Content-Length: %d\r\nContent-Type: text/html\r\n\r\n%s",
                  static_cast<int>(std::strlen(body)), body);
    // Escaping both parts leaves the "=" between them as the only one, and turns the line ends
    // inside the reply into %0D%0A, so that they do not end the request early.
    MgErr const err = SendAndReadOne(
        host, "GET publish?" + SvcLocEscape(WithoutLeadingSlash(name)) + "=" + SvcLocEscape(reply) + " HTTP/1.0\r\n\r\n",
        timeoutMs);
    if (err == mgNoErr)
        gManageSLRegisteredZBServices.Add(name);
    return err;
}

MgErr SvcLocCommand(uint32_t host, char const* name, char const* command, int32_t timeoutMs) {
    if (!name || !command)
        return mgArgErr;
    // The command goes in unescaped and has to be a plain word; only the name is escaped.
    return SendAndReadOne(host, std::string("GET ") + command + "?" + SvcLocEscape(WithoutLeadingSlash(name)) + "\r\n\r\n",
                          timeoutMs);
}

MgErr SvcLocUnpublish(uint32_t host, char const* name, int32_t timeoutMs) {
    // After a failed delete the name stays registered and is tried again at shutdown. The registry
    // compares the exact text, so a name published as "/a" has to be unpublished as "/a".
    MgErr const err = SvcLocCommand(host, name, "delete", timeoutMs);
    if (err == mgNoErr)
        gManageSLRegisteredZBServices.Remove(name);
    return err;
}

MgErr SvcLocDeleteTree(uint32_t host, char const* name, int32_t timeoutMs) {
    // The registry is left alone: names of this process below the deleted one stay listed and get
    // their own delete later.
    return SvcLocCommand(host, name, "deletetree", timeoutMs);
}

MgErr SvcLocUtilDirectoryList::Read(uint32_t host, char const* path, int32_t timeoutMs) {
    // Cleared before anything can fail, so an early return shows no entries of a previous read.
    Clear();
    if (!path)
        return mgArgErr;
    Exchange x(host, timeoutMs);
    // Unlike a service name, the path keeps its leading slash, sent as %2F.
    MgErr err = x.Send("GET list?" + SvcLocEscape(path) + " HTTP/1.0\r\n\r\n");
    std::string line;
    // The reply header, up to its empty line.
    while (err == mgNoErr && (err = x.ReadLine(&line, kLineMax)) == mgNoErr && !line.empty()) {
    }
    std::vector<std::string> body;
    while (err == mgNoErr && (err = x.ReadLine(&line, kLineMax)) == mgNoErr && !line.empty())
        body.push_back(line);
    // A closed connection is an ordinary end of the listing, as is an empty line; any other error
    // drops the lines gathered so far.
    if (err != mgNoErr && err != ncConnClosedErr)
        return err;
    return Parse(body);
}

MgErr SvcLocUtilDirectoryList::Parse(std::vector<std::string> const& bodyLines) {
    for (std::string const& line : bodyLines) {
        if (line.empty())
            return mgNoErr;
        // Entries read before a line that is refused stay in the list.
        if (line[0] != 'D' && line[0] != 'F')
            return bogusError;
        // The second byte is skipped unchecked: "D foo" gives the directory "foo". The cut at 255
        // bytes is what lets GetNth store the length in one byte.
        std::string name = line.size() > 2 ? line.substr(2, 255) : std::string();
        m_entries.push_back({line[0] == 'D' ? kDir : kFile, std::move(name)});
    }
    return mgNoErr;
}

int32_t SvcLocUtilDirectoryList::Count(Kind kind) const {
    return static_cast<int32_t>(
        std::count_if(m_entries.begin(), m_entries.end(), [kind](Entry const& e) { return e.kind == kind; }));
}

void SvcLocUtilDirectoryList::GetNth(Kind kind, int32_t n, unsigned char* name) const {
    if (!name)
        return;
    name[0] = 0;
    for (Entry const& e : m_entries) {
        // n counts down only on entries of the wanted kind. With directory a, file b and directory
        // c, n = 1 passes a, skips b without counting it and returns c.
        if (e.kind != kind || n-- != 0)
            continue;
        name[0] = static_cast<unsigned char>(e.name.size());
        // No zero byte follows the text; the length in name[0] is the only end mark.
        std::memcpy(name + 1, e.name.data(), e.name.size());
        return;
    }
}

MgErr InitServiceLocatorClient() {
    {
        // The inner block releases the mutex before UnregisterAllServices, which locks it again;
        // std::mutex is not recursive, so holding it would deadlock.
        std::lock_guard<std::mutex> hold(gManageSLRegisteredZBServices.m_listMutex);
        gManageSLRegisteredZBServices.initialised = true;
    }
    gManageSLRegisteredZBServices.UnregisterAllServices();
    return mgNoErr;
}

void UninitServiceLocatorClient() {
    gManageSLRegisteredZBServices.UnregisterAllServices();
    // Locked only after the names are withdrawn, for the same reason as at start-up. A name added
    // between the two steps stays listed, and the next InitServiceLocatorClient withdraws it.
    std::lock_guard<std::mutex> hold(gManageSLRegisteredZBServices.m_listMutex);
    gManageSLRegisteredZBServices.initialised = false;
}

std::vector<std::string> SvcLocRegisteredNames() {
    // The caller gets a copy made under the lock and may walk it while other threads publish.
    std::lock_guard<std::mutex> hold(gManageSLRegisteredZBServices.m_listMutex);
    return gManageSLRegisteredZBServices.names;
}
