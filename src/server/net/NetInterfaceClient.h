// The client of the target's network-interface service, a line protocol on
// a port the local service locator knows: resetting an interface, asking
// whether one is up and listing them. Each request opens its own connection.
#pragma once

#include <cstdint>
#include <string_view>
#include <vector>

#include "manager/report/MgErr.h"
#include "server/net/LineConnection.h"

inline constexpr char kNetInterfaceServicePath[] = "Quarnell/Zembrol Real-Time/RT Proxy/Services/NetInterface";
inline constexpr int32_t kNetInterfaceResetMs = 180000;
inline constexpr int32_t kNetInterfaceQueryMs = 30000;

// Finds the service at this machine's locator (30000 ms of its own), opens
// it and reads its greeting; a locator that knows no port gives 63.
MgErr OpenNetInterfaceService(LineConnection* conn);
// name: a Pascal string. 0 on success, 1 on any failure (also for a name
// holding CR or LF, which would start a second request).
int32_t NetInterfaceReset(unsigned char const* name);
// 0 when the interface is up, else 1.
int32_t NetInterfaceIsUp(unsigned char const* name);

class RTPluginDeviceList {
public:
    struct Entry {
        unsigned char name[256];  // Pascal string
        uint32_t value;
    };
    static_assert(sizeof(Entry) == 260, "entries are 260 bytes");

    virtual ~RTPluginDeviceList() = default;

    // 0 also when the service refuses the connection (the list is empty
    // then); on any other error the list is empty and the error returned.
    MgErr Refresh();
    // One line of the answer: the name (cut to 255 bytes), white space and
    // the value in hexadecimal. 2 when memory is short.
    MgErr AddLine(std::string_view line);
    // name: 256 bytes; an index past the end gives "" and 0. value may be null.
    void GetEntry(int32_t index, unsigned char* name, uint32_t* value) const;
    int32_t Count() const { return static_cast<int32_t>(m_entries.size()); }
    void Clear() { m_entries.clear(); }

private:
    std::vector<Entry> m_entries;
};
