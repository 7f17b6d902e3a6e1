// Names that a load turns into path components: simple names of identities
// (from VI files, link records and remote requests) and names of listed
// entries. A name is refused before any file-system call when it is empty,
// holds "/" or a zero byte, or is "." or "..": an empty component stands for
// the parent folder, so each of these would leave the folder searched.
#pragma once

#include "manager/report/MgErr.h"
#include "manager/text/StringCPStr.h"

struct Path_t;

// True when the Pascal string may become one path component.
bool LocatorNameIsSafe(ConstPStr name);
// True when the path is a path whose components are all safe names.
bool LocatorPathIsSafe(Path_t** path);
// *out (a new path, the caller's) = folder + name: 7 for an unsafe name or a
// folder that is not a safe path, 2 when memory is short; *out stays null on
// failure.
MgErr LocatorJoinPath(Path_t** folder, ConstPStr name, Path_t*** out);
