#include "platform/PlatformSystemInfo.h"

#include <malloc.h>
#include <sys/sysinfo.h>
#include <sys/utsname.h>

#include <string>

extern "C" char const* getOSVersionString(void) {
    static std::string const s_release = [] {
        utsname names{};
        return uname(&names) == 0 ? std::string(names.release) : std::string();
    }();
    return s_release.c_str();
}

extern "C" int32_t memSysPartInfoGet(MemPartStats* stats) {
    struct sysinfo info {};
    if (!stats || sysinfo(&info) != 0)
        return -1;
    const uint64_t unit = info.mem_unit ? info.mem_unit : 1;
    stats->numBytesFree = static_cast<uint64_t>(info.freeram) * unit;
    stats->maxBlockSizeFree = stats->numBytesFree;
    stats->numBytesAlloc = static_cast<uint64_t>(mallinfo2().uordblks);
    return 0;
}
