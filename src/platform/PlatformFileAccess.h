// What PlatformFileSetAccess sets a file's access from: the process's file-creation mask and the
// id of a group by name, each with its source as a parameter.
#pragma once

#include <cstddef>
#include <grp.h>
#include <sys/types.h>

// The file-creation mask as the status file's "Umask:" line tells it. Without one, the mask the
// process had when it started, read once then and kept: the only other way to read it changes it
// for a moment under every other thread.
mode_t PlatformProcessMask(const char* statusFile = "/proc/self/status");

using PlatformGroupLookup = int (*)(const char* name, struct group* entry, char* buffer, std::size_t size,
                                    struct group** found);

// The largest buffer a group's entry is looked up with.
inline constexpr std::size_t kPlatformGroupBufferLimit = std::size_t{1} << 20;

// The id of the group of that name into *gid: EINVAL for a group the lookup does not know, else the
// lookup's own error. A buffer too small for the entry is doubled and the lookup tried again, up to
// kPlatformGroupBufferLimit (ERANGE past it).
int PlatformGroupId(const char* name, gid_t* gid, PlatformGroupLookup lookup = ::getgrnam_r);
