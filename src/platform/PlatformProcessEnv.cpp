/*
 * Wraps chdir, getenv and setenv so that failures come back as error numbers instead of through
 * errno; a null argument gives EINVAL, or an empty string from the getter.
 */
#include "platform/PlatformProcessEnv.h"

#include <unistd.h>

#include <cerrno>
#include <cstdlib>

#include "platform/PlatformFiles.h"

int PlatformSetCwd(const char* enginePath) {
    if (!enginePath)
        return EINVAL;
    std::string host;
    if (int const err = PlatformMapPath(enginePath, &host))
        return err;
    // An empty mapped path stands for the host's root folder.
    return chdir(host.empty() ? "/" : host.c_str()) == 0 ? 0 : errno;
}

std::string PlatformGetEnv(const char* name) {
    char const* const value = name ? std::getenv(name) : nullptr;
    return value ? std::string(value) : std::string();
}

int PlatformSetEnv(const char* name, const char* value) {
    if (!name || !value)
        return EINVAL;
    return setenv(name, value, 1) == 0 ? 0 : errno;
}
