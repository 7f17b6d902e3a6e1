// Network addresses and host names.
#include "manager/net/NetAddress.h"

#include <cstdio>
#include <cstring>

#include "manager/format/PrintfEntry.h"
#include "platform/PlatformSockets.h"

namespace {

constexpr int32_t kPStrMax = 255;

void SetPStr(unsigned char* out, void const* src, size_t n) {
    if (!out)
        return;
    if (n > kPStrMax)
        n = kPStrMax;
    std::memmove(out + 1, src, n);
    out[0] = static_cast<unsigned char>(n);
}

bool IsDigitChar(char c) { return c >= '0' && c <= '9'; }

// Four decimal parts of at most 255 separated by dots, nothing else.
bool ParseDotted(char const* s, uint32_t* ip) {
    uint32_t value = 0;
    for (int32_t part = 0; part < 4; ++part) {
        if (part > 0 && *s++ != '.')
            return false;
        if (!IsDigitChar(*s))
            return false;
        uint32_t n = 0;
        for (; IsDigitChar(*s); ++s) {
            n = n * 10 + static_cast<uint32_t>(*s - '0');
            if (n > 255)
                return false;
        }
        value = (value << 8) | n;
    }
    if (*s)
        return false;
    *ip = value;
    return true;
}

void StoreList(UHandle* list, uint32_t ip, int32_t count) {
    if (!list)
        return;
    if (!count) {
        if (*list && DSGetHandleSize(*list) >= static_cast<int32_t>(sizeof count))
            std::memcpy(**list, &count, sizeof count);
        return;
    }
    if (DSSetHandleSizeOrNewHandle(list, sizeof count + sizeof ip) != mgNoErr)
        return;
    std::memcpy(**list, &count, sizeof count);
    std::memcpy(**list + sizeof count, &ip, sizeof ip);
}

}  // namespace

extern "C" {

MgErr NCStrToIPArray(unsigned char const* text, uint32_t* ip, UHandle* ipList) {
    if (ip)
        *ip = 0;
    StoreList(ipList, 0, 0);
    if (!ip && !ipList)
        return mgArgErr;
    MgErr err = NCInit();
    if (err)
        return err;
    static unsigned char const kEmpty[1] = {0};
    unsigned char machine[kPStrMax + 1];
    NCSplitMachineName(text ? text : kEmpty, machine, nullptr);
    size_t length = machine[0] < kNCMachineNameMax ? machine[0] : kNCMachineNameMax;
    char name[kPStrMax + 1];
    std::memcpy(name, machine + 1, length);
    name[length] = 0;
    // A NUL inside the text would hide what follows it from the look-up.
    if (std::strlen(name) != length)
        return ncBadAddressErr;
    if (length == 0 && PlatformGetHostName(name, sizeof name) < 0)
        return ncBadAddressErr;
    uint32_t address = 0;
    if (!ParseDotted(name, &address) && PlatformHostByName(name, &address) < 0)
        return ncBadAddressErr;
    if (ip)
        *ip = address;
    StoreList(ipList, address, 1);
    return mgNoErr;
}

MgErr NCParseIPArray(unsigned char const* text, uint32_t* ip) { return NCStrToIPArray(text, ip, nullptr); }

MgErr NCStrToAddr(unsigned char const* text, NetAddr* addr) {
    if (!addr)
        return mgArgErr;
    std::memset(addr, 0, sizeof *addr);
    addr->kind = kNCAddrInternet;
    return NCParseIPArray(text, &addr->ip);
}

MgErr NCNameToAddr(unsigned char const* name, NetAddr* addr) {
    if (!addr)
        return mgArgErr;
    std::memset(addr, 0, sizeof *addr);
    if (!name || name[0] == 0)
        return ncBadAddressErr;
    addr->kind = kNCAddrIrda;
    size_t n = name[0] < kNCDeviceNameMax ? name[0] : kNCDeviceNameMax;
    std::memcpy(addr->deviceName, name + 1, n);
    addr->deviceName[n] = 0;
    return mgNoErr;
}

MgErr NCAddrToStr(NetAddr const* addr, unsigned char* text, int32_t dottedOnly) {
    if (!addr || !text)
        return mgArgErr;
    switch (addr->kind) {
    case kNCAddrIrda:
        SetPStr(text, addr->deviceName, strnlen(addr->deviceName, kNCDeviceNameMax));
        return mgNoErr;
    case kNCAddrInternet:
        return NCIPToStr2(addr->ip, text, dottedOnly);
    default:
        return mgArgErr;
    }
}

MgErr NCIPToStr2(uint32_t ip, unsigned char* text, int32_t dottedOnly) {
    if (!text)
        return mgArgErr;
    text[0] = 0;
    MgErr err = NCInit();
    if (err)
        return err;
    if (!gNCSettings.dnsLookupEnabled)
        dottedOnly = 1;
    char host[kPStrMax + 1];
    if (!dottedOnly && PlatformHostByAddr(ip, host, sizeof host) == 0) {
        SetPStr(text, host, std::strlen(host));
        return mgNoErr;
    }
    int32_t const n = SNPrintf(reinterpret_cast<unsigned char*>(host), sizeof host,
                               reinterpret_cast<unsigned char const*>("%u.%u.%u.%u"), ip >> 24, (ip >> 16) & 0xFF,
                               (ip >> 8) & 0xFF, ip & 0xFF);
    SetPStr(text, host, static_cast<size_t>(n));
    return mgNoErr;
}

int32_t NCSplitMachineName(unsigned char const* text, unsigned char* machine, unsigned char* rest) {
    // Copied first: an output may be the text itself.
    unsigned char copy[kPStrMax + 1] = {0};
    if (text)
        std::memcpy(copy, text, static_cast<size_t>(text[0]) + 1);
    int32_t const length = copy[0];
    unsigned char const* s = copy + 1;
    auto find = [&](int32_t from) {
        for (int32_t i = from; i + 1 < length; ++i) {
            if (s[i] == ':' && s[i + 1] == ':')
                return i;
        }
        return -1;
    };
    int32_t first = length > 2 ? find(0) : -1;
    if (first < 0) {
        SetPStr(machine, s, static_cast<size_t>(length));
        SetPStr(rest, s, 0);
        return 0;
    }
    if (find(first + 2) >= 0) {
        SetPStr(machine, s, static_cast<size_t>(first));
        SetPStr(rest, s + first + 2, static_cast<size_t>(length - first - 2));
    } else {
        SetPStr(machine, s, 0);
        SetPStr(rest, s, static_cast<size_t>(length));
    }
    return 1;
}

}  // extern "C"
