#include "server/net/TargetServiceAddress.h"

#include <chrono>
#include <string>
#include <thread>

#include "manager/net/NetAddress.h"
#include "server/net/ServiceLocator.h"

bool SplitTargetName(unsigned char const* name, unsigned char* machine, unsigned char* target) {
    return NCSplitMachineName(name, machine, target) != 0 && target[0] != 0;
}

MgErr LookupTargetServicePort(uint32_t host, unsigned char const* target, int32_t service, uint16_t* port,
                              int32_t timeoutMs) {
    if (!port)
        return mgArgErr;
    *port = 0;
    if (!target || target[0] == 0)
        return ncBadAddressErr;
    std::string const path = std::string(kTargetServicesBase) + "/" +
                             std::string(reinterpret_cast<char const*>(target + 1), target[0]) + "/Services/" +
                             std::to_string(service);
    return SvcLocLookup(host, path.c_str(), port, timeoutMs);
}

MgErr TCPOpenConnectionByName(unsigned char const* name, uint16_t port, NetAddr* out) {
    if (!name || !out)
        return mgArgErr;
    unsigned char machine[256] = {};
    unsigned char service[256] = {};
    bool const named = SplitTargetName(name, machine, service);
    MgErr err = NCStrToAddr(machine, out);
    if (err != mgNoErr)
        return err;
    if (out->kind != kNCAddrInternet)
        return mgArgErr;
    uint16_t found = port;
    if (named && (err = LookupTargetServicePort(out->ip, service, port, &found, kTargetLookupMs)) != mgNoErr)
        return err;
    out->port = found;
    return mgNoErr;
}

int32_t WaitForTargetName(unsigned char const* name, uint16_t port, int32_t seconds) {
    auto const start = std::chrono::steady_clock::now();
    auto const bound = std::chrono::milliseconds(static_cast<int64_t>(seconds) * 1000);
    for (;;) {
        NetAddr addr;
        if (TCPOpenConnectionByName(name, port, &addr) == mgNoErr)
            return 1;
        if (std::chrono::steady_clock::now() - start > bound)
            return 0;
        std::this_thread::sleep_for(std::chrono::milliseconds(kTargetNameRetryMs));
    }
}
