// Text forms of paths: the engine's own slash-separated text and the platform-independent text
// of saved data and protocols.
//
// The two-pass writers take a long-string buffer whose count is the room: below 0 asks for the
// length only (stored in the count); 0 or more is the room for the text, which is written, and
// the count becomes the number of bytes written.
#pragma once

#include <cstdint>
#include <string>

#include "manager/memory/MemoryManager.h"
#include "manager/path/PathManager.h"
#include "manager/report/LStr.h"
#include "manager/report/MgErr.h"

extern "C" {

// Writers. A null path or the not-a-path value gives the empty text, as does a network path in
// the engine's own text.
MgErr FPathToText(Path_t** p, LStr* buffer);
// A long string of the text followed by one zero byte (allocated when the variable holds null).
MgErr FPathToDSString(Path_t** p, LStr*** var);
MgErr FPathToFileSystemDSString(Path_t** p, LStr*** var);
MgErr FPathToAZString(Path_t** p, LStr*** var);
// A new handle holding the text as a zero-terminated C string; null on failure.
UHandle PathToCString(Path_t** p);
UHandle PathToCStringAdapter(Path_t** p, void* unused);
// A new 1027-byte pointer block with the zero-terminated text; 2 for a text above 1023 bytes.
MgErr FPathToCStrPtr(Path_t** p, char** out);

// Platform-independent text; option 1 writes network paths as "//server/share/...".
MgErr PathToPlatformIndependentTextBuf(Path_t** p, LStr* buffer, int32_t option);
MgErr PathToPlatformIndependentLStr(Path_t** p, LStr*** var, int32_t option);
MgErr ConvertPathToPlatformIndependentText(Path_t** p, LStr*** var);

// Parsers: each stores into the caller's variable, allocating a handle when it holds null.
MgErr FTextToPath(char const* text, int32_t length, Path_t*** var);
MgErr FStringToPath(LStr** s, Path_t*** var);
MgErr FFileSystemStringToPath(LStr** s, Path_t*** var);
MgErr FFileSystemCStrToPath(char const* s, Path_t*** var);
MgErr ConvertPlatformIndependentTextToPath(Path_t*** var, char const* text);

// The home folder of a user for "~" in path text: the engine's default I/O folder whoever the
// user is. buf holds 256 bytes.
void FGetHomeDirCStr(char const* user, char* buf);

}  // extern "C"

// The engine's own text of the path (as PathToCString makes it); empty for a
// null path or when the text cannot be made.
std::string PathTextString(Path_t** p);
