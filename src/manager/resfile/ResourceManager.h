// The resource manager's flat interface: resource files by refnum, resources by type and id,
// name or index, and their data handles.
//
// A refnum that names nothing (0 included) acts as a file that is not open: 13. A data handle
// that no open file holds acts as a resource that does not exist: 15. The functions may be
// called from any thread; they are serialised on gRsrcRights.
#pragma once

#include <cstdint>

#include "manager/files/FileManager.h"
#include "manager/memory/MemoryManager.h"
#include "manager/path/PathManager.h"
#include "manager/report/LStr.h"
#include "manager/report/MgErr.h"
#include "manager/text/ZbString.h"

// A resource-file refnum: its value is a cookie of the refnum map; 0 never names anything.
struct RsrcFile_t;

extern "C" {

// permission 0 read and write, 1 read only; type and creator optional.
MgErr ROpenFile(Path_t** path, int32_t permission, RsrcFile_t** refnum, uint32_t* type, uint32_t* creator);
// An empty resource file; an existing file is replaced only when replace is nonzero (else 10).
MgErr RCreateFile(Path_t** path, int32_t replace, uint32_t creator, uint32_t type, int32_t permissions);
// Writes the changes, closes the file and ends the refnum (also when writing fails; a refnum
// of a chain ends with 13).
MgErr RCloseFile(RsrcFile_t* refnum);
MgErr RUpdateFile(RsrcFile_t* refnum);
// The resource's data handle, which stays the file's; null on failure.
MgErr RGet(RsrcFile_t* refnum, uint32_t type, int32_t id, UHandle* h);
MgErr RGetNamed(RsrcFile_t* refnum, uint32_t type, ConstPStr name, UHandle* h);
// The "STR " resource.
MgErr RGetString(RsrcFile_t* refnum, int32_t id, UHandle* h);
// The index-th string of the "STR#" resource into a 256-byte buffer (empty on failure).
MgErr RGetIndString(RsrcFile_t* refnum, PStr out, int32_t id, int32_t index);
// The index-th string of a long-string list resource as a new long string.
MgErr RGetIndLString(RsrcFile_t* refnum, LStrHandle* out, int32_t id, int32_t index, uint32_t type);
// The new resource takes over the handle.
MgErr RAdd(UHandle h, RsrcFile_t* refnum, uint32_t type, int32_t id, ConstPStr name);
// Removes the resource whose data is the handle from the refnum's file; the handle stays the
// caller's.
MgErr RRemove(UHandle h, RsrcFile_t* refnum);
MgErr RCount(RsrcFile_t* refnum, uint32_t type, int32_t* count);
MgErr RCountTypes(RsrcFile_t* refnum, int32_t* count);
MgErr RGetInd(RsrcFile_t* refnum, uint32_t type, int32_t index, UHandle* h);
MgErr RGetIndType(RsrcFile_t* refnum, uint32_t* type, int32_t index);
// An id of 128 or above that the type does not use; 0 when none can be proposed (a refnum that
// names no file, every candidate taken).
int32_t RUniqueID(RsrcFile_t* refnum, uint32_t type);
MgErr RGetInfo(UHandle h, int32_t* id, uint32_t* type, PStr name);
MgErr RGetAttrs(UHandle h, int32_t* attrs);
MgErr RSetAttrs(UHandle h, int32_t attrs);
MgErr RSize(UHandle h, int32_t* size);
// Marks the data to be written by the next update.
MgErr RChanged(UHandle h);
// The handle leaves its file and stays the caller's.
MgErr RDetach(UHandle h);
MgErr RRelease(UHandle h);

// For the engine.
// Over an image handle when one is given (read-only), else over the open file; the refnum frees
// or closes it on success, on failure it stays the caller's.
MgErr ROpenFileRefnum(File file, int32_t permission, RsrcFile_t** refnum, uint32_t* type, uint32_t* creator,
                      UHandle image);
// An empty path opens the application's own file.
MgErr ROpenFileOrApp(Path_t** path, int32_t permission, RsrcFile_t** refnum);
MgErr RNewMemFile(RsrcFile_t** refnum, uint32_t creator, uint32_t type);
// A lookup-only refnum searching the files of the refnums in order; a refnum that names no file
// stands there as a file that is not open.
MgErr RNewResChain(RsrcFile_t** refnum, int32_t count, RsrcFile_t* const* refnums);
MgErr RGetResFileType(Path_t** path, uint32_t* type, uint32_t* creator);
MgErr RSetResFileType(Path_t** path, uint32_t type, uint32_t creator);
MgErr RExists(RsrcFile_t* refnum, uint32_t type, int32_t id, int32_t* exists);
// Valid while the resource stays loaded.
MgErr RGetIndStringPtr(RsrcFile_t* refnum, ConstPStr* out, int32_t id, int32_t index, uint32_t type);
MgErr RGetStringFromRef(RsrcFile_t* refnum, int32_t id, PStr out);
// The engine's text of that number: the "STR " resource of the number.
MgErr RGetIndStringFromRef(RsrcFile_t* refnum, int32_t number, PStr out);
MgErr RGetPath(RsrcFile_t* refnum, uint32_t type, int32_t id, Path_t*** out);
MgErr RGetIndPath(RsrcFile_t* refnum, Path_t*** out, int32_t id, int32_t index);
// With a refnum, of its open file; without, of the file at the path.
MgErr RGetModDate(Path_t** path, RsrcFile_t* refnum, uint32_t* date, int32_t* readOnly);
MgErr RGetFileAttrs(RsrcFile_t* refnum, int32_t* attrs);
MgErr RSetFileAttrs(RsrcFile_t* refnum, int32_t attrs);
MgErr RPreAllocFile(RsrcFile_t* refnum, int32_t size);
MgErr RGetMemFileHandle(RsrcFile_t* refnum, UHandle* out);
// Ends the refnum and deletes its object without closing it first.
MgErr RDisposeRefnum(RsrcFile_t* refnum);

// Called by the manager initialisation (its resources step) and its shutdown.
MgErr InitResourceManager(void);
MgErr UnInitResourceManager(void);

}  // extern "C"
