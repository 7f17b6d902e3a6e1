/*
 * Reads the process's file-creation mask and finds a group's id by name. The mask is read from the
 * status file at each call, with the one kept since startup as the fallback. Initializing
 * s_startMask fills that fallback early, because its last resort briefly changes the mask for the
 * whole process. The group lookup shares no state with this.
 */
#include "platform/PlatformFileAccess.h"

#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <optional>
#include <sys/stat.h>
#include <vector>

namespace {

std::optional<mode_t> StatusFileMask(const char* statusFile) {
    std::FILE* status = std::fopen(statusFile, "re");
    if (status == nullptr) return std::nullopt;
    std::optional<mode_t> mask;
    char line[256];
    while (!mask && std::fgets(line, sizeof line, status) != nullptr)
        if (std::strncmp(line, "Umask:", 6) == 0) mask = static_cast<mode_t>(std::strtoul(line + 6, nullptr, 8));
    std::fclose(status);
    return mask;
}

// Read once, under the lock of a function's static, and kept.
mode_t StartMask() {
    static mode_t const mask = [] {
        if (std::optional<mode_t> const told = StatusFileMask("/proc/self/status")) return *told;
        mode_t const old = ::umask(022);
        ::umask(old);
        return old;
    }();
    return mask;
}

// Taken while the program starts, before it starts other threads.
[[maybe_unused]] mode_t const s_startMask = StartMask();

}  // namespace

mode_t PlatformProcessMask(const char* statusFile) {
    return StatusFileMask(statusFile).value_or(StartMask());
}

int PlatformGroupId(const char* name, gid_t* gid, PlatformGroupLookup lookup) {
    struct group entry {};
    struct group* found = nullptr;
    std::vector<char> buffer(4096);
    int err;
    // From 4096 bytes the buffer can double eight times, and the last try uses the full 1048576
    // bytes.
    while ((err = lookup(name, &entry, buffer.data(), buffer.size(), &found)) == ERANGE &&
           buffer.size() < kPlatformGroupBufferLimit)
        buffer.resize(buffer.size() * 2);
    if (err != 0) return err;
    if (found == nullptr) return EINVAL;
    *gid = found->gr_gid;
    return 0;
}
