// Paths: platform-neutral lists of name components with a type, held in handles.
//
// The handle's data is an int16 type, an int16 count and the components as Pascal strings back
// to back. An empty component stands for the parent folder (".."). The empty absolute path is
// the root of the file system, the empty relative path the current folder.
#pragma once

#include <cstdint>

#include "manager/report/LStr.h"
#include "manager/report/MgErr.h"

struct Path_t {
    int16_t type;
    int16_t count;
    // the components follow
};
typedef Path_t* PathPtr;
typedef Path_t** Path;

typedef int32_t Bool32;

enum : int32_t {
    fAbsPath = 0,   // absolute
    fRelPath = 1,   // relative
    fNotAPath = 2,  // no path
    fUNCPath = 3    // network path: the first component is \\server\share
};

// Most components a path holds.
inline constexpr int32_t kMaxPathComponents = 32767;

class DebugStream;
// The path's text, "<path too long>" from 253 characters on, or "NULL".
DebugStream& operator<<(DebugStream& s, Path_t** p);
DebugStream& operator<<(DebugStream&& s, Path_t** p);

extern "C" {

// Validity tests.
Bool32 FIsAPath(Path_t** p);            // type 0 or 1
Bool32 FIsAPathOrNotAPath(Path_t** p);  // type 0 to 3, or not-a-path
Bool32 FIsAbsPath(Path_t** p);          // type 0
Bool32 FIsAPathOfType(Path_t** p, int32_t type);
Bool32 FIsEmptyPath(Path_t** p);        // a path without components

// Creation and disposal.
Path_t** FNewPathHandle(int32_t size);  // zero-filled
Path_t** FEmptyPath(Path_t** p);
Path_t** FNotAPath(Path_t** p);
// FMakePath(p, type, name, ..., NULL): the names are Pascal strings.
Path_t** FMakePath(Path_t** p, int32_t type, ...);
MgErr FDestroyPath(Path_t*** var);

// The shared empty path and not-a-path, made by InitPathConstants (2 when
// memory is short) and freed by UninitPathConstants.
extern Path gEmptyPath;
extern Path gNotAPath;
MgErr InitPathConstants(void);
void UninitPathConstants(void);
MgErr FDisposePath(Path_t** p);
MgErr FPathToPath(Path_t*** var);
MgErr FPathCpy(Path_t** dst, Path_t** src);
MgErr FPathCopyOrDestroy(Path_t** src, Path_t*** var);

// Queries and type.
MgErr FGetPathType(Path_t** p, int32_t* type);
MgErr FSetPathType(Path_t** p, int32_t type);
int32_t FDepth(Path_t** p);
int32_t FPathDataSize(Path_t** p);
int32_t FShrinkPath(Path_t** p);
MgErr FPathToURL(Path_t** p, LStr*** url);

// Components; names are Pascal strings, buffers hold 256 bytes.
MgErr FAppendName(Path_t** p, unsigned char const* name);
MgErr FAppendCStrName(Path_t** p, char const* name);
MgErr FDirName(Path_t** p, Path_t** out);
MgErr FName(Path_t** p, unsigned char** name);  // name: a Pascal-string handle
MgErr FNamePtr(Path_t** p, unsigned char* buf);
unsigned char* FLastNamePtr(Path_t** p);
MgErr FNthName(Path_t** p, int32_t i, unsigned char* buf);
MgErr FSetNthName(Path_t** p, unsigned char const* name, int32_t i);
MgErr FVolName(Path_t** p, Path_t** out);
// ext receives the tail of name from its last "."; it must have room for the whole name.
void FGetFileExtension(char const* name, char* ext);

// Composition, normalisation and comparison. An absolute path that would climb above its root is
// left as it was: 1.
MgErr FNormalizePath(Path_t** p);
MgErr FAddPath(Path_t** base, Path_t** rel, Path_t** out);
MgErr FRelPath(Path_t** start, Path_t** end, Path_t** out);
int32_t FPathCmp(Path_t** a, Path_t** b);
Bool32 FPathEqual(Path_t** a, Path_t** b);
int32_t FPathCmpLexical(Path_t** a, Path_t** b);
int32_t FPathCmpOrdered(Path_t** a, Path_t** b, int32_t unused);
int32_t FPathCmpTail(Path_t** a, Path_t** b);

}  // extern "C"

// As FNormalizePath for a path just read from text, where an absolute text that climbs above its
// root names the relative path.
MgErr FNormalizeParsedPath(Path_t** p);
