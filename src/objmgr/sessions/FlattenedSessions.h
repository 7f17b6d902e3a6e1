// The flattened form of a generic session inside flattened data, big-endian
// without padding: int32 length and bytes of the library path, the same for
// the name of the library's info entry point, int32 call option, int32
// length and bytes of the session data the library saved (or the data kept
// because no library could restore it).
#pragma once

#include <cstdint>
#include <string>

#include "manager/report/MgErr.h"
#include "typedesc/core/descriptor/TDHandles.h"
#include "typedesc/refnum/TDOMIdHandles.h"

class BinDataReader;
class BinDataWriter;

inline constexpr MgErr kGMLibraryException = 1138;

// Sizing pass (write 0): nothing written, the form's size returned and the
// data part's size kept in the refnum's record. Writing pass: the form
// written, its data part exactly as long as the sizing pass measured (a
// library that hands back another length is cut or padded with zeros and
// reported); no sizing pass before it writes an empty data part. w1, w2 and
// flags go to an extended save entry point.
int32_t GMFlattenSesn(TDR const& type, uint32_t refnum, int32_t write, uintptr_t w1, uintptr_t w2,
                      BinDataWriter* writer, int32_t flags = 0);

// Reads the form and restores the session into *refnum through the class's
// restore entry point; a class unknown here is registered from the library
// the data names, loaded from the configured driver folders only. Data no
// library restored is kept in the refnum's record. 1 for a null reader or
// variable; the reader's error; 2 for a missing path or name of an unknown
// class; 1138 for an exception in an info entry point.
MgErr GMUnflattenSesn(TDR const& type, uint32_t* refnum, BinDataReader* reader);

// Registers the class of the id from the library and its info entry point
// (names of indices 0 to 10).
MgErr GMRegisterClassFromInfoProc(TDROMId const& id, int32_t callOption, char const* libraryPath,
                                  char const* infoName);

// The directory, a "/" unless it is at most one character long or ends in
// one, and the name (none counts as empty). 1 for a null output.
MgErr JoinLibraryPath(std::string* out, char const* dir, char const* name);
