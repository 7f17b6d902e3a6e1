// The service-locator client: one TCP exchange per request with the
// locator of a machine (port 3580), which maps service names to the ports
// their servers listen on, and the registry of the names this process
// published, withdrawn again at start-up and shutdown.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "manager/report/MgErr.h"

inline constexpr uint16_t kSvcLocDefaultPort = 3580;
// The locator's port; tests point it at a locator of their own.
extern uint16_t gSvcLocPort;

// "serviceLocatorTimeout", default 100 ms; -1: no deadline.
int32_t SvcLocTimeout();
// Every byte but ASCII letters and digits as %XX, upper case.
std::string SvcLocEscape(std::string_view text);
// The port in a reply line already lower-cased: "mapping=<n>" or
// "port=<n>" with n of decimal digits only, at most 65535.
bool SvcLocParsePortLine(std::string_view line, uint16_t* port);

// One deadline (ms, -1 none) covers the whole exchange; 56 when it passes.
MgErr SvcLocLookup(uint32_t host, char const* name, uint16_t* port, int32_t timeoutMs);
MgErr SvcLocPublish(uint32_t host, char const* name, int32_t port, int32_t timeoutMs);
MgErr SvcLocUnpublish(uint32_t host, char const* name, int32_t timeoutMs);
MgErr SvcLocDeleteTree(uint32_t host, char const* name, int32_t timeoutMs);
// "delete" or "deletetree" for the name.
MgErr SvcLocCommand(uint32_t host, char const* name, char const* command, int32_t timeoutMs);

// A directory listing of the locator.
class SvcLocUtilDirectoryList {
public:
    enum Kind : uint32_t { kDir = 0, kFile = 1 };
    struct Entry {
        Kind kind;
        std::string name;  // at most 255 bytes
    };
    virtual ~SvcLocUtilDirectoryList() = default;

    MgErr Read(uint32_t host, char const* path, int32_t timeoutMs);
    // The body lines after the reply header; 42 for a line that is no entry.
    MgErr Parse(std::vector<std::string> const& bodyLines);
    int32_t CountDirs() const { return Count(kDir); }
    int32_t CountFiles() const { return Count(kFile); }
    // name: a Pascal string buffer of 256 bytes, left empty without entry n.
    void GetNthDir(int32_t n, unsigned char* name) const { GetNth(kDir, n, name); }
    void GetNthFile(int32_t n, unsigned char* name) const { GetNth(kFile, n, name); }
    void Clear() { m_entries.clear(); }

private:
    int32_t Count(Kind kind) const;
    void GetNth(Kind kind, int32_t n, unsigned char* name) const;

    std::vector<Entry> m_entries;
};

// The registry of published names: start-up and shutdown delete each name
// still registered, one by one, at 127.0.0.1.
MgErr InitServiceLocatorClient();
void UninitServiceLocatorClient();
// The names this process has published, in order.
std::vector<std::string> SvcLocRegisteredNames();
