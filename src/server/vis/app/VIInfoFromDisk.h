// What the application methods read of a VI file without loading it: its
// version, title, description, revision, and the signature and user-code
// identifier of its save record. Every length comes from the file.
#pragma once

#include <cstdint>

#include "manager/report/MgErr.h"

struct Path_t;

// Selector 2041: out0 the version (int32), out2 its text (long string);
// 2053 the title, 2054 the description (long strings into out2); 2182 the
// revision (int32 into out2); 2144 false into out2 and 1043. Nothing with
// neither out; 1 for another selector. The unattended flag is held at 1
// for the call.
MgErr GetVIInfoFromDisk(Path_t** path, int32_t selector, void* out0, void* out2);
// Selectors 2183 (the user-code identifier) and 2184 (the signature): the
// 16 bytes as a 16-character string into out; instance: the last name of
// the path is a VI inside the library file the rest names.
MgErr GetVIFileIdentity(Path_t** path, int32_t selector, bool instance, void* out);
