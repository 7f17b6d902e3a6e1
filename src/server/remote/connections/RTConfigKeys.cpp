#include "server/remote/connections/RTConfigKeys.h"

#include <cstdio>

#include "manager/config/CfgValue.h"
#include "manager/config/ConfigAccess.h"
#include "manager/memory/MemoryManager.h"
#include "manager/report/LStr.h"

namespace {

constexpr char kRTConfigDirectory[] = "/c/";
constexpr char kRTConfigFile[] = "ql-rt.ini";

}  // namespace

bool RTCfgBoolean(char const* key, bool fallback) {
    int32_t value = fallback ? 1 : 0;
    if (CfgGetDefault(kCfgBoolean, CfgKey(key).text, &value) != mgNoErr)
        return fallback;
    return value != 0;
}

std::string RTCfgText(char const* key, char const* fallback) {
    LStrHandle text = nullptr;
    if (CfgGetDefault(kCfgLStr, CfgKey(key).text, &text) != mgNoErr || !text)
        return fallback;
    std::string const value(reinterpret_cast<char const*>((*text)->str), static_cast<size_t>((*text)->cnt));
    DSDisposeHandle(reinterpret_cast<UHandle>(text));
    return value;
}

MgErr RTCfgInit(char* prefPath) {
    if (!prefPath)
        return mgArgErr;
    if (!prefPath[0])
        std::snprintf(prefPath, CfgAccess::kPrefPathSize, "%s%s", kRTConfigDirectory, kRTConfigFile);
    return mgNoErr;
}
