// What the VI server and the protocols learn of a VI file without loading
// it: its version, title, description and help, revision and two blocks of
// its save record; and the version resource of newer files. Missing
// resources are no error; resources too short for their layout give 74.
#pragma once

#include <cstdint>

#include "manager/memory/MemoryManager.h"
#include "manager/path/PathManager.h"
#include "manager/report/LStr.h"
#include "manager/report/MgErr.h"

struct RsrcFile_t;

inline constexpr uint32_t kResTypeZBSR = 0x5A425352;  // 'ZBSR'
inline constexpr uint32_t kResTypeZBIN = 0x5A42494E;  // 'ZBIN'
inline constexpr uint32_t kResTypeHIST = 0x48495354;  // 'HIST'
inline constexpr uint32_t kResTypeVers = 0x76657273;  // 'vers'
// A malformed resource.
inline constexpr MgErr kMalformedResourceErr = 42;

// The version of an open VI file: the first word of 'ZBSR' id, else the word
// at byte 96 of 'ZBIN' id, else (with a non-empty name) the version the
// file's archive directory keeps for that entry. 74 for a 'ZBSR' shorter
// than the loader reads or a 'ZBIN' without its version word.
MgErr ReadOpenVIFileVersion(RsrcFile_t* file, unsigned char const* name, int32_t id, uint32_t* version);

// The readers below on a file already open (the VI's resources of id
// kVIResId); the path forms open the file and close it again.
MgErr ReadOpenVIFileDescription(RsrcFile_t* file, unsigned char* title, UHandle* description, UHandle* helpTag,
                                Path_t*** helpPath);
MgErr ReadOpenVIFileRevision(RsrcFile_t* file, int32_t* revision);
MgErr ReadOpenVISaveRecordBlocks(RsrcFile_t* file, uint8_t* first, uint8_t* second);

extern "C" {

// Every out slot may be null. Title (room for 256 bytes) empty and handles
// null when the resources are missing; a handle given is replaced.
MgErr ReadVIFileDescription(Path_t** path, unsigned char* title, UHandle* description, UHandle* helpTag,
                            Path_t*** helpPath);
// The version and, with a text slot, its text as a long string.
MgErr ReadVIFileVersion(Path_t** path, int32_t* version, LStrHandle* versionText);
// The third word of 'HIST' (layout 2, else 42); 0 without 'HIST'.
MgErr ReadVIFileRevision(Path_t** path, int32_t* revision);
// The 16 bytes at 52 and 80 of 'ZBSR' id 0, else the 16 bytes at 460 of
// 'ZBIN' (second untouched). With instance, the path names an instance VI
// inside its owner's file (1 when its last name is no instance name).
MgErr ReadVISaveRecordBlocks(Path_t** path, uint8_t* first, uint8_t* second, int32_t instance);

}  // extern "C"

// The 'vers' resource: a version word, an int16 language and a Pascal
// string from byte 6. 74 when shorter than 6 bytes or the string is cut.
struct VersResource {
    uint32_t version = 0;
    int16_t language = 0;
    unsigned char text[256] = {};
};
MgErr ReadVersResource(RsrcFile_t* file, int32_t id, VersResource* out);
