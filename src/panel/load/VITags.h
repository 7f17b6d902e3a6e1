// The tags of a VI file ('VITS' id 0): a saved tagged data table, read
// through the unflatten that the shell installs. Until it is installed no
// file has tags.
#pragma once

#include <cstdint>

#include "manager/path/PathManager.h"
#include "manager/report/HookCensus.h"
#include "manager/report/MgErr.h"

class TagDataTable;
class ZBContext;
struct RsrcFile_t;

inline constexpr uint32_t kResTypeVITS = 0x56495453;  // 'VITS'

struct VITagHooks {
    // A new table in *out filled from the saved bytes of the version in the
    // context (big-endian): 2 when no table can be made, else the reader's
    // error.
    HookSlot<MgErr (*)(TagDataTable** out, uint8_t const* bytes, uint32_t size, uint32_t version,
                       ZBContext* context)>
        unflattenTagDataTable{"VITagHooks.unflattenTagDataTable"};
    // Deletes a table the unflatten made.
    HookSlot<void (*)(TagDataTable* table)> deleteTagDataTable{"VITagHooks.deleteTagDataTable"};
};

extern VITagHooks gVITagHooks;

// The tags of the open file into *out (null when it has none or they
// cannot be read: the reader's error).
MgErr ReadTagsResource(RsrcFile_t* file, uint32_t version, ZBContext* context, TagDataTable** out);
// The tags of the VI file at the path (an archive's member when the file is
// an archive), read at the file's version.
MgErr ReadVIFileTags(Path_t** path, ZBContext* context, TagDataTable** out);
