// Finding and opening the file of a VI identity: the file-type test, the
// opening of a plain file, a member of a VI-library archive, an entry of the
// context's application archive or an instance VI inside its owner's file,
// and the locate-and-open step of a load.
#pragma once

#include <cstdint>

#include "manager/path/PathManager.h"
#include "manager/report/MgErr.h"

class LinkIdentity;
class LoadState;
struct RsrcFile_t;

inline constexpr uint32_t kFileTypeVI = 0x5A42494E;          // 'ZBIN'
inline constexpr uint32_t kFileTypeControl = 0x5A424343;     // 'ZBCC'
inline constexpr uint32_t kFileTypeVITemplate = 0x7356494E;  // 'sVIN'
inline constexpr uint32_t kFileTypeCtlTemplate = 0x73564343; // 'sVCC'
inline constexpr uint32_t kFileTypeAnyVI = 0x56492A20;       // 'VI* '
// A file of another type.
inline constexpr MgErr kWrongFileTypeErr = 13;

// Results of the openings.
inline constexpr int32_t kVIFileNotOpened = 0;
inline constexpr int32_t kOpenedVIFile = 2;
inline constexpr int32_t kVIFilePathCopyFailed = 5;

// The application archive of the identity's context when the identity lies
// in the context's default folder and the archive has an entry of its simple
// name; else null.
RsrcFile_t* AppArchiveHolding(LinkIdentity const& id);
// Equal types match; 'VI* ' matches 'ZBIN' and 'ZBCC', with allowTemplates
// also 'sVIN' and 'sVCC'.
bool FileTypeMatches(uint32_t fileType, uint32_t wantedType, int32_t allowTemplates);
// The type of the identity's file (from the application archive, the VI-
// library archive it lies in, or the file itself) into *fileType when it
// matches: 0, 13 for another type, or the look-up's error. With orTemplate
// the template type of a 'ZBIN' or 'ZBCC' also matches.
MgErr LocateVIFile(LinkIdentity* identity, uint32_t wantedType, uint32_t* fileType, bool orTemplate = false);
// Opens the identity's file read-only into *out: kOpenedVIFile, or
// kVIFileNotOpened (also without a path), kVIFilePathCopyFailed.
int32_t OpenVIResFileByIdentity(LinkIdentity* identity, RsrcFile_t** out);
// Opens an instance VI from its owner's file, else locates the file under
// the load state (whose flags steer the search) and opens it: the identity
// becomes the one found. The load state's search result: 0 when nothing was
// found, 1 at the expected place (an instance VI in its owner's file
// included), 2 found by the search.
int32_t LocateAndOpenVIFile(LinkIdentity* identity, uint32_t wantedType, RsrcFile_t** out, LoadState* ls);
// Whether the path's last name has a template file's extension.
bool IsTemplatePath(Path_t** path);
