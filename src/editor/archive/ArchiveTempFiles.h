// The two temporary files through which members too large for memory are
// opened: "uarc<n>.tmp" and "uarc2<n>.tmp" in the temporary folder, n the
// process's number. Each is made new, owner-only and without following a
// link at its name, and stays busy while the resource file over it is open.
#pragma once

#include <cstdint>

#include "manager/files/FileManager.h"
#include "manager/report/MgErr.h"

struct RsrcFile_t;

inline constexpr MgErr kArchiveTempBusyErr = 6;

// Creates the first free temporary file (replacing an old one) and opens it
// for reading and writing: its slot and file. 6 when both are in use.
MgErr ArchiveCreateTempFile(int32_t* slot, File* file);
// The resource file that now owns the slot's open file, which keeps the
// slot busy while it is open; null gives the slot back.
void ArchiveTempFileOwner(int32_t slot, RsrcFile_t* owner);
// Removes the files made and frees their paths; a removal error other than
// "not found" is reported.
void ArchiveRemoveTempFiles();
