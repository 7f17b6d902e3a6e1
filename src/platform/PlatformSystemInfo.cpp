#include "platform/PlatformSystemInfo.h"

#include <sys/utsname.h>

#include <string>

extern "C" char const* getOSVersionString(void) {
    static std::string const s_release = [] {
        utsname names{};
        return uname(&names) == 0 ? std::string(names.release) : std::string();
    }();
    return s_release.c_str();
}
