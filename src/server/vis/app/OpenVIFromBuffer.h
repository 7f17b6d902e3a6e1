// Method 2038: a VI opened from the bytes of its file that the caller
// hands over, under a path of the caller's choosing. Nothing is written to
// disk: the path names the VI's identity only.
#pragma once

#include <cstdint>

#include "manager/report/LStr.h"
#include "manager/report/MgErr.h"

class AppRefCore;
class Connection;
class PropMethOptions;
struct Path_t;

// Buffers above this size are refused with 1 before they are copied.
inline constexpr int32_t kOpenVIBufferLimit = 64 * 1024 * 1024;

// The folder VIs of the target go to, into out (an existing path handle):
// "RTTarget.VIPath", else the folder of "RTTarget.ApplicationPath", else
// the application's folder.
MgErr TargetVIFolder(Path_t** out);

// Allowed to a local caller, or to a connection whose peer passes the
// context's TCP access list; else 1032. bytes: the VI file (1 when absent,
// empty, above the limit or longer than its handle). path: an absolute
// path of plain names, or one plain name (or none: 1) appended to the VI
// folder ("RTTarget.VIPath", else the folder of
// "RTTarget.ApplicationPath", else the application's folder). The load
// runs under a load state of loadState for the identity; *viRef the new
// reference.
MgErr OpenVIFromBuffer(AppRefCore* app, LStrHandle bytes, Path_t** path, int32_t loadState,
                       PropMethOptions const& options, Connection const* conn, uint32_t* viRef);
