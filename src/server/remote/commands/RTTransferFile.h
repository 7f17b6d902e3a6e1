// Files the host sends (kOpkOpTransferFile): a flattened path, then the
// file's bytes. Files are only written below "RTTarget.TransferRoot"
// (default "/c"): a relative path is taken below it, an absolute one must
// lie below it, no component may step up, name the current folder or hold
// a separator, and no symbolic link may lead out of it. They are made with
// the platform's no-follow mode (0644 before the process's mask).
#pragma once

#include <cstdint>
#include <string>

#include "manager/report/MgErr.h"

inline constexpr char kRTTransferRootKey[] = "RTTarget.TransferRoot";
inline constexpr char kRTDefaultTransferRoot[] = "/c";

// The engine path of the file the tail names below the root (its text as
// the engine writes it), and where its bytes start: 0, or 1 for a tail
// without a path or a path that leaves the root.
MgErr RTTransferTarget(uint8_t const* tail, int32_t tailSz, std::string const& root, std::string* file,
                       int32_t* dataOffset);
