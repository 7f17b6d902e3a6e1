// A loaded VI's file modification time and its lock flag (flag word 2 bit
// 0x2000), from the application archive, the VI-library archive the VI lies
// in or its own file.
#pragma once

#include <cstdint>

#include "manager/report/MgErr.h"

class LinkIdentity;
class VirtualInstrument;
struct RsrcFile_t;

// Flag word 2: the VI's file is locked.
inline constexpr uint32_t kVIFlag2Locked = 0x2000;

// The modification time and the lock flag of the identity's file: from the
// entry of the context's application archive for a path inside the
// context's default folder (locked), from the VI-library archive member
// with the archive file's lock, else from the open file or the path. No
// path: 0 and nothing changed. On an error the time is 0.
MgErr GetVIFileModDate(uint32_t* modTime, LinkIdentity const& identity, RsrcFile_t* file, int32_t* locked);

// The VI's file time (0 when the VI keeps none or its flag word 2 has
// 0x08000000) and its lock flag: useGivenLock takes givenLock instead of the
// file's. A template opened as itself is never locked. Nothing for no path
// or a remotely executed VI.
MgErr SetVIFileDateAndLock(VirtualInstrument* vi, LinkIdentity const& identity, RsrcFile_t* file,
                           bool useGivenLock, bool givenLock);
